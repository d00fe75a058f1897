#pragma once
// BBSDATA.@SC on disk: the counters are rewritten whole after every change.

#include "store/system/store_view.h"

namespace tw::store {

// Save counters: BBSDATA.@SC (file name slot 5) rewritten from the counters through a temporary
// file renamed over the old one, so a failed write (a full disk) leaves the old file.
void save_counters(const StoreView& store);

}  // namespace tw::store
