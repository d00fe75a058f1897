#pragma once
// The files of a whole sub, as the sub utility changes them: renaming its title/record file and
// removing the sub with all its files.

#include <string_view>

#include "store/messages/sub_record.h"
#include "store/messages/sub_table.h"

namespace tw::store {

enum class RenameResult {
  kDone,       // the record names the new file, which holds the headers
  kNameTaken,  // a non-empty file of that name is in the message directory: nothing changed
};

// Gives sub `record` a new title/record file name (a valid 8.3 name). The headers are copied
// to the new file before the record names it, and the old file goes last, so a crash leaves the
// sub with one whole file or the other.
[[nodiscard]] RenameResult rename_title_file(const StoreView& store, SubTable& table, int record,
                                             std::string_view new_name);

// Takes sub `record` out of the table, then deletes its files: every M<serial> file its
// headers name, SUB.n and the title/record file.
void remove_sub(const StoreView& store, SubTable& table, int record);

// Clears what rewrites killed halfway left in the message directory and in every sub's location
// (title files, M files): the start-up's part for the message base. Reads SUBDATA.@SC without
// changing it; a location that names no directory of the board is passed over.
void remove_stale_message_temporaries(const StoreView& store);

}  // namespace tw::store
