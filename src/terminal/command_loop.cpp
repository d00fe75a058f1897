#include "terminal/command_loop.h"

#include <algorithm>
#include <utility>

#include "board/board.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/time_check.h"

namespace tw::terminal {

namespace {

constexpr size_t kLongestNumber = 9;  // a number of the board's menus never has more digits

std::string read_answer(board::Board& board, const Menu& menu) {
  if (!menu.line) return get_key(board, menu.key_mode);
  std::string line = get_line(board, *menu.line);
  return line.empty() ? std::string("\r") : line;
}

bool all_digits(std::string_view answer) {
  return !answer.empty() && answer.size() <= kLongestNumber &&
         std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t number_of(std::string_view digits) {
  int32_t value = 0;
  for (const char c : digits)
    value = value * 10 + (c - '0');
  return value;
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
  if (menu.number && all_digits(answer)) return menu.number(board, number_of(answer));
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
            if (ask_yes_no(board, question, Answer::kNo))
              board.call.end_call(board::CallEnd::kLoggedOff);
          }};
}

Command quick_logoff_command() {
  return {.keys = "/", .run = quick_logoff};
}

}  // namespace tw::terminal
