#pragma once
// Whole dialogues with the program on a simulated PC. The program runs on its own thread in lock
// step with the test: it runs only while the test waits in one of the calls below, and it stops
// at each of its waits. Virtual time passes only when the program waits with a limit and the
// test is waiting for something that has not happened yet, so a 180-second time-out costs
// nothing and every run is the same.
//
// The program must not swallow exceptions it does not know (catch (...) without rethrowing):
// the dialogue ends a program that is still running by throwing through its wait.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "support/test_pc.h"

namespace tw::testing {

// Everything written to one side, and how far the test has read it.
class Transcript {
 public:
  void append(std::string_view bytes) { text_.append(bytes); }
  // Finds text after the last match; on success the next search starts after it.
  bool consume(std::string_view text);
  [[nodiscard]] const std::string& all() const { return text_; }
  [[nodiscard]] std::string unread() const { return text_.substr(cursor_); }
  void skip_all() { cursor_ = text_.size(); }

 private:
  std::string text_;
  size_t cursor_ = 0;
};

class Dialogue {
 public:
  using Body = std::function<void(platform::Pc&)>;

  Dialogue(TestPc& pc, Body body);
  ~Dialogue();
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // Runs the program until `text` has been written to the local screen after the last match.
  // Adds a test failure (with the screen) and returns false when the program ends, waits with no
  // limit, or spends `budget_seconds` of virtual time first.
  bool expect(std::string_view text, double budget_seconds = 600);
  // The same for what the caller received (see remote()).
  bool expect_remote(std::string_view text, double budget_seconds = 600);
  // Keys for the keyboard buffer; the program sees them when it next runs.
  void type(std::string_view keys);
  // Something the program can see changed outside the keyboard (bytes queued on a line, the
  // carrier): the next expect lets the program run before it looks.
  void changed() { ran_since_change_ = false; }
  // Runs the program while `seconds` of virtual time pass.
  void advance(double seconds);
  // Runs the program until it next waits, without moving the clock.
  void settle();
  // Runs until the program returns; false (and a test failure) if the budget runs out first.
  bool run_to_end(double budget_seconds = 3600);
  [[nodiscard]] bool finished() const { return finished_; }

  [[nodiscard]] Transcript& local() { return local_; }
  // What the caller received; a line backend in the test appends to it.
  [[nodiscard]] Transcript& remote() { return remote_; }
  [[nodiscard]] TestPc& test_pc() { return pc_; }

 private:
  struct Stopped {};
  void on_idle(int timeout_ms);  // program thread
  void resume();                 // test thread: let the program run to its next wait
  bool expect_in(Transcript& transcript, std::string_view text, double budget_seconds,
                 const char* side);
  void rethrow_program_error();
  [[nodiscard]] std::string describe() const;

  TestPc& pc_;
  Body body_;
  Transcript local_;
  Transcript remote_;
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  bool program_turn_ = false;
  bool stop_ = false;
  bool finished_ = false;
  bool ran_since_change_ = false;
  int idle_timeout_ms_ = -1;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace tw::testing
