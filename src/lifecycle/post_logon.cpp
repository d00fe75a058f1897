// The post-logon sequence: from a known account to the main menu, with the welcome, the
// warnings, the call limit, the board's new day, the validation gate, notices, granted points,
// the daily bulletin and the waiting mail.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/logon_steps.h"
#include "mail/read_mail.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/system/response_text.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "users/typed_text.h"

namespace tw::lifecycle {

using terminal::centred_line;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The leading carriage return starts a new entry in the activity record, and the closing colour 0
// ends the entry's own colour.
void log_event(board::Board& board, int colour_digit, const std::string& text) {
  board.activity.append("\r" + colour(colour_digit) + text + colour(0));
}

// The "Was not allowed" entry of the validation gate: once it is logged the pauses are skipped.
bool turned_away(const board::Board& board) {
  // This must match what validation_gate() logs, colour digit included; changing the text or the
  // colour there breaks the match.
  return board.activity.contains(colour(5) + "Was n");
}

void greet(board::Board& board) {
  const store::SystemCounters& counters = board.counters;
  new_line(board);
  new_line(board);
  centred_line(board, board.config.board_name + " welcomes " + board.call.user_name, 5);
  new_line(board);
  centred_line(board, "You are caller #" + store::signed_form(counters.caller_number), 1);
  new_line(board);
  centred_line(board, "The last two callers were:", 2);
  new_line(board);
  centred_line(board, counters.caller_before, 6);
  centred_line(board, counters.last_caller, 6);
  new_line(board);
}

// Reports the stored count once, then zeroes it so that the same attempts are not announced again.
void hack_warning(board::Board& board) {
  store::UserRecord& u = board.user;
  if (u.hack_count == 0) return;
  centred_line(board,
               "Someone tried to hack your account" + store::signed_form(u.hack_count) + " times!",
               4);
  u.hack_count = 0;
  new_line(board);
}

void speed_mismatch(board::Board& board) {
  const store::UserRecord& u = board.user;
  const std::optional<int16_t> speed = board.call.remote_speed;
  // There is nothing to compare when the call has no remote speed or the account holds no positive
  // one. A stored 2400 against 1200 now gives the warning.
  if (!speed || u.last_speed <= 0 || u.last_speed == *speed) return;
  terminal::boxed_title(board,
                        "MISMATCH warning!  Your last connection speed was: [" +
                            store::ZeroPad(u.last_speed, 5) + "]!",
                        4, 0, terminal::BoxStyle::kTopAndMiddle);
  terminal::boxed_title(board, "This call was logged and recorded at " + u.last_call.str() + "M.",
                        4, 0, terminal::BoxStyle::kMiddleAndBottom);
  log_event(board, 4, "MISMATCH: LAST log on speed ->" + store::signed_form(u.last_speed));
  terminal::press_return(board);
}

// False when the caller has used up today's calls (the call then ends).
bool calls_today_allowed(board::Board& board) {
  store::UserRecord& u = board.user;
  // The first 12 characters of the stamps decide whether this is the caller's first call of the
  // day. The logon stamp must be set by now, and last_call must still hold the previous call.
  if (u.last_call.view().substr(0, 12) != std::string_view(board.call.logon_stamp).substr(0, 12)) {
    u.calls_today = 1;
    u.seconds_today = 0;
    return true;
  }
  // Stops at INT16_MAX, since a wrapped, negative count would pass the limit below.
  if (u.calls_today < INT16_MAX) ++u.calls_today;
  // The count already includes this call: with a limit of 3 the third call passes and the fourth
  // is refused. A limit of zero or less means no limit.
  if (u.calls_today > u.max_calls_per_day && u.max_calls_per_day > 0 && !store::has_no_limits(u)) {
    new_line(board);
    centred_line(board, " You've called too many times today.  Call back tomorrow! ", 8);
    log_event(board, 5, "Exceeded max # of calls for today..");
    board.call.end_call(board::CallEnd::kTooManyCalls);
    return false;
  }
  return true;
}

// The board's own last call stamp decides here, not the caller's, so the day's event depends on
// whether anybody has called, not on who is calling now.
void new_day(board::Board& board) {
  const std::string now = store::DateStamp(board.pc.clock());
  if (std::string_view(board.counters.last_call_stamp).substr(0, 6) ==
      std::string_view(now).substr(0, 6))
    return;
  const std::string& command = board.config.begin_of_day_command;
  // A command of four characters or fewer counts as none: the new day is then logged and nothing
  // is run.
  if (command.size() <= 4) {
    log_event(board, 4, "New day!");
    return;
  }
  new_line(board);
  print_text(board, "Please wait .. ");
  (void)board.pc.command().run_line(command);
  print_line(board, "Thank you!");
  StatusLine(board);
  log_event(board, 4, "Begin of day event!");
}

// False when an unvalidated caller is turned away (the call then ends).
bool validation_gate(board::Board& board) {
  // The gate works only with option W set; without it an unvalidated caller goes on, though the
  // bulletin and the waiting mail are still withheld further down.
  if (!board.config.has_option('W') || store::is_validated(board.user)) return true;
  new_line(board);
  for (int n = 37; n <= 39; ++n)
    print_line(board, board::ResponseText(board, n));
  new_line(board);
  log_event(board, 5, "Was not allowed to go to main BBS!");
  terminal::press_return(board);
  board.call.end_call(board::CallEnd::kTurnedAway);
  return false;
}

// One notice line: who caused it, dotted out to 20 characters, then what happened.
std::string notice_line(board::Board& board, std::string_view entry) {
  // The first four characters of an entry are the account number and the rest is the text. A
  // number outside 1 to INT16_MAX is not looked up and leaves the name empty.
  const long number = users::numeric_value_rounded(entry.substr(0, 4));
  const std::string name =
      number > 0 && number <= INT16_MAX ? board::user_name(board, static_cast<int>(number)) : "";
  // Cutting the name to 18 characters leaves room for the blank and at least one dot: "John Doe"
  // and its blank make 9 characters, so 11 dots follow.
  std::string who = store::ProperCase(name.substr(0, std::min<size_t>(18, name.size()))) + " ";
  if (who.size() < 20) who.resize(20, '.');
  return who + " " + std::string(entry.size() > 4 ? entry.substr(4) : std::string_view());
}

void receipt_notices(board::Board& board) {
  store::UserRecord& u = board.user;
  const std::string notices = u.notices.trimmed();
  if (notices.empty()) return;
  // Either setting only suppresses the display; the notices are still cleared at the end.
  if (u.hide_readers == 0 && u.restrictions.view().find('?') == std::string_view::npos) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < notices.size()) {
      size_t end = notices.find('\r', start);
      if (end == std::string::npos) end = notices.size();
      // Carriage returns in a row enclose an empty entry, which is dropped here so that it takes
      // no line in the box.
      if (end > start) lines.push_back(notice_line(board, notices.substr(start, end - start)));
      start = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      // The lines together form one box, so the style depends on the position: three lines take
      // top, middle and bottom, two take top and bottom, and a single line is a whole box.
      terminal::BoxStyle style = terminal::BoxStyle::kMiddle;
      if (lines.size() == 1)
        style = terminal::BoxStyle::kWhole;
      else if (i == 0)
        style = terminal::BoxStyle::kTopAndMiddle;
      else if (i + 1 == lines.size())
        style = terminal::BoxStyle::kMiddleAndBottom;
      terminal::boxed_title(board, lines[i], 4, 0, style);
    }
  }
  u.notices = "";
}

void granted_points(board::Board& board) {
  store::UserRecord& u = board.user;
  if (u.granted_points == 0) return;
  // Added in 64 bits and then clamped, so a balance near INT32_MAX stops there instead of
  // overflowing.
  const int64_t points = static_cast<int64_t>(u.file_points) + u.granted_points;
  u.file_points = static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX));
  new_line(board);
  centred_line(
      board, " You've been granted " + store::trimmed_form(u.granted_points) + " file points. ", 8);
  // Cleared once added, or the next logon would grant the same points again.
  u.granted_points = 0;
}

void daily_bulletin(board::Board& board) {
  const store::UserRecord& u = board.user;
  const store::SystemCounters& counters = board.counters;
  // With a marker of 500, an account whose last caller number is 480 sees the bulletin and one at
  // 500 does not.
  if (u.last_caller_number >= counters.bulletin_marker || !store::is_validated(u)) return;
  if (!turned_away(board)) terminal::press_return(board);
  // The bulletin may be aborted only while the marker is still ahead of the current caller number.
  terminal::show_file(
      board, board.config.text_directory + "DAILY.TXT",
      counters.bulletin_marker > counters.caller_number ? terminal::kMayAbort : terminal::kNoAbort);
}

void fill_empty_macros(board::Board& board) {
  store::UserRecord& u = board.user;
  const auto unset = [](const store::FixedText<80>& macro) {
    // A macro that fills all 80 characters counts as unset, just like a blank one, and is
    // replaced.
    const std::string text = macro.trimmed();
    return text.empty() || text.size() == 80;
  };
  if (unset(u.macro1)) u.macro1 = "No macro, mahn!";
  if (unset(u.macro2)) u.macro2 = "No macro here, mahn!";
}

}  // namespace

// The steps share the user record and the call state, so their order matters. True means the call
// is still going and the main menu may start.
bool run_post_logon(board::Board& board, PostLogonEntry entry) {
  board::CallState& call = board.call;
  store::UserRecord& u = board.user;
  if (!board.redraw_status) board.redraw_status = StatusLine;
  if (entry == PostLogonEntry::kFromWorkCopy) {
    // u refers to board.user, so this replaces the current account and must come before any step
    // that reads it.
    u = board.work;
    call.peek_record = false;
    call.user_name = store::ProperCase(u.name.trimmed());
  }
  // Rounding can turn the last half second before midnight into 86400; the remainder brings that
  // back to 0.
  call.logon_time = static_cast<int32_t>(std::lround(board.pc.clock().timer())) % 86400;
  call.logon_stamp = store::DateStamp(board.pc.clock());
  StatusLine(board);
  call.message_mark = u.message_mark;
  call.file_mark = u.file_mark;

  greet(board);
  hack_warning(board);
  speed_mismatch(board);
  // The pause in speed_mismatch() may find the call ending, and testing that first keeps such a
  // call from being counted.
  if (call.ending() || !calls_today_allowed(board)) return false;
  // A sub count that differs from the stored one resets all 80 newscan flags to '1'.
  if (u.sub_stamp != board.counters.sub_count) {
    u.sub_stamp = board.counters.sub_count;
    u.sub_newscan = std::string(80, '1');
  }
  // Placed after the call limit, so a caller refused there does not set off the day's command, but
  // before the gate, so an unvalidated one can.
  new_day(board);
  if (!validation_gate(board)) return false;
  receipt_notices(board);
  granted_points(board);
  daily_bulletin(board);
  if (call.ending()) return false;
  fill_empty_macros(board);
  if (!u.mail_waiting.blank() && store::is_validated(u)) mail::read_mail(board);
  if (u.expert == 0) {
    if (!turned_away(board)) terminal::press_return(board);
    terminal::show_named_file(board, "MAINMENU");
  }
  return !call.ending();
}

void post_logon_sequence(board::Board& board, PostLogonEntry entry) {
  if (run_post_logon(board, entry)) main_menu_loop(board);
}

}  // namespace tw::lifecycle
