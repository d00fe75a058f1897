#pragma once
// The caller's own settings: the defaults screen and the four option routines registration uses
// too (ANSI, editor, password, macros). Everything changes in the current user record, which the
// end of the call saves.

#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::users {

// The defaults screen and its command loop, until Q or the end of the call.
void user_defaults(board::Board& board);

// The option routines registration shares with the defaults screen.
enum class DefaultOption {
  kAnsi,      // the ANSI question (off also turns off the editor and clear-screens)
  kEditor,    // the full-screen editor question
  kPassword,  // choosing a password, typed twice
  kMacros,    // the macro editor
};
void set_default(board::Board& board, DefaultOption option);

// Macros as the macro editor shows and takes them: a control character c (below 27) is shown as
// '^' followed by the character c + 64, so a carriage return reads ^M. Back from that form, '^'
// and a letter A-Z (either case) other than E and R is the control character; any other '^'
// (at the end, before E or R, before a non-letter) becomes a blank. A macro so never holds
// CTRL-E or CTRL-R, which would play a macro from inside one.
[[nodiscard]] std::string macro_visible_form(std::string_view macro);
[[nodiscard]] std::string macro_from_visible_form(std::string_view visible);

}  // namespace tw::users
