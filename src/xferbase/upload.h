#pragma once
// Uploading a file into the current directory (or where it forwards its uploads), the name
// rules, and the description dialogues the change commands and the directory utility reuse.

#include <string>
#include <string_view>

#include "store/files/file_records.h"

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

void upload(FileArea& area);
// The name rules on a lower-case name: the name, or "" after the message of the rule it broke.
[[nodiscard]] std::string check_upload_name(board::Board& board, std::string name);
// The name prompt of an upload: asks until a name passes the rules and is not in the current
// file list; "" when the caller quits.
[[nodiscard]] std::string ask_new_file_name(FileArea& area);
// The short-description dialogue into file.description (3 to 47 characters, plus the
// sysop-only marker when offered and chosen), or an empty description.
void enter_description(FileArea& area, store::FileRecord& file, bool offer_sysop_only);
// The detailed-description dialogue into file.long_description ("*-*" for none).
void enter_long_description(board::Board& board, store::FileRecord& file);

}  // namespace tw::xferbase
