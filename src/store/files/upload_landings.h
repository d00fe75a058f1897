#pragma once
// What an upload cut short by a kill leaves: the transfer helper lands every upload in a private
// directory beside its target, and a helper killed outright (with the board, by kill -9) leaves
// that directory with the partial file in it. The board's start-up, and tarnwick check, remove
// those whose helper is gone.

#include "store/system/store_view.h"

namespace tw::store {

// Sweeps the landing directories of dead helpers from every directory's location and from the
// file directory; returns how many it removed. A location that names no directory has none;
// DIRDATA.@SC is only read, and one that cannot be read leaves its locations for the file
// section to repair.
int remove_stale_upload_landings(const StoreView& store);

}  // namespace tw::store
