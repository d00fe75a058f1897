/*
 * Formats the counters as text and replaces the counters file with it atomically.
 */
#include "store/system/counters_file.h"

namespace tw::store {

void save_counters(const StoreView& store) {
  store.dos.write_file_atomically(store.files[FileNameTable::kCounters],
                                  format_system_counters(store.counters));
}

}  // namespace tw::store
