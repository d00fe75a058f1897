#include "sysop/bbs_list.h"

#include <algorithm>
#include <optional>
#include <string>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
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

constexpr int16_t kAddLevel = 20;
constexpr size_t kPhoneColumn = 47;  // 1-based
constexpr size_t kPhoneLength = 12;
// A list this short has no header yet.
constexpr int64_t kHeaderSize = 80;

std::string pad_left(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text)
                              : std::string(width - text.size(), ' ') + std::string(text);
}

std::string pad_right(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text)
                              : std::string(text) + std::string(width - text.size(), ' ');
}

// The list's lines through a function until it returns false; a missing list is made empty.
template <typename F>
void each_line(board::Board& board, std::string_view path, F&& f) {
  platform::DosFile file = board.pc.dos().open(path, platform::OpenMode::kBinary);
  while (const std::optional<std::string> line = file.read_line()) {
    if (!f(*line)) break;
  }
  file.close();
}

void find_boards(board::Board& board, std::string_view path) {
  new_line(board);
  print_line(board, "Enter match letters the " + colour(4) + "phone number" + colour(0) + ", the " +
                        colour(4) + "name" + colour(0) + ", or the " + colour(4) + "system-type" +
                        colour(0) + ".");
  const std::string wanted = terminal::field_input(board, {.max_length = 20});
  if (board.call.ending()) return;
  if (wanted.size() < 2) {
    new_line(board);
    print_line(board, "Search aborted.");
    return;
  }
  int16_t counter = 0;
  bool heading_due = true;
  each_line(board, path, [&](const std::string& line) {
    // Only lines with a telephone number that begins with a digit 1-9 are boards.
    const char first_digit = line.size() >= kPhoneColumn ? line[kPhoneColumn - 1] : '0';
    if (first_digit < '1' || first_digit > '9') return true;
    if (board::ucase(line).find(wanted) == std::string::npos) return true;
    if (heading_due) {
      new_line(board);
      print_line(board,
                 "     Board Name                               Phone number   Min/Max     System");
      print_line(board, std::string(79, '-'));
      heading_due = false;
    }
    const int16_t before = counter;
    terminal::paged_line(board, line, terminal::kMayAbort, false, counter);
    if (counter < 0) return false;
    // After a More prompt the heading comes again.
    heading_due = board.user.page_length != 0 && counter != before + 1;
    return true;
  });
  if (board.call.ending()) return;
  new_line(board);
  print_line(board, "Search complete.");
}

bool listed(board::Board& board, std::string_view path, const std::string& phone) {
  bool found = false;
  each_line(board, path, [&](const std::string& line) {
    found = line.size() >= kPhoneColumn - 1 + kPhoneLength &&
            line.compare(kPhoneColumn - 1, kPhoneLength, phone) == 0;
    return !found;
  });
  return found;
}

// A speed as typed: empty means the default; one character is no speed (nothing).
std::optional<std::string> speed_answer(board::Board& board, std::string_view when_empty) {
  const std::string typed = terminal::field_input(board, {.max_length = 4});
  if (typed.empty()) return std::string(when_empty);
  if (typed.size() == 1) return std::nullopt;
  return pad_left(typed, 4);
}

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
  if (phone.size() != kPhoneLength) return;
  if (listed(board, path, phone)) {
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
  if (type.empty()) type = "UNKNOWN";
  if (type.size() == 1) return;
  if (!terminal::ask_yes_no(board, "Is this OKAY?", terminal::Answer::kYes)) return;

  platform::DosFile file = board.pc.dos().open(path, platform::OpenMode::kBinary);
  const int64_t length = file.length();
  std::string bytes;
  // A line cut short by an earlier write that did not finish is closed first, so the new entry
  // starts a line of its own.
  if (length > 0 && file.read_at(length - 1, 1) != "\n") bytes += "\r\n";
  if (length < kHeaderSize) bytes += format_bbs_list_header(system_name);
  bytes += format_bbs_entry({name, phone, *min_speed, *max_speed, type});
  file.write_at(length, bytes);  // one write at the end of the file
  file.close();
  new_line(board);
  print_line(board, "That BBS has been added to the list.");
  board.activity.append("\r" + colour(4) + "Add to BBS list: " + name + colour(0));
}

}  // namespace

std::string format_bbs_entry(const BbsEntry& entry) {
  return pad_right(entry.name, 46) + pad_right(entry.phone, kPhoneLength) + "  " +
         pad_left(entry.min_speed, 4) + "/" + pad_left(entry.max_speed, 4) + "  " +
         pad_left(entry.system_type, 8) + "\r\n";
}

std::string format_bbs_list_header(std::string_view system_name) {
  const int name_pad = 39 - static_cast<int>(system_name.size()) / 2;
  return colour(0) + "\r\n" + std::string(static_cast<size_t>(std::max(0, name_pad)), ' ') +
         colour(9) + std::string(system_name) + colour(0) + "\r\n" + std::string(28, ' ') +
         colour(8) + "Other BBS Systems List" + colour(0) + "\r\n\r\n" +
         "     Board Name                               Phone number   Min/Max    System\r\n" +
         std::string(78, '-') + "\r\n";
}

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
