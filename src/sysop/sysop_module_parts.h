#pragma once
// The sysop module's longer commands, each in a file of its own.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/prompts.h"

namespace tw::board {
struct Board;
}

namespace tw::sysop {

// P: the new-user password and the sysop-module password.
void change_passwords(board::Board& board);
// F: the bulletins and the text and batch files, through the sysop's file editing.
void edit_board_files(board::Board& board);
// F's file prompt: the sysop's answer as a file of the directory offered, which is the directory
// (in either case) followed by a name, or the name alone. The name must be a plain DOS 8.3 name,
// so that no answer reaches another directory or drive, a device, or a name DOS could not hold;
// one without an extension gets `extension`. nullopt for any other answer.
[[nodiscard]] std::optional<std::string> file_of_directory(std::string_view answer,
                                                           std::string_view directory,
                                                           const char* extension);
// B: the ranges the sysop chooses for the seven statistics of the bulk edit, in their order
// (the range of users first). They are set to the statistics' limits when the module is entered
// and kept, as the sysop changes them, until it is left.
using BulkEditRanges = std::array<terminal::NumberRange, 7>;
[[nodiscard]] BulkEditRanges bulk_edit_limits(const board::Board& board);
// B: the user editor on every account whose statistics lie in the chosen ranges.
void bulk_edit(board::Board& board, BulkEditRanges& ranges);

}  // namespace tw::sysop
