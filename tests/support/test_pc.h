#pragma once
// A simulated PC for tests: a temporary directory as drive C:, the virtual clock, the keyboard
// buffer fed by the test, a headless screen read cell by cell, recorded tones and scripted child
// programs. Nothing it does touches the host outside its temporary directory.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line/test_line.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"

namespace tw::testing {

// A directory that is removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole of a host file ("" when it cannot be read), and a host file written whole, its
// directories made first.
[[nodiscard]] std::string read_host_file(const std::filesystem::path& path);
void write_host_file(const std::filesystem::path& path, std::string_view bytes);

struct TestPcOptions {
  int rows = 25;
  platform::DosDate date{1992, 8, 5};
  platform::DosTime time{15, 7, 0};
  // Real host programs (execvp) instead of the scripted launcher.
  bool host_programs = false;
  // A PC run with --headless: nobody at the console.
  bool headless = false;
};

class TestPc {
 public:
  explicit TestPc(TestPcOptions options = {});
  ~TestPc();

  [[nodiscard]] platform::Pc& pc() { return *pc_; }
  [[nodiscard]] platform::VirtualClock& clock() { return waits_->clock(); }
  // What the PC does when the program waits and nothing is ready (see ScriptedWait).
  void set_idle_handler(std::function<void(int timeout_ms)> handler) {
    waits_->set_idle_handler(std::move(handler));
  }
  [[nodiscard]] platform::RecordingSpeaker& speaker() { return *speaker_; }
  // The scripted launcher (null with host_programs).
  [[nodiscard]] platform::ScriptedLauncher* launcher() { return launcher_; }
  [[nodiscard]] platform::Screen& screen() { return pc_->screen(); }
  [[nodiscard]] platform::DosFileSystem& dos() { return pc_->dos(); }
  // The host directory behind drive C:.
  [[nodiscard]] const std::filesystem::path& drive_c() const { return dir_.path(); }

  // Files on the simulated drives, by DOS path; missing directories are created.
  void write_file(std::string_view dos_path, std::string_view bytes);
  [[nodiscard]] std::string read_file(std::string_view dos_path);
  [[nodiscard]] bool file_exists(std::string_view dos_path);

  // The console as an attached one (tarnwick console), which has no terminal to lend a child,
  // or as the board's own terminal (the default).
  void set_console_attached(bool attached);

  // A test line on a COM port (1-4), replacing what was there.
  platform::TestLine& attach_test_line(int com = 1);

  // Keys for the program's keyboard buffer ("\0" + scan code for an extended key).
  void type(std::string_view keys) { pc_->keyboard().type(keys); }

  // The screen as text: one line per row, trailing blanks kept.
  [[nodiscard]] std::string screen_text() const;
  [[nodiscard]] std::string row(int r) const { return pc_->screen().row_text(r); }
  [[nodiscard]] bool screen_contains(std::string_view text) const;

 private:
  TempDir dir_;
  platform::ScriptedWait* waits_ = nullptr;
  platform::RecordingSpeaker* speaker_ = nullptr;
  platform::ScriptedLauncher* launcher_ = nullptr;
  class Console;
  Console* console_ = nullptr;
  std::unique_ptr<platform::Pc> pc_;
};

}  // namespace tw::testing
