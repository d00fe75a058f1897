// The message base: entering it, its menu, and moving between subs.

#include "msgbase/message_base.h"

#include <string>
#include <string_view>

#include "board/board.h"
#include "msgbase/menus.h"
#include "msgbase/posting.h"
#include "msgbase/reader.h"
#include "msgbase/visit.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "users/sysop_password.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

using terminal::Flow;

void show_menu(Visit& visit) {
  terminal::show_named_file(visit.board, "MSGSMENU");
}

void prompt(Visit& visit) {
  board::Board& board = visit.board;
  const store::SubRecord& sub = visit.sub().sub();
  new_line(board);
  if (board.user.ansi != 0) {
    sub_tag_at_right(board, sub, visit.position());
    print_text(board, "\xC4\xC4\xCD\xCDMessage Base\xCD\xCD\xC4\xC4 [?]" + colour(0) + ": ");
  } else {
    print_line(board, "{" + sub.name.trimmed() + "  (#" + std::to_string(visit.position()) + ")}");
    print_text(board, "<Message base><?/Hlp>: ");
  }
}

// The caller's sub position chosen again; kLeave when no sub is open to the caller any more.
Flow recheck(Visit& visit) {
  // The result of choose_position is the test: 0 means that no sub could be opened, and the menu
  // has nothing left to work on.
  return visit.choose_position() != 0 ? Flow::kStay : Flow::kLeave;
}

Flow next_sub(Visit& visit) {
  // p refers to the caller's own position, so assigning to it moves the caller. The new position
  // is tried in a separate variable first, and a refused one leaves p as it was.
  int16_t& p = visit.position();
  int16_t next = static_cast<int16_t>(p + 1);
  if (visit.choose(next) != 0) {
    p = next;
    return Flow::kStay;
  }
  // No sub follows, so the walk wraps: from the last of 4 subs, position 5 is refused and the
  // caller lands on 1.
  p = 1;
  return recheck(visit);
}

Flow previous_sub(Visit& visit) {
  int16_t& p = visit.position();
  // From position 4 this asks for 3; from the first sub it asks for -1, not 0.
  int16_t previous = p <= 1 ? static_cast<int16_t>(-1) : static_cast<int16_t>(p - 1);
  if (visit.choose(previous) != 0) {
    p = previous;
    return Flow::kStay;
  }
  // Unlike in next_sub, p is left alone on failure, so the current position is what gets opened
  // again.
  return recheck(visit);
}

Flow numbered_sub(Visit& visit, int32_t n) {
  // The range is tested before the number is narrowed to 16 bits; 70000 would otherwise turn into
  // 4464 and could pick a sub nobody asked for.
  if (n < 1 || n > visit.table.total()) return Flow::kStay;
  int16_t wanted = static_cast<int16_t>(n);
  if (visit.choose(wanted) != 0) {
    visit.position() = wanted;
    return Flow::kStay;
  }
  // No n-th sub: the current one stays, opened again.
  return recheck(visit);
}

void newscan_question(Visit& visit) {
  if (terminal::ask_yes_no(visit.board, "All message subs?", terminal::Answer::kNo)) {
    global_newscan(visit);
  } else {
    this_sub_newscan(visit);
  }
}

void page(Visit& visit) {
  board::Board& board = visit.board;
  if (board.page_sysop)
    board.page_sysop(board);  // installed at start-up; absent on a bare test board
}

Flow sysop_utility(Visit& visit) {
  // A failed password returns to the menu with the current sub still open, so no recheck is
  // needed.
  if (!users::sysop_password_check(visit.board)) {
    new_line(visit.board);
    return Flow::kStay;
  }
  run_sub_utility(visit);
  // The utility may have changed the subs, so the position is chosen again before the menu goes
  // on.
  return recheck(visit);
}

void read(Visit& visit) {
  // Without a positive start number nothing is read and the menu comes back.
  const int start = announce_and_ask_start(visit);
  if (start > 0) (void)read_from(visit, start);
}

void own_messages(Visit& visit) {
  if (visit.sub().count() == 0) {
    boxed(visit.board, "This sub-board is empty!", 5);
  } else {
    own_messages_menu(visit);
  }
}

void post(Visit& visit) {
  (void)post_message(visit, "");
}

// The handlers keep the address of the visit and of to_files, so both must outlive the menu;
// message_base holds them as locals while run_menu runs.
terminal::Menu menu(Visit& visit, bool& to_files) {
  using terminal::EchoAt;
  Visit* v = &visit;
  // on wraps handlers that return nothing, flow those that decide themselves whether the menu is
  // left. A handler that can lose the current sub belongs under flow.
  const auto on = [v](void (*f)(Visit&)) { return [v, f] { f(*v); }; };
  const auto flow = [v](Flow (*f)(Visit&)) { return [v, f] { return f(*v); }; };
  terminal::Menu m{.prompt = [v](board::Board&) { prompt(*v); },
                   .key_mode = terminal::KeyMode::kNumbered};
  m.commands = {
      {.keys = "Q", .echo = "uit", .run = [] { return Flow::kLeave; }},
      {.keys = "T",
       .echo = "ransfers",
       .run =
           [&to_files] {
             // This flag is all that sets T apart from Q; message_base reads it once the menu has
             // ended.
             to_files = true;
             return Flow::kLeave;
           }},
      {.keys = "?", .echo = "/Help", .run = on(show_menu)},
      terminal::log_off_command("ff", "Log off?"),
      {.keys = "C", .echo = "hat", .run = on(page)},
      {.keys = "*", .echo = "Subs", .echo_at = EchoAt::kOverKey, .run = on(sub_list)},
      {.keys = "!", .run = flow(sysop_utility)},
      {.keys = "G", .echo = "lobal", .run = on(global_newscan)},
      {.keys = "N", .echo = "ewscan", .run = on(newscan_question)},
      {.keys = "S", .echo = "can", .run = on(list_titles)},
      {.keys = "L", .echo = "ist titles", .run = on(list_titles)},
      {.keys = "A", .echo = "djust newscan", .run = on(newscan_configuration)},
      {.keys = "K", .echo = "ill/Edit", .run = on(own_messages)},
      {.keys = "P", .echo = "ost", .run = on(post)},
      {.keys = "R", .echo = "ead", .run = on(read)},
      {.keys = "+>].", .echo = "Next", .echo_at = EchoAt::kOverKey, .run = flow(next_sub)},
      {.keys = "-<[,", .echo = "Last", .echo_at = EchoAt::kOverKey, .run = flow(previous_sub)},
      terminal::quick_logoff_command(),
  };
  // A sub whose level the sysop raised above the caller's sends the caller back to the first.
  m.before_prompt = [v](board::Board& b) {
    // has_sub comes first because sub() needs an open sub. The level is compared before each
    // prompt, since either side of it can change during the call.
    if (v->has_sub() && b.user.security_level >= v->sub().sub().access_level) return Flow::kStay;
    v->position() = 1;
    return v->choose(v->position()) != 0 ? Flow::kStay : Flow::kLeave;
  };
  m.number = [v](board::Board&, int32_t n) { return numbered_sub(*v, n); };
  // Anything else looks at the current sub again.
  m.otherwise = [v](board::Board&, std::string_view answer) {
    // RETURN and an abort only bring the prompt back, without opening the sub again.
    if (answer == "\r" || terminal::is_abort(answer)) return Flow::kStay;
    return recheck(*v);
  };
  return m;
}

}  // namespace

board::NextSection message_base(board::Board& board, board::SectionVisit entry) {
  Visit visit(board);
  // The result is not needed here: has_sub below tells whether a sub was opened.
  if (visit.table.total() > 0) visit.choose_position();
  // An empty table and a table with no sub open to this caller get different messages, so the
  // total is tested before has_sub.
  if (visit.table.total() == 0) {
    boxed(board, "There is no message base.", 4);
    return board::NextSection::kMainMenu;
  }
  if (!visit.has_sub()) {
    boxed(board, "You can not use the message base!", 4);
    return board::NextSection::kMainMenu;
  }
  // This entry and the maintenance one below do their single task and return without the menu.
  // Both come after the checks above, so they too need a sub the caller can open.
  if (entry == board::SectionVisit::kGlobalNewscan) {
    global_newscan(visit);
    return board::NextSection::kMainMenu;
  }
  if (entry == board::SectionVisit::kMaintenance) {
    run_sub_utility(visit);
    return board::NextSection::kMainMenu;
  }
  // Expert callers get one title line instead of the full menu, which they can still call up with
  // ?.
  if (board.user.expert != 0) {
    terminal::centred_line(board, " " + board.config.board_name + " Message Base ", 7);
  } else {
    show_menu(visit);
  }
  bool to_files = false;
  terminal::run_menu(board, menu(visit, to_files));
  return to_files ? board::NextSection::kFileSection : board::NextSection::kMainMenu;
}

// The result can be dropped: with kMaintenance every path through message_base returns kMainMenu.
void sub_board_utility(board::Board& board) {
  (void)message_base(board, board::SectionVisit::kMaintenance);
}

// As with the utility, this entry can only lead back to the main menu, so there is no result to
// pass on.
void global_message_newscan(board::Board& board) {
  (void)message_base(board, board::SectionVisit::kGlobalNewscan);
}

}  // namespace tw::msgbase
