// The message base: entering it, its menu, and moving between subs.

#include "msgbase/message_base.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "msgbase/menus.h"
#include "msgbase/posting.h"
#include "msgbase/reader.h"
#include "msgbase/visit.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/time_check.h"
#include "users/sysop_password.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

enum class Flow { kStay, kLeave, kFileSection };

struct Command {
  std::string_view keys;  // each character one key
  std::string_view echo;
  bool over_key = false;  // the echo is written over the typed key
  std::function<Flow(Visit&)> run;
};

void show_menu(Visit& visit) {
  terminal::show_named_file(visit.board, "MSGSMENU");
}

void prompt(Visit& visit) {
  board::Board& board = visit.board;
  const SubRecord& sub = visit.sub().sub();
  new_line(board);
  if (board.user.ansi != 0) {
    sub_tag_at_right(board, sub, visit.position());
    print_text(board, "\xC4\xC4\xCD\xCDMessage Base\xCD\xCD\xC4\xC4 [?]" + colour(0) + ": ");
  } else {
    print_line(board, "{" + sub.name.trimmed() + "  (#" + std::to_string(visit.position()) + ")}");
    print_text(board, "<Message base><?/Hlp>: ");
  }
}

// The caller's sub position chosen again; false when no sub is open to the caller any more.
bool recheck(Visit& visit) {
  return visit.choose_position() != 0;
}

Flow next_sub(Visit& visit) {
  int16_t& p = visit.position();
  int16_t next = static_cast<int16_t>(p + 1);
  if (visit.choose(next) != 0) {
    p = next;
  } else {
    p = 1;
    if (visit.choose(p) == 0) return Flow::kLeave;
  }
  return Flow::kStay;
}

Flow previous_sub(Visit& visit) {
  int16_t& p = visit.position();
  int16_t previous = p <= 1 ? static_cast<int16_t>(-1) : static_cast<int16_t>(p - 1);
  if (visit.choose(previous) != 0) {
    p = previous;
    return Flow::kStay;
  }
  return recheck(visit) ? Flow::kStay : Flow::kLeave;
}

Flow numbered_sub(Visit& visit, int n) {
  if (n < 1 || n > visit.table.total()) return Flow::kStay;
  int16_t wanted = static_cast<int16_t>(n);
  if (visit.choose(wanted) != 0) {
    visit.position() = wanted;
    return Flow::kStay;
  }
  // No n-th sub: the current one stays, opened again.
  return recheck(visit) ? Flow::kStay : Flow::kLeave;
}

Flow newscan_question(Visit& visit) {
  if (terminal::ask_yes_no(visit.board, "All message subs?", 0) != 0) {
    global_newscan(visit);
  } else {
    this_sub_newscan(visit);
  }
  return Flow::kStay;
}

Flow log_off(Visit& visit) {
  if (terminal::ask_yes_no(visit.board, "Log off?", 0) != 0) visit.board.call.call_ending = -1;
  return Flow::kStay;
}

Flow page(Visit& visit) {
  board::Board& board = visit.board;
  if (board.page_sysop) {
    board.page_sysop(board);
  } else {
    boxed(board, "Paging the sysop is not available yet.", 4);
  }
  return Flow::kStay;
}

Flow sysop_utility(Visit& visit) {
  if (!users::sysop_password_check(visit.board)) {
    new_line(visit.board);
    return Flow::kStay;
  }
  run_sub_utility(visit);
  return recheck(visit) ? Flow::kStay : Flow::kLeave;
}

Flow read(Visit& visit) {
  const int start = announce_and_ask_start(visit);
  if (start > 0) (void)read_from(visit, start, ReadMode::kFromNumber);
  return Flow::kStay;
}

Flow own_messages(Visit& visit) {
  if (visit.sub().count() == 0) {
    boxed(visit.board, "This sub-board is empty!", 5);
  } else {
    own_messages_menu(visit);
  }
  return Flow::kStay;
}

Flow post(Visit& visit) {
  visit.board.line_buffer.set_no_quote();
  (void)post_message(visit, "");
  return Flow::kStay;
}

std::vector<Command> menu_commands() {
  const auto stay = [](void (*f)(Visit&)) {
    return [f](Visit& v) {
      f(v);
      return Flow::kStay;
    };
  };
  return {
      {"Q", "uit", false, [](Visit&) { return Flow::kLeave; }},
      {"T", "ransfers", false, [](Visit&) { return Flow::kFileSection; }},
      {"?", "/Help", false, stay(show_menu)},
      {"O", "ff", false, log_off},
      {"C", "hat", false, page},
      {"*", "Subs", true, stay(sub_list)},
      {"!", "", false, sysop_utility},
      {"G", "lobal", false, stay(global_newscan)},
      {"N", "ewscan", false, newscan_question},
      {"S", "can", false, stay(list_titles)},
      {"L", "ist titles", false, stay(list_titles)},
      {"A", "djust newscan", false, stay(newscan_configuration)},
      {"K", "ill/Edit", false, own_messages},
      {"P", "ost", false, post},
      {"R", "ead", false, read},
      {"+>].", "Next", true, next_sub},
      {"-<[,", "Last", true, previous_sub},
      {"/", "", false,
       [](Visit& v) {
         terminal::quick_logoff(v.board);
         return Flow::kStay;
       }},
  };
}

bool all_digits(const std::string& key) {
  if (key.empty()) return false;
  for (const char c : key)
    if (c < '0' || c > '9') return false;
  return true;
}

Flow dispatch(Visit& visit, const std::vector<Command>& table, const std::string& key) {
  if (all_digits(key)) return numbered_sub(visit, std::stoi(key));
  if (key.size() == 1) {
    for (const Command& c : table) {
      if (c.keys.find(key[0]) == std::string_view::npos) continue;
      if (c.over_key) terminal::cursor_left(visit.board, 1, false);
      print_text(visit.board, std::string(c.echo));
      return c.run(visit);
    }
  }
  // Anything else looks at the current sub again.
  if (key != "\r" && !terminal::is_abort(key)) return recheck(visit) ? Flow::kStay : Flow::kLeave;
  return Flow::kStay;
}

Leave menu_loop(Visit& visit) {
  board::Board& board = visit.board;
  const std::vector<Command> table = menu_commands();
  while (!board.call.ending()) {
    if (terminal::time_check(board)) break;
    if (!visit.has_sub() || board.user.security_level < visit.sub().sub().access_level) {
      visit.position() = 1;
      if (visit.choose(visit.position()) == 0) break;
    }
    prompt(visit);
    const std::string key = terminal::get_key(board, terminal::kKeyNumbered);
    board.activity.append(key);
    const Flow flow = dispatch(visit, table, key);
    if (flow == Flow::kLeave) break;
    if (flow == Flow::kFileSection) return Leave::kFileSection;
  }
  return Leave::kBack;
}

}  // namespace

Leave message_base(board::Board& board, Entry entry) {
  Visit visit(board);
  if (visit.table.total() > 0) visit.choose_position();
  if (visit.table.total() == 0) {
    boxed(board, "There is no message base.", 4);
    return Leave::kBack;
  }
  if (!visit.has_sub()) {
    boxed(board, "You can not use the message base!", 4);
    return Leave::kBack;
  }
  if (entry == Entry::kGlobalNewscan) {
    global_newscan(visit);
    return Leave::kBack;
  }
  if (entry == Entry::kSubUtility) {
    run_sub_utility(visit);
    return Leave::kBack;
  }
  if (board.user.expert != 0) {
    terminal::centred_line(board, " " + board.config.board_name + " Message Base ", 7);
  } else {
    show_menu(visit);
  }
  return menu_loop(visit);
}

void sub_board_utility(board::Board& board) {
  (void)message_base(board, Entry::kSubUtility);
}

void global_message_newscan(board::Board& board) {
  (void)message_base(board, Entry::kGlobalNewscan);
}

}  // namespace tw::msgbase
