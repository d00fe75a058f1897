#pragma once
// Reader notices: a line in an account's `notices` field telling its owner who read a letter of
// theirs or downloaded one of their files. Each notice is the reader's account number as four
// digits, the text, a blank, the month and day of the DateStamp, and a CR.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/users/user_file.h"
#include "store/users/user_record.h"

namespace tw::store {

// Who leaves the notice.
struct NoticeReader {
  int16_t account = 0;
  bool anonymous = false;  // the reader reads anonymously
  std::string date_stamp;  // DateStamp of now
};

struct NoticeResult {
  bool added = false;
  // The recipient's record as read afresh (and as written back when the notice was added);
  // nullopt for an account number outside the user file.
  std::optional<UserRecord> record;
};

// Adds a notice by the reader to account `recipient`, unless the reader reads anonymously (and
// the recipient is at level 90 or below), the recipient hides readers (or has the "?"
// restriction below level 98), or the notice does not fit whole.
[[nodiscard]] NoticeResult add_notice(const UserFiles& store, const NoticeReader& reader,
                                      int32_t recipient, std::string_view text);

}  // namespace tw::store
