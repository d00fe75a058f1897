#pragma once
// The sysop's console: the PC screen drawn on the host terminal. The real one draws with
// ncursesw (code page 437 shown as Unicode, 16 foreground and 8 background colours, the cursor)
// and decodes the terminal's keys into the keyboard buffer; the headless one keeps the screen
// and draws nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"

namespace tw::platform {

// What the host shows beside the 80-column screen when the terminal has room for it.
struct HostStatus {
  bool scroll_lock = false;
  std::string line;  // the lines' state, e.g. "COM1 call from 10.0.0.5 on telnet 127.0.0.1:2323"
  // Texts that are shown whole or not at all (an SSH key's fingerprint, which a sysop reads
  // out to callers: a cut one would mislead), after the state where there is room for them.
  std::vector<std::string> notes;
  bool operator==(const HostStatus&) const = default;
};

class ConsoleRenderer {
 public:
  virtual ~ConsoleRenderer() = default;
  // Draws the screen and the host status if either changed since the last call.
  virtual void present(const Screen& screen, const HostStatus& status) = 0;
  // The terminal descriptor whose readability means keys are waiting, or -1 for none.
  [[nodiscard]] virtual int key_fd() const = 0;
  // Decodes every key the terminal has sent into the buffer (non-blocking).
  virtual void read_keys(KeyBuffer& keys) = 0;
  // Hands the terminal to a child program (the DOS shell) and takes it back, redrawing all. The
  // screen's contents are left in the terminal, down to the row above its cursor, so the child
  // starts below them as a DOS program's output follows the screen it finds (the DOS shell's
  // "Type EXIT" line stays above its prompt).
  virtual void suspend(const Screen& shown) = 0;
  virtual void resume() = 0;
  // Whether a child can be handed the terminal at all. A console attached over a socket has no
  // terminal of the board's process to give: a child that wants the console gets none there.
  [[nodiscard]] virtual bool lends_terminal() const { return true; }
  // The speaker's tone: the terminal bell.
  virtual void bell() = 0;
  // Gives the terminal back for good and leaves the screen's last contents in it, as a DOS
  // program leaves its screen when it ends. Nothing is drawn and no key read after.
  virtual void close(const Screen& last) = 0;
};

class HeadlessRenderer final : public ConsoleRenderer {
 public:
  void present(const Screen&, const HostStatus&) override {}
  [[nodiscard]] int key_fd() const override { return -1; }
  void read_keys(KeyBuffer&) override {}
  void suspend(const Screen&) override {}
  void resume() override {}
  void bell() override {}
  void close(const Screen&) override {}
};

// The ncursesw console on the process's terminal (stdin/stdout). Throws std::runtime_error when
// the terminal cannot be opened.
[[nodiscard]] std::unique_ptr<ConsoleRenderer> make_terminal_console();

// Decodes one key as ncurses reports it (wgetch with keypad on) into the INKEY$ form: a
// character, NUL + scan code, or "" for keys the PC has no code for. F12 comes through as its
// extended key; the PC takes it for the Scroll Lock toggle (see console_chords.h).
[[nodiscard]] std::string decode_terminal_key(int ncurses_key);

}  // namespace tw::platform
