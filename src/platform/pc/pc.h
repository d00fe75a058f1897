#pragma once
// The PC the board runs on: clock, keyboard, screen and console device, speaker, DOS file view,
// command interpreter, I/O ports and interrupts, and the one wait. The program reaches the host
// only through this object, so a test can hand it a simulated PC.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/child/child_launcher.h"
#include "platform/console/ansi_console.h"
#include "platform/console/console_renderer.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/core/interrupts.h"
#include "platform/core/port_io.h"
#include "platform/dos/dos_files.h"
#include "platform/line/line_backend.h"
#include "platform/line/uart_8250.h"
#include "platform/shell/command_interpreter.h"

namespace tw::platform {

// How the PC's wait lets time pass. Without one the PC blocks in poll() on its devices until one
// is ready or the limit passes, in real time; a simulated PC brings its own (ScriptedWait, in
// which a test's script and the virtual clock decide what happens).
class WaitPolicy {
 public:
  virtual ~WaitPolicy() = default;
  // Waits on the devices for at most timeout_ms (-1: no limit but their own timers) and
  // dispatches what they have.
  virtual void wait(EventLoop& events, int timeout_ms) = 0;
};

class Pc {
 public:
  struct Devices {
    std::unique_ptr<Clock> clock;               // required
    std::unique_ptr<ConsoleRenderer> renderer;  // null: headless
    std::unique_ptr<Speaker> speaker;           // null: the console bell
    std::unique_ptr<ChildLauncher> launcher;    // null: host programs by execvp
    std::unique_ptr<WaitPolicy> waits;          // null: block in poll(), in real time
    int rows = 25;                              // 25, 43 or 50
    // Nobody sits at the console (tarnwick run --headless): no key will ever come from it. A
    // test's scripted keyboard is a console someone types at.
    bool headless = false;
  };

  explicit Pc(Devices devices);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  [[nodiscard]] Clock& clock() { return *clock_; }
  [[nodiscard]] Screen& screen() { return screen_; }
  [[nodiscard]] AnsiConsole& cons() { return cons_; }
  [[nodiscard]] KeyBuffer& keyboard() { return keys_; }
  [[nodiscard]] Speaker& speaker() { return *speaker_; }
  [[nodiscard]] DosFileSystem& dos() { return dos_; }
  [[nodiscard]] CommandInterpreter& command() { return command_; }
  [[nodiscard]] ChildLauncher& launcher() { return *launcher_; }
  [[nodiscard]] InterruptController& cpu() { return cpu_; }
  [[nodiscard]] PortIo& io() { return io_; }
  [[nodiscard]] EventLoop& events() { return events_; }
  [[nodiscard]] ConsoleRenderer& renderer() { return *renderer_; }
  [[nodiscard]] bool headless() const { return headless_; }
  // Whether a child program can be given the sysop's terminal (the DOS shell, a door or a
  // transfer at a local logon): not on a console attached over the board directory's socket.
  [[nodiscard]] bool console_lends_terminal() const { return renderer_->lends_terminal(); }

  // Blocks until something happens (a key, a byte on a line, a device timer) or timeout_ms
  // passes (-1: no limit but the devices' own timers). Draws the console first and delivers
  // interrupts before and after. A PC with a wait policy lets it pass the time instead.
  void wait(int timeout_ms);
  // The same, always blocking in poll() in real time whatever the PC's wait policy: for a
  // host program, which runs in real time.
  void wait_in_real_time(int timeout_ms);

  // Free memory in bytes (the run-time's string space is as large as memory).
  [[nodiscard]] int64_t free_memory() const;

  // The interactive DOS shell: the sysop's $SHELL (or /bin/sh) on the console, in which EXIT as
  // well as exit returns. The renderer is suspended meanwhile and the screen restored after.
  void run_dos_shell();

  // The serial lines. attach_line puts a UART at the COM port's address (1: 3F8h on IRQ 4,
  // 2: 2F8h on IRQ 3, 3: 3E8h on IRQ 4, 4: 2E8h on IRQ 3), wires it to the backend and makes the
  // backend an event source of the one wait. Attaching to a COM port that has a line replaces
  // it. A COM port with nothing attached has no UART: its ports read FFh. COM numbers outside
  // 1-4 throw std::out_of_range. A backend that is also a LineLender becomes the PC's line
  // lender (the board uses one line at a time; the serial driver makes the line of the port it
  // opens the lender); what a child writes on the lent line is drawn on the console as well, as
  // "CONS:" draws it, so the sysop sees what the caller sees.
  void attach_line(int com, std::unique_ptr<LineBackend> backend);
  // The line's backend, or null when nothing is attached (or com is not 1-4).
  [[nodiscard]] LineBackend* line(int com);
  // The UART of a COM port, or null.
  [[nodiscard]] Uart8250* uart(int com);

  // The line lent to kLine children; set by the line backends.
  void set_line_lender(LineLender* lender);
  [[nodiscard]] LineLender* line_lender() { return line_lender_; }

  // The host line beside the screen.
  [[nodiscard]] HostStatus& host_status() { return host_status_; }

  // Draws the console now if the screen changed (wait() does this itself).
  void present();
  // Ends the console for good, leaving the screen's last contents in the sysop's terminal as a
  // DOS program leaves its screen behind; nothing is drawn after. The PC does it when it goes.
  void close_console();
  // While a child owns the sysop's terminal, the console's keys are left to it.
  void pause_console_keys(bool paused);

  // SIGTERM (the service manager's stop) from now on asks the board to stop as at the sysop's
  // Q: the signal is taken in the one wait, and stop_requested() tells the program. Programs
  // the board starts get the signal as usual.
  void watch_stop_signal();
  [[nodiscard]] bool stop_requested() const;

  // Things the sysop is told outside the board's screen, such as a call that could not be
  // resumed; the tarnwick command writes them on standard error when the board runs headless.
  // Without a writer they go nowhere (the screen has said them).
  void set_notice_writer(std::function<void(std::string_view)> writer) {
    notice_writer_ = std::move(writer);
  }
  void notice(std::string_view text) const {
    if (notice_writer_) notice_writer_(text);
  }

  // Why the last GO.BAT failed (the command interpreter's message and the command, as in "Bad
  // command or file name (MYDOOR)"), kept for the board's next run; taken once, "" when it did
  // not fail.
  void set_door_batch_failure(std::string failure) { door_batch_failure_ = std::move(failure); }
  [[nodiscard]] std::string take_door_batch_failure() {
    return std::exchange(door_batch_failure_, {});
  }

 private:
  class ConsoleKeys;  // the console's keys as an event source
  class StopSignal;   // SIGTERM as an event source
  ChildLauncher* launcher_or_host();
  void detach_line(int com);
  void update_irq(int irq);
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<WaitPolicy> waits_;
  std::unique_ptr<ConsoleRenderer> renderer_;
  bool headless_ = false;
  Screen screen_;
  AnsiConsole cons_;
  KeyBuffer keys_;
  std::unique_ptr<Speaker> speaker_;
  InterruptController cpu_;
  PortIo io_;
  EventLoop events_;
  DosFileSystem dos_;
  std::unique_ptr<ChildLauncher> launcher_;
  CommandInterpreter command_;
  std::unique_ptr<ConsoleKeys> console_keys_;
  std::unique_ptr<StopSignal> stop_signal_;
  std::unique_ptr<IoDevice> pic_;
  LineLender* line_lender_ = nullptr;
  HostStatus host_status_;
  std::function<void(std::string_view)> notice_writer_;
  std::string door_batch_failure_;
  struct SerialLine {
    std::unique_ptr<LineBackend> backend;
    std::unique_ptr<Uart8250> uart;  // destroyed before its backend
  };
  std::array<SerialLine, 4> lines_;
};

}  // namespace tw::platform
