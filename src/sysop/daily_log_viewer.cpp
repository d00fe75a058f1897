#include "sysop/daily_log_viewer.h"

#include <cstdint>
#include <optional>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/logs/daily_log_file.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/titles.h"

namespace tw::sysop {

namespace {

using terminal::colour;
using terminal::print_line;
using terminal::print_text;

constexpr char kVertical = '\xB3';
constexpr int kTableTop = 1;  // responses 1 to 3 head the table, 4 closes it
constexpr int kTableBottom = 4;

// The part of a DateStamp that tells the time: "03:07 PM".
std::string time_of(const std::string& stamp) {
  // The time is the 8 characters from offset 13; a stamp too short to reach them gives an empty
  // string, as substr would throw on a start past the end.
  return stamp.size() > 13 ? stamp.substr(13, 8) : std::string();
}

void show_call(board::Board& board, const store::DailyLogEntry& call) {
  const std::string name = store::rtrim(std::string_view(call.name).substr(0, 31));
  const std::string time = time_of(call.logon_stamp);
  const std::string speed = store::ZeroPad(call.speed, 5);
  if (board.user.ansi != 0) {
    print_text(board, std::string("   ") + kVertical + colour(5) + " " + name);
    terminal::tab_to(board, 38);
    print_text(board, colour(0) + kVertical + colour(1) + "   " + time + "   " + colour(0) +
                          kVertical + colour(6) + " " + speed + " " + colour(0) + kVertical +
                          colour(2) + "   " + call.time_on + "   " + colour(0) + kVertical);
  } else {
    print_text(board, name);
    terminal::tab_to(board, 32);
    print_text(board, "    " + time + "     " + speed + "     " + call.time_on);
  }
}

}  // namespace

void daily_log(board::Board& board) {
  const std::string path = store::daily_log_path(board.config.text_directory);
  platform::DosFile file = board.pc.dos().open(path, platform::OpenMode::kBinary);
  if (file.length() == 0) {
    file.close();
    terminal::boxed_title(board, "The daily call log is empty!", 1, 0, terminal::BoxStyle::kWhole);
    return;
  }
  terminal::new_line(board);
  int16_t counter = 0;
  const bool ansi = board.user.ansi != 0;
  if (ansi) {
    for (int n = kTableTop; n < kTableTop + 3; ++n)
      print_line(board, board::ResponseText(board, n));
    counter = 3;
  } else {
    print_line(board, "Name of caller                   Time of call   Speed   Time on-line");
    print_line(board, std::string(68, '-'));
    counter = 2;
  }
  while (counter >= 0) {
    const std::optional<std::string> line = file.read_line();
    if (!line) break;
    const std::optional<store::DailyLogEntry> call = store::parse_daily_log_line(*line);
    if (!call) continue;
    show_call(board, *call);
    terminal::paged_new_line(board, counter);
  }
  file.close();
  if (counter >= 0 && ansi) {
    print_text(board, board::ResponseText(board, kTableBottom));
    terminal::paged_new_line(board, counter);
  }
}

}  // namespace tw::sysop
