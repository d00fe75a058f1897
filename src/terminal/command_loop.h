#pragma once
// The command loop every menu of the board runs: the time check, the menu's own check, the
// prompt, the answer (a key, up to two digits, or a line), its activity-log entry, and the
// dispatch through the menu's table, until a command leaves or the call ends. A menu is a table:
//
//   terminal::Menu menu{.prompt = draw_prompt};
//   menu.commands = {
//       {.keys = "?", .echo = "/Help", .run = show_help},
//       {.keys = "B", .echo = "BS list", .min_level = 10, .run = other_bbs_list},
//       {.keys = "AD", .echo = "Adjust defaults", .echo_at = EchoAt::kOverKey, .run = defaults},
//       {.keys = "Q", .echo = "uit", .run = [] { return Flow::kLeave; }},
//       terminal::quick_logoff_command(),
//   };
//   menu.otherwise = [](board::Board& b) { new_line(b); };
//   terminal::run_menu(board, menu);

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "terminal/input_keys.h"
#include "terminal/input_line.h"

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// What the menu does after a command: ask again, or leave.
enum class Flow { kStay, kLeave };

class Action;

// What a command may be: any callable that takes (Board&, answer), (Board&) or nothing and
// returns Flow or nothing (nothing: the menu asks again); the answer is the key or line typed.
template <typename F>
concept ActionCallable = !std::same_as<std::remove_cvref_t<F>, Action> &&
                         (std::invocable<F&, board::Board&, std::string_view> ||
                          std::invocable<F&, board::Board&> || std::invocable<F&>);

// What a command does.
class Action {
 public:
  Action() = default;
  template <ActionCallable F>
  Action(F f)  // implicit, so that a table lists its handlers as they are
      : run_([f = std::move(f)](board::Board& board, std::string_view answer) mutable {
          return to_flow([&] {
            if constexpr (std::invocable<F&, board::Board&, std::string_view>)
              return f(board, answer);
            else if constexpr (std::invocable<F&, board::Board&>)
              return f(board);
            else
              return f();
          });
        }) {}

  Flow operator()(board::Board& board, std::string_view answer) const {
    return run_ ? run_(board, answer) : Flow::kStay;
  }
  explicit operator bool() const { return static_cast<bool>(run_); }

 private:
  template <typename Call>
  static Flow to_flow(Call&& call) {
    if constexpr (std::is_void_v<std::invoke_result_t<Call&>>) {
      call();
      return Flow::kStay;
    } else {
      return call();
    }
  }

  std::function<Flow(board::Board&, std::string_view)> run_;
};

// Where a command's echo goes: after the echoed key ("M" + "essages"), or over it, the cursor
// first moved back one column ("*" becomes "Subs").
enum class EchoAt { kAfterKey, kOverKey };

struct Command {
  std::string keys;       // the one-key answers that choose it, each character one ("+>].")
  std::string word = {};  // or a whole answer (menus that read a line)
  std::string echo = {};  // written after the answer (the rest of the command's word)
  EchoAt echo_at = EchoAt::kAfterKey;
  int16_t min_level = 0;  // below this security level the menu's `refused` decides
  Action run = {};
};

struct Menu {
  // Writes the prompt, the line end before it included.
  std::function<void(board::Board&)> prompt = {};
  std::vector<Command> commands = {};

  // How the answer is read: one key in this mode (kNumbered takes up to two digits), or, when
  // `line` is set, a line (an empty line then counts as the key "\r", as Enter does at a key).
  KeyMode key_mode = KeyMode::kHot;
  std::optional<LineOptions> line = {};

  bool time_check = true;   // the time check before each prompt (it may end the call)
  bool log_answers = true;  // each answer goes into the ActivityLog
  // Runs before each prompt, after the time check; kLeave leaves the menu (a sub the caller may
  // no longer read, a sysop whose level was lowered).
  Action before_prompt = {};
  // An answer of digits, for menus with numbered entries; without it digits go to the table.
  std::function<Flow(board::Board&, int32_t number)> number = {};
  // A command above the caller's level: its echo is written, then this runs with the answer
  // (the main menu's "not yet" box). Without it such a command is hidden: its key counts as
  // any other answer.
  Action refused = {};
  // Any other answer, the abort code included (the sysop's F1 or a ';' at the prompt).
  Action otherwise = {};
};

// Runs the menu until a command leaves it or the call ends.
void run_menu(board::Board& board, const Menu& menu);

// The O command every menu has: the echo, then the question (default No); Yes ends the call as
// the caller's logoff.
[[nodiscard]] Command log_off_command(std::string echo, std::string question);
// The slash of every command prompt (quick_logoff): "Slash-" over the slash, then O or G ends
// the call without the logoff screen.
[[nodiscard]] Command quick_logoff_command();

}  // namespace tw::terminal
