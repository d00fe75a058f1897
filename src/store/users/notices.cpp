#include "store/users/notices.h"

#include <string>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/time_helpers.h"
#include "store/users/user_file.h"

namespace tw::board {

bool add_notice(Board& board, int32_t recipient, std::string_view text) {
  if (recipient < 1 || recipient > user_records(board)) return false;
  UserRecord& work = board.work;
  read_user(board, recipient, work);
  if (board.user.read_anonymously != 0 && work.security_level <= 90) return false;
  const std::string notices = work.notices.trimmed();
  const std::string notice = ZeroPad(board.call.account_number, 4) + std::string(text) + " " +
                             DateStamp(board.pc.clock()).substr(0, 6) + "\r";
  if (notices.size() + notice.size() > decltype(work.notices)::kWidth) return false;
  if (work.hide_readers != 0) return false;
  if (work.restrictions.trimmed().find('?') != std::string::npos && !is_sysop(work)) return false;
  work.notices = notices + notice;
  write_user(board, recipient, work);
  if (recipient == board.call.account_number) board.user.notices = work.notices;
  return true;
}

}  // namespace tw::board
