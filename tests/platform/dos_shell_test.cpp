// The sysop's DOS shell end to end: an interactive bash on a pseudo-terminal, where EXIT returns
// to the board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

// Reads the terminal until `text` shows up; false when the child stops talking for long.
bool read_until(int master, std::string& seen, std::string_view text) {
  while (seen.find(text) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 30'000) <= 0) return false;  // a watchdog, not a timing
    char buffer[512];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

TEST(DosShell, AnInteractiveShellOnTheConsoleReturnsOnExit) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  testing::TempDir home;
  fs::create_directories(home.path() / "TWBBS");
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The board's process, with the pseudo-terminal as its console.
    int code = 3;
    try {
      ::setenv("SHELL", "/bin/bash", 1);
      ::setenv("HOME", home.path().c_str(), 1);
      ::setenv("TERM", "dumb", 1);
      Pc::Devices devices;
      devices.clock = std::make_unique<SystemClock>();
      Pc pc(std::move(devices));
      pc.dos().map_drive('C', home.path());
      if (!pc.dos().change_directory("\\TWBBS")) ::_exit(4);
      pc.run_dos_shell();
      code = 0;
    } catch (...) {
      code = 5;
    }
    ::_exit(code);
  }
  // The terminal keeps what is typed until the shell reads it.
  std::string seen;
  const std::string command = "echo \"answer $((6*7))\"; pwd\r";
  ASSERT_EQ(::write(master, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  EXPECT_TRUE(read_until(master, seen, "answer 42")) << seen;
  EXPECT_TRUE(read_until(master, seen, (home.path() / "TWBBS").string())) << seen;
  ASSERT_EQ(::write(master, "EXIT\r", 5), 5);
  int status = 0;
  pollfd p{master, POLLIN, 0};
  // Drain what the shell still writes, then collect the board's process.
  while (::poll(&p, 1, 30'000) > 0) {
    char buffer[512];
    if (::read(master, buffer, sizeof buffer) <= 0) break;
  }
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DosShell, TheShellsStartUpFileGoesEvenWhenTheRunEndsInAnError) {
  const char* old_shell = std::getenv("SHELL");
  const std::string saved = old_shell ? old_shell : "";
  ::setenv("SHELL", "/bin/sh", 1);
  testing::TestPc pc;
  fs::path start_up_file;
  pc.launcher()->on("sh", [&](const ChildSpec& child_spec) -> ChildResult {
    for (const auto& [name, value] : child_spec.environment) {
      if (name == "ENV") start_up_file = value;
    }
    throw std::runtime_error("stopped while the shell runs");
  });
  EXPECT_THROW(pc.pc().run_dos_shell(), std::runtime_error);
  if (old_shell) {
    ::setenv("SHELL", saved.c_str(), 1);
  } else {
    ::unsetenv("SHELL");
  }
  ASSERT_FALSE(start_up_file.empty());
  EXPECT_FALSE(fs::exists(start_up_file.parent_path())) << start_up_file;
  fs::remove_all(start_up_file.parent_path());
}

}  // namespace
}  // namespace tw::platform
