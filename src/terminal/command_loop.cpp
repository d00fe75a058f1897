/*
 * Drives a menu table round by round: check the call and the time, let the menu bow out, prompt,
 * read one answer, log it and hand it to its handler. The loop stops when the call is ending, the
 * time check says so or an action returns kLeave. The abort code is not filtered out on the way;
 * it passes through dispatch like other answers, which is how a menu's otherwise action gets to
 * see it.
 */
#include "terminal/command_loop.h"

#include <cstdint>
#include <utility>

#include "board/board.h"
#include "store/kit/number_text.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/time_check.h"

namespace tw::terminal {

namespace {

constexpr size_t kLongestNumber = 9;  // a number of the board's menus never has more digits

std::string read_answer(board::Board& board, const Menu& menu) {
  if (!menu.line) return get_key(board, menu.key_mode);
  std::string line = get_line(board, *menu.line);
  // An empty line becomes "\r", so a table can bind Enter the same way for keys and for lines.
  return line.empty() ? std::string("\r") : line;
}

// The number an answer of digits only gives, or -1 for any other answer.
int32_t number_answer(std::string_view answer) {
  // Nine digits give at most 999999999, which fits an int32_t; a longer answer counts as no
  // number.
  if (answer.size() > kLongestNumber) return -1;
  return store::digits_value(answer, INT32_MAX);
}

const Command* find_command(const Menu& menu, std::string_view answer) {
  for (const Command& command : menu.commands) {
    if (answer.size() == 1 && command.keys.find(answer[0]) != std::string::npos) return &command;
    if (!command.word.empty() && answer == command.word) return &command;
  }
  return nullptr;
}

void write_echo(board::Board& board, const Command& command) {
  if (command.echo.empty()) return;
  if (command.echo_at == EchoAt::kOverKey) cursor_left(board, 1, false);
  print_text(board, command.echo);
}

Flow dispatch(board::Board& board, const Menu& menu, const std::string& answer) {
  // Numbers go before the table: with menu.number set, an answer such as 0 or 12 ends there even
  // if a command lists that digit.
  if (menu.number) {
    const int32_t number = number_answer(answer);
    if (number >= 0) return menu.number(board, number);
  }
  const Command* command = find_command(menu, answer);
  if (command != nullptr && board.user.security_level < command->min_level) {
    if (!menu.refused) return menu.otherwise(board, answer);
    write_echo(board, *command);
    return menu.refused(board, answer);
  }
  if (command == nullptr) return menu.otherwise(board, answer);
  write_echo(board, *command);
  return command->run(board, answer);
}

}  // namespace

void run_menu(board::Board& board, const Menu& menu) {
  while (!board.call.ending()) {
    if (menu.time_check && time_check(board)) return;
    if (menu.before_prompt(board, {}) == Flow::kLeave) return;
    if (menu.prompt) menu.prompt(board);
    const std::string answer = read_answer(board, menu);
    if (menu.log_answers) board.activity.append(answer);
    if (dispatch(board, menu, answer) == Flow::kLeave) return;
  }
}

Command log_off_command(std::string echo, std::string question) {
  return {.keys = "O",
          .echo = std::move(echo),
          .run = [question = std::move(question)](board::Board& board) {
            // The action returns nothing, which means kStay, so after a Yes it is run_menu's
            // ending() test that closes the menu.
            if (ask_yes_no(board, question, Answer::kNo))
              board.call.end_call(board::CallEnd::kLoggedOff);
          }};
}

Command quick_logoff_command() {
  return {.keys = "/", .run = quick_logoff};
}

}  // namespace tw::terminal
