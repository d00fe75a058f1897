/*
 * Assembles a PC from simulated devices, with a fresh temporary directory as drive C:, and gives
 * tests access to its files and screen. Each device is handed over to the Pc, while TestPc keeps a
 * plain pointer taken beforehand to steer or inspect it. File helpers that take DOS paths go
 * through the PC's own drive mapping, so a test and the program under test reach the same host
 * files.
 */
#include "support/test_pc.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tw::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("tarnwick-test-" + std::to_string(rd()));
    std::error_code ec;
    // Returns false when the name already exists, so a directory left by another run is never
    // adopted; the next attempt draws a new number.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored instead of throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Failures are not reported here, whereas TestPc::write_file throws.
void write_host_file(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Draws nothing, as headless; lends the terminal unless it plays an attached console.
class TestPc::Console final : public platform::ConsoleRenderer {
 public:
  void present(const platform::Screen&, const platform::HostStatus&) override {}
  // Keys do not come from a descriptor; tests put them straight into the keyboard buffer with
  // type().
  [[nodiscard]] int key_fd() const override { return -1; }
  void read_keys(platform::KeyBuffer&) override {}
  void suspend(const platform::Screen&) override {}
  void resume() override {}
  [[nodiscard]] bool lends_terminal() const override { return !attached; }
  void bell() override {}
  void close(const platform::Screen&) override {}
  bool attached = false;
};

TestPc::TestPc(TestPcOptions options) {
  platform::Pc::Devices devices;
  waits_ = &platform::simulate_time(devices, options.date, options.time);
  auto speaker = std::make_unique<platform::RecordingSpeaker>();
  // The pointer must be taken before the move, which leaves the local unique_ptr null. The
  // launcher and console below follow the same order.
  speaker_ = speaker.get();
  devices.speaker = std::move(speaker);
  if (!options.host_programs) {
    auto launcher = std::make_unique<platform::ScriptedLauncher>();
    launcher_ = launcher.get();
    devices.launcher = std::move(launcher);
  }
  auto console = std::make_unique<Console>();
  console_ = console.get();
  devices.renderer = std::move(console);
  devices.rows = options.rows;
  devices.headless = options.headless;
  pc_ = std::make_unique<platform::Pc>(std::move(devices));
  pc_->dos().map_drive('C', dir_.path());
}

// Members go in reverse order of declaration, so the Pc is destroyed before dir_ deletes the files
// behind its drive.
TestPc::~TestPc() = default;

void TestPc::set_console_attached(bool attached) {
  console_->attached = attached;
}

platform::TestLine& TestPc::attach_test_line(int com) {
  auto line = std::make_unique<platform::TestLine>();
  // Moving the unique_ptr does not move the line itself, so this reference still names the
  // attached line.
  platform::TestLine& ref = *line;
  pc_->attach_line(com, std::move(line));
  return ref;
}

void TestPc::write_file(std::string_view dos_path, std::string_view bytes) {
  const fs::path host = pc_->dos().resolve(dos_path);
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + host.string());
}

std::string TestPc::read_file(std::string_view dos_path) {
  const fs::path host = pc_->dos().resolve(dos_path);
  std::ifstream in(host, std::ios::binary);
  // A missing file throws, so it cannot be mistaken for an empty one.
  if (!in) throw std::runtime_error("cannot read " + host.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TestPc::file_exists(std::string_view dos_path) {
  const auto host = pc_->dos().try_resolve(dos_path);
  // A path that does not resolve counts as absent, and so does a directory.
  return host && fs::is_regular_file(*host);
}

std::string TestPc::screen_text() const {
  std::string text;
  // Rows count from 1, so the last one is rows() itself.
  for (int r = 1; r <= pc_->screen().rows(); ++r) {
    text += pc_->screen().row_text(r);
    text += '\n';
  }
  return text;
}

// Each row is searched alone, so text that runs on from one row to the next is not found.
bool TestPc::screen_contains(std::string_view text) const {
  for (int r = 1; r <= pc_->screen().rows(); ++r) {
    if (pc_->screen().row_text(r).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tw::testing
