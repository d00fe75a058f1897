/*
 * Builds the Menu settings and the prompt callback shared by these loops; the caller still fills
 * in the commands.
 */
#include "sysop/tool_menu.h"

#include <utility>

#include "terminal/output.h"

namespace tw::sysop {

terminal::Menu tool_menu(std::function<void(board::Board&)> prompt) {
  return {.prompt = std::move(prompt),
          .key_mode = terminal::KeyMode::kHotLine,
          .time_check = false,
          .log_answers = false};
}

std::function<void(board::Board&)> line_prompt(std::string text) {
  // The closure owns its text, because the menu calls it again before each answer.
  return [text = std::move(text)](board::Board& board) {
    terminal::new_line(board);
    terminal::print_text(board, text);
  };
}

}  // namespace tw::sysop
