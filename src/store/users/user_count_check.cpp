/*
 * Brings the user count into line with the user file first, then tests the index against that
 * count and rebuilds it if needed.
 */
#include "store/users/user_count_check.h"

#include <algorithm>

#include "store/system/counters_file.h"
#include "store/users/user_file.h"

namespace tw::store {

UserCountCheck check_user_count(const StoreView& store, RecordFile<UserRecord>& users,
                                RecordFile<IndexEntry>& alpha,
                                const std::function<void()>& rebuilding) {
  UserCountCheck check;
  // Capped because the count is kept in 16 bits.
  check.records = std::min<int32_t>(users.count(), INT16_MAX);
  check.count_was = store.counters.user_count;
  if (check.records == 0) {
    store.counters.user_count = 0;
    return check;
  }
  check.count_set = store.counters.user_count < 1 || store.counters.user_count > check.records;
  if (check.count_set) store.counters.user_count = static_cast<int16_t>(check.records);
  // Built after the correction, so the check and the rebuild work with the corrected count.
  const UserFiles user_files{store.dos, store.files, users, alpha, store.counters.user_count};
  // A wrong count forces the rebuild by itself, so the index is then not tested and is reported as
  // sound.
  check.index_was_sound = check.count_set || index_is_sound(user_files);
  if (check.count_set || !check.index_was_sound) {
    if (rebuilding) rebuilding();
    save_counters(store);
    update_index(user_files, 2, IndexEntry{});
    check.index_rebuilt = true;
  }
  return check;
}

}  // namespace tw::store
