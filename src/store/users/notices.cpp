/*
 * Appends a reader's notice to the recipient's record after reading that record afresh, and writes
 * it back only when no rule refuses it.
 */
#include "store/users/notices.h"

#include <string>

#include "store/kit/time_helpers.h"

namespace tw::store {

NoticeResult add_notice(const UserFiles& store, const NoticeReader& reader, int32_t recipient,
                        std::string_view text) {
  NoticeResult result;
  if (recipient < 1 || recipient > user_records(store)) return result;
  // work refers to the record inside result, so a refusal below still hands the caller the record
  // just read.
  UserRecord& work = result.record.emplace();
  read_user(store, recipient, work);
  if (reader.anonymous && work.security_level <= kNoLimitsLevel) return result;
  const std::string notices = work.notices.trimmed();
  const std::string notice =
      ZeroPad(reader.account, 4) + std::string(text) + " " + reader.date_stamp.substr(0, 6) + "\r";
  // With a ten-character text and a six-character date part, a notice takes 4 + 10 + 1 + 6 + 1 =
  // 22 bytes.
  if (notices.size() + notice.size() > decltype(work.notices)::kWidth) return result;
  if (work.hide_readers != 0) return result;
  if (work.restrictions.trimmed().find('?') != std::string::npos && !is_sysop(work)) return result;
  work.notices = notices + notice;
  write_user(store, recipient, work);
  result.added = true;
  return result;
}

}  // namespace tw::store
