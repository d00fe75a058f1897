#pragma once
// The start-up's check of the user count and the alphabetical index, for the board and for a
// program outside a call alike. The accounts are the whole records of USERS.@SC; a count that
// says otherwise (none or a negative one while the file holds accounts, or more than it holds)
// is set from the file and saved, and the index is rebuilt when the count was wrong or the index
// fails its check. A user file without one whole record is a new user list: the count is 0 for
// this run, and nothing on disk is changed for it until the first user registers, so a user file
// that only looked short costs neither the counters nor the index.

#include <cstdint>
#include <functional>

#include "store/kit/record_file.h"
#include "store/system/store_view.h"
#include "store/users/index_record.h"
#include "store/users/user_record.h"

namespace tw::store {

struct UserCountCheck {
  int32_t records = 0;          // whole accounts in the user file (at most 32767)
  bool count_set = false;       // the counters' user count was wrong and is now `records`
  int16_t count_was = 0;        // what the counters said before
  bool index_rebuilt = false;   // the index was rebuilt
  bool index_was_sound = true;  // false when the index itself failed its check
};

// Sets store.counters.user_count as above; `rebuilding` is called just before a rebuild starts
// (the board says so on the screen).
UserCountCheck check_user_count(const StoreView& store, RecordFile<UserRecord>& users,
                                RecordFile<IndexEntry>& alpha,
                                const std::function<void()>& rebuilding = {});

}  // namespace tw::store
