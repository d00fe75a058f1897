// The end of every call: the call is logged and counted, the caller's record saved, the modem
// hung up, and the host loop told to start the board again.
#include <algorithm>
#include <new>

#include "board/board.h"
#include "board/store_access.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/daily_log.h"
#include "lifecycle/errors.h"
#include "platform/pc/pc.h"
#include "store/kit/time_helpers.h"
#include "store/logs/caller_log.h"
#include "store/system/counters_file.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/text_display.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;

constexpr int16_t kMostCalls = 32700;
constexpr int32_t kSecondsPerDay = 86400;

// The screen as a new run expects it, and the files closed.
platform::ProgramEnd restart(board::Board& b) {
  b.pc.screen().view_print(1, b.call.text_rows);
  b.open.close_all();
  return platform::ProgramEnd::restart();
}

store::CallRecordInputs record_inputs(const board::Board& b, const std::string& now,
                                      int32_t seconds_on) {
  store::CallRecordInputs in;
  const bool logged_on = b.call.account_number > 0;
  in.kind = !logged_on ? store::CallRecordInputs::Kind::kPreLogon
            : b.call.account_number == 1 && b.call.remote()
                ? store::CallRecordInputs::Kind::kRemoteSysop
                : store::CallRecordInputs::Kind::kAccount;
  in.now = now;
  in.activity = b.activity.activity_text();
  in.caller_number = b.counters.caller_number;
  in.user_name = b.call.user_name;
  in.record_name = b.user.name.trimmed();
  in.account = b.call.account_number;
  in.first_name = b.user.first_name.trimmed();
  in.phone = b.user.phone.str();
  in.security_level = b.user.security_level;
  in.remote_speed = b.call.remote_speed;
  in.calls = b.user.calls;
  in.calls_today = b.user.calls_today;
  in.logon_stamp = b.call.logon_stamp;
  in.birthdate = b.user.birthdate.trimmed();
  in.seconds_on = seconds_on;
  return in;
}

void update_user_record(board::Board& b, const std::string& now, int32_t seconds_on) {
  store::UserRecord& u = b.user;
  if (u.calls < kMostCalls) ++u.calls;
  u.last_caller_number = b.counters.caller_number;
  u.last_speed = board::speed_as_number(b.call.remote_speed);
  u.last_call = now.substr(0, 20);
  if (b.call.logon_stamp.substr(0, 6) != now.substr(0, 6)) {
    // The call went past midnight: today holds only the seconds after it.
    const int64_t after_midnight = int64_t{seconds_on} + b.call.logon_time - kSecondsPerDay;
    u.seconds_today = static_cast<int16_t>(std::clamp<int64_t>(after_midnight, 0, 32767));
  } else {
    u.seconds_today = static_cast<int16_t>(std::min(u.seconds_today + seconds_on, 32767));
  }
  // The sums stop at the largest count rather than overflow on a record that is near it.
  u.total_minutes = static_cast<int32_t>(
      std::min<int64_t>(int64_t{u.total_minutes} + seconds_on / 60, INT32_MAX));
  board::write_user(b, b.call.account_number, u);
  if (u.name.view().starts_with(store::kDeletedName) || b.call.index_rebuild_due != 0) {
    platform::Screen& screen = b.pc.screen();
    screen.new_line();
    screen.new_line();
    screen.print("Making alphabetical userlist...");
    board::update_index(b, b.call.index_rebuild_due);
  }
}

// Everything the end of call does; a RuntimeError from it stops the program.
platform::ProgramEnd finish_call(board::Board& b) {
  board::CallState& call = b.call;
  store::UserRecord& user = b.user;
  const bool logon_problem = b.activity.contains(colour(4) + "LOGON");
  const bool nobody = user.mail_sent < 1 || call.peek_record;
  if (nobody && !logon_problem) {
    terminal::new_line(b);
    terminal::print_line(b, "Bye...");
    HangUp(b);
    return restart(b);
  }
  if (nobody) call.account_number = 0;
  terminal::new_line(b);

  const bool logged_on = call.account_number > 0;
  if (logged_on) {
    switch (call.end_reason()) {
      case board::CallEnd::kNone:
      case board::CallEnd::kLoggedOff:
      case board::CallEnd::kTurnedAway:
        call.carry_on();
        terminal::show_named_file(b, "LOGOFF");
        terminal::new_line(b);
        break;
      case board::CallEnd::kKickedOff:
        b.activity.append("\r" + colour(4) + "Kicked off by sysop!" + colour(0));
        break;
      case board::CallEnd::kCarrierLost:
        b.activity.append("\r" + colour(4) + "Drop carrier!" + colour(0));
        break;
      case board::CallEnd::kInactivity:
      case board::CallEnd::kTimeExpired:
      case board::CallEnd::kTooManyCalls:
      case board::CallEnd::kSysopPasswordAbuse:
      case board::CallEnd::kQuickLogoff:
      case board::CallEnd::kPagedTooOften:
      case board::CallEnd::kAutoLogoff:
      case board::CallEnd::kRuntimeError:
      case board::CallEnd::kLeftForDoor:
        break;  // the slash and the ends the board itself decides: no logoff screen
    }
  }
  terminal::print_text(b, "Bye...");
  if (call.detached()) {
    call.remote_speed = call.detached_caller_speed;
    call.detached_caller_speed.reset();
  }
  HangUp(b);

  const std::string now = store::DateStamp(b.pc.clock());
  start_new_day_log(b, now);
  const int32_t seconds_on = logged_on ? store::SecondsSince(b.pc.clock(), call.logon_time) : 0;
  call.commands_shown = static_cast<int16_t>(seconds_on);
  // The counters are saved before any record carries the call's number (the daily log, the
  // caller log, the user record), so a crash between two writes can leave one of those records
  // missing, never hand the same caller number to the next call.
  const bool counted = !(call.account_number == 1 && !call.remote());
  if (counted) {
    if (b.counters.caller_log_count < INT16_MAX) ++b.counters.caller_log_count;
    if (logged_on) {
      if (b.counters.caller_number < INT32_MAX) ++b.counters.caller_number;
      b.counters.caller_before = b.counters.last_caller;
      b.counters.last_caller = call.user_name;
    }
  }
  b.counters.last_call_stamp = now;
  board::save_counters(b);
  if (counted) {
    if (call.account_number > 1 && call.remote()) {
      append_daily_log(b, {b.counters.caller_number, call.user_name, call.account_number,
                           call.logon_stamp, *call.remote_speed, seconds_on});
    }
    store::append_call_record(b.pc.dos(), b.files[store::FileNameTable::kCallLog],
                              record_inputs(b, now, seconds_on));
  }
  if (logged_on) update_user_record(b, now, seconds_on);
  return restart(b);
}

}  // namespace

platform::ProgramEnd end_of_call(board::Board& b) {
  // The editor's lines are per-call storage that the restart throws away with the Board.
  try {
    return finish_call(b);
  } catch (const platform::RuntimeError& e) {
    return end_of_call_failed(b, e.code(), e.what());
  } catch (const std::bad_alloc&) {
    return end_of_call_failed(b, kStringSpaceError, kOutOfMemory);
  }
}

}  // namespace tw::lifecycle
