/*
 * Runs a small menu over one text file of board lines, whose path and heading name come from the
 * caller. Listing goes straight to the file display, while searching and adding go through the
 * store's functions for reading, checking and writing the lines. Nothing is held between commands:
 * a search reads the file again, so it sees an entry added just before. Adding asks its questions
 * one by one and writes only after the last is confirmed, so leaving earlier keeps the list as it
 * was.
 */
#include "sysop/bbs_list.h"

#include <algorithm>
#include <optional>
#include <string>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "store/system/bbs_list_file.h"
#include "sysop/tool_menu.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"

namespace tw::sysop {

namespace {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;

// Tested inside add_board, not by the menu, so a caller below this level can still choose (A)dd
// and is told why it is refused.
constexpr int16_t kAddLevel = 20;

// Matches the typed text anywhere in a line, so part of a phone number, a name or a system type
// will do, and so will text from the speed columns. Case is levelled on a copy, and the line
// itself is shown as stored.
void find_boards(board::Board& board, std::string_view path) {
  new_line(board);
  print_line(board, "Enter match letters the " + colour(4) + "phone number" + colour(0) + ", the " +
                        colour(4) + "name" + colour(0) + ", or the " + colour(4) + "system-type" +
                        colour(0) + ".");
  const std::string wanted = terminal::field_input(board, {.max_length = 20});
  if (board.call.ending()) return;
  // One letter would match nearly every line, and an empty answer is found in all of them, so both
  // end the search here.
  if (wanted.size() < 2) {
    new_line(board);
    print_line(board, "Search aborted.");
    return;
  }
  int16_t counter = 0;
  // The heading waits for the first match, so a search that finds nothing shows only the closing
  // line.
  bool heading_due = true;
  store::each_bbs_line(board.pc.dos(), path, [&](const std::string& line) {
    if (!store::is_bbs_line(line)) return true;
    if (store::ucase(line).find(wanted) == std::string::npos) return true;
    if (heading_due) {
      new_line(board);
      print_line(board,
                 "     Board Name                               Phone number   Min/Max     System");
      print_line(board, std::string(79, '-'));
      heading_due = false;
    }
    // The count from before the line is kept because a plain line raises the counter by exactly
    // one: 5 becoming 6 means no prompt came. Any other value means the page was restarted, and
    // the heading is then due, though it is printed only if another match follows.
    const int16_t before = counter;
    terminal::paged_line(board, line, terminal::kMayAbort, false, counter);
    // A negative counter is the pager's sign that the caller stopped the listing; returning false
    // ends the reading of the file as well.
    if (counter < 0) return false;
    // After a More prompt the heading comes again.
    heading_due = board.user.page_length != 0 && counter != before + 1;
    return true;
  });
  if (board.call.ending()) return;
  new_line(board);
  print_line(board, "Search complete.");
}

// A speed as typed: empty means the default; one character is no speed (nothing).
std::optional<std::string> speed_answer(board::Board& board, std::string_view when_empty) {
  const std::string typed = terminal::field_input(board, {.max_length = 4});
  if (typed.empty()) return std::string(when_empty);
  if (typed.size() == 1) return std::nullopt;
  // Short speeds are padded on the left to four characters so that they line up in their column:
  // "300" becomes " 300", while "2400" and "14.4" stay as typed.
  return typed.size() >= 4 ? typed : std::string(4 - typed.size(), ' ') + typed;
}

// Each question has its own way out: an answer that is too short ends the command without a
// message and without writing.
void add_board(board::Board& board, std::string_view system_name, std::string_view path) {
  if (board.user.security_level < kAddLevel) {
    new_line(board);
    print_line(board, colour(4) + "You can not add a BBS to this list." + colour(0));
    return;
  }
  new_line(board);
  print_line(board, "Enter the telephone number of the BBS in the form of");
  print_line(board, "      ###-###-####");
  const std::string phone = terminal::field_input(board, {.max_length = 12});
  if (phone.size() != store::kBbsPhoneLength) return;
  // The phone number is what identifies a board, so it is looked up before the caller has to
  // answer the remaining questions. The same name under another number is accepted.
  if (store::bbs_listed(board.pc.dos(), path, phone)) {
    new_line(board);
    print_line(board, "That BBS is already on the list.");
    return;
  }
  new_line(board);
  print_line(board, "Enter the name of the BBS system.");
  const std::string name = terminal::field_input(board, {.max_length = 44, .keep_case = true});
  if (name.size() <= 1) return;
  new_line(board);
  print_line(board, "Enter the " + colour(4) + "minimum" + colour(0) +
                        " speed this BBS allows.     [" + colour(7) + "CR = 300" + colour(0) + "]");
  print_line(board, "  (300, 1200, 2400, 9600, 14.4, etc)");
  // The default is handed over already padded, because speed_answer returns it unchanged.
  const std::optional<std::string> min_speed = speed_answer(board, " 300");
  if (!min_speed) return;
  new_line(board);
  print_line(board, "Enter the " + colour(4) + "maximum" + colour(0) +
                        " speed this BBS can handle. [" + colour(7) + "CR = 2400" + colour(0) +
                        "]");
  const std::optional<std::string> max_speed = speed_answer(board, "2400");
  if (!max_speed) return;
  new_line(board);
  print_line(board, "Enter the type of software or computer this system is run from.");
  std::string type = terminal::field_input(board, {.max_length = 8});
  // The empty answer must be replaced before the length test below, which turns away a single
  // character only.
  if (type.empty()) type = "UNKNOWN";
  if (type.size() == 1) return;
  if (!terminal::ask_yes_no(board, "Is this OKAY?", terminal::Answer::kYes)) return;

  store::add_bbs_entry(board.pc.dos(), path, system_name,
                       {name, phone, *min_speed, *max_speed, type});
  new_line(board);
  print_line(board, "That BBS has been added to the list.");
  board.activity.append("\r" + colour(4) + "Add to BBS list: " + name + colour(0));
}

}  // namespace

// The menu commands hold their own copies of the path and the name, so they do not depend on the
// views passed in.
void bbs_list(board::Board& board, std::string_view system_name, std::string_view list_path) {
  new_line(board);
  terminal::centred_line(board, " " + std::string(system_name) + " Other BBS Systems List ", 7);
  terminal::Menu menu = tool_menu(
      line_prompt(colour(3) + "(L)ist BBS list, (A)dd, (F)ind, (Q)uit:" + colour(0) + " "));
  const std::string path(list_path);
  const std::string name(system_name);
  menu.commands = {
      {.keys = "L",
       .run = [path](board::Board& b) { terminal::show_file(b, path, terminal::kMayAbort); }},
      {.keys = "F", .run = [path](board::Board& b) { find_boards(b, path); }},
      {.keys = "A", .run = [path, name](board::Board& b) { add_board(b, name, path); }},
      {.keys = "Q", .run = [] { return terminal::Flow::kLeave; }},
  };
  terminal::run_menu(board, menu);
}

}  // namespace tw::sysop
