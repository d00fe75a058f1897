#pragma once
// The command loops of the sysop's tools share their shape: one key with a line end after it,
// no time check before the prompt, and no entry in the activity log for the keys.

#include <functional>
#include <string>

#include "terminal/command_loop.h"

namespace tw::sysop {

[[nodiscard]] terminal::Menu tool_menu(std::function<void(board::Board&)> prompt);
// A prompt of a line end and then the text.
[[nodiscard]] std::function<void(board::Board&)> line_prompt(std::string text);

}  // namespace tw::sysop
