/*
 * Runs the program body on a second thread and hands one turn flag, program_turn_, back and forth,
 * so the test and the program take turns instead of running together. resume() gives the turn to
 * the program, and on_idle() or the end of the body gives it back. Between turns the test reads
 * the transcripts, the stored exception and the wait the program last asked for. The waiting calls
 * share one cycle: look for the result, move the virtual clock by that wait, resume.
 * ran_since_change_ records whether the program has run since its input last changed.
 */
#include "support/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/real_deadline.h"

namespace tw::testing {

// A failed search leaves the cursor alone, so the same text can be tried again once more output
// has arrived. With "abcabc", consuming "bc" moves the cursor to 3, then to 6, and a third try
// returns false.
bool Transcript::consume(std::string_view text) {
  const size_t at = text_.find(text, cursor_);
  if (at == std::string::npos) return false;
  cursor_ = at + text.size();
  return true;
}

Dialogue::Dialogue(TestPc& pc, Body body) : pc_(pc), body_(std::move(body)) {
  pc_.screen().set_text_listener([this](std::string_view bytes) { local_.append(bytes); });
  pc_.set_idle_handler([this](int timeout_ms) { on_idle(timeout_ms); });
  thread_ = std::thread([this] {
    {
      std::unique_lock lock(mutex_);
      // The body does not start with the thread but at the first resume(). If the destructor comes
      // first, stop_ is set and the body is never called.
      turn_changed_.wait(lock, [this] { return program_turn_; });
      if (stop_) {
        finished_ = true;
        program_turn_ = false;
        turn_changed_.notify_all();
        return;
      }
    }
    try {
      body_(pc_.pc());
    } catch (const Stopped&) {
    } catch (...) {
      // Kept for the test thread to rethrow, since an exception that left the thread function
      // would terminate the process.
      error_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    // Ending also gives the turn back, otherwise a resume() in progress would wait forever.
    program_turn_ = false;
    turn_changed_.notify_all();
  });
}

// Giving the turn with stop_ set wakes the thread at either of its waits, and on_idle() then
// unwinds the body with Stopped. The handlers capture this, so they are removed, but only after
// the join, when the program can no longer be calling them.
Dialogue::~Dialogue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    program_turn_ = true;
    turn_changed_.notify_all();
  }
  thread_.join();
  pc_.set_idle_handler({});
  pc_.screen().set_text_listener({});
}

void Dialogue::on_idle(int timeout_ms) {
  std::unique_lock lock(mutex_);
  idle_timeout_ms_ = timeout_ms;
  program_turn_ = false;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return program_turn_; });
  if (stop_) throw Stopped{};
}

void Dialogue::resume() {
  std::unique_lock lock(mutex_);
  if (finished_) return;
  program_turn_ = true;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return !program_turn_; });
  ran_since_change_ = true;
}

void Dialogue::rethrow_program_error() {
  if (error_) {
    std::exception_ptr error = error_;
    // Cleared before the throw, so one program error is reported once.
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}

std::string Dialogue::describe() const {
  std::string text = "screen:\n" + pc_.screen_text();
  const std::string unread = local_.unread();
  text += "local text not yet matched (last 400 bytes):\n" +
          unread.substr(unread.size() > 400 ? unread.size() - 400 : 0);
  const std::string remote_unread = remote_.unread();
  if (!remote_.all().empty()) {
    text += "\nremote text not yet matched (last 400 bytes):\n" +
            remote_unread.substr(remote_unread.size() > 400 ? remote_unread.size() - 400 : 0);
  }
  return text;
}

bool Dialogue::expect_in(Transcript& transcript, std::string_view text, double budget_seconds,
                         const char* side) {
  double spent_ms = 0;
  const double budget_ms = budget_seconds * 1000.0;
  // A program that waits for no time at all, over and over, would spin: it is given a limit of
  // real time besides the virtual budget (long, for a whole call in a sanitizer build).
  for (const RealDeadline limit(std::chrono::minutes(2));;) {
    if (!ran_since_change_) resume();
    rethrow_program_error();
    // Looked for before finished_ is tested, so text written just before the program ended still
    // matches.
    if (transcript.consume(text)) return true;
    if (finished_) {
      ADD_FAILURE() << "the program ended before \"" << text << "\" appeared on the " << side
                    << " side\n"
                    << describe();
      return false;
    }
    if (idle_timeout_ms_ < 0) {
      ADD_FAILURE() << "the program waits for input, but \"" << text
                    << "\" has not appeared on the " << side << " side\n"
                    << describe();
      return false;
    }
    // The wait is checked before it is spent. With a budget of 600 s and waits of 180 s, three
    // pass (540 s) and the fourth fails, as 720 exceeds 600; the clock is not moved for it.
    if (spent_ms + idle_timeout_ms_ > budget_ms || limit.passed()) {
      ADD_FAILURE() << "\"" << text << "\" did not appear on the " << side << " side within "
                    << budget_seconds << " virtual seconds\n"
                    << describe();
      return false;
    }
    spent_ms += idle_timeout_ms_;
    pc_.clock().advance_ms(idle_timeout_ms_);
    resume();
  }
}

bool Dialogue::expect(std::string_view text, double budget_seconds) {
  return expect_in(local_, text, budget_seconds, "local");
}

bool Dialogue::expect_remote(std::string_view text, double budget_seconds) {
  return expect_in(remote_, text, budget_seconds, "remote");
}

void Dialogue::type(std::string_view keys) {
  pc_.type(keys);
  ran_since_change_ = false;
}

void Dialogue::settle() {
  resume();
  rethrow_program_error();
}

void Dialogue::advance(double seconds) {
  if (!ran_since_change_) resume();
  // Rounds to the nearest millisecond: 0.0016 s gives 1.6 + 0.5, cut to 2.
  int64_t remaining = static_cast<int64_t>(seconds * 1000.0 + 0.5);
  // A program that keeps waiting with no time at all would spin on a real PC: a real second of
  // such waits in a row is a fault.
  using SteadyClock = std::chrono::steady_clock;
  constexpr SteadyClock::time_point kNotSpinning = SteadyClock::time_point::max();
  SteadyClock::time_point spinning_since = kNotSpinning;
  while (remaining > 0 && !finished_) {
    rethrow_program_error();
    // Stops at each wait's end or at the end of the span, whichever is nearer: 5000 ms against
    // waits of 2000 goes 2000, 2000, 1000. A wait with no limit takes all that remains in one
    // step.
    const int64_t step =
        idle_timeout_ms_ < 0 ? remaining : std::min<int64_t>(remaining, idle_timeout_ms_);
    if (step != 0) {
      spinning_since = kNotSpinning;
    } else if (spinning_since == kNotSpinning) {
      spinning_since = SteadyClock::now();
    }
    // Zero steps never reduce remaining, so only real time can end a run of them; one nonzero step
    // starts the count afresh.
    if (spinning_since != kNotSpinning &&
        SteadyClock::now() - spinning_since > std::chrono::seconds(1)) {
      ADD_FAILURE() << "the program keeps waiting for no time at all (it would spin)\n"
                    << describe();
      return;
    }
    pc_.clock().advance_ms(step);
    remaining -= step;
    resume();
  }
  // The last resume() may have ended the loop by finishing with an exception, which the check
  // inside the loop would miss.
  rethrow_program_error();
}

bool Dialogue::run_to_end(double budget_seconds) {
  double spent_ms = 0;
  for (;;) {
    if (!ran_since_change_) resume();
    rethrow_program_error();
    if (finished_) return true;
    // No clock movement can end a wait without limit, so it fails at once whatever budget is left.
    if (idle_timeout_ms_ < 0 || spent_ms + idle_timeout_ms_ > budget_seconds * 1000.0) {
      ADD_FAILURE() << "the program did not end\n" << describe();
      return false;
    }
    spent_ms += idle_timeout_ms_;
    pc_.clock().advance_ms(idle_timeout_ms_);
    resume();
  }
}

}  // namespace tw::testing
