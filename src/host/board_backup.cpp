/*
 * Writes a board's tar archive under a ".partial" name and renames it only once tar has succeeded,
 * so a failed run of tar does not touch an earlier archive at the target. backup_board checks the
 * directory, builds tar's arguments, holds the board's writes while tar runs, then renames. It
 * returns 2 when there is no board, 1 for a failure it reports after that, and 0 when the archive
 * is in place.
 */
#include "host/board_backup.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "host/board_snapshot.h"
#include "platform/console/attachable_console.h"

namespace tw::host {
namespace fs = std::filesystem;

namespace {

// tar, by execvp with its arguments: the exit status, or -1 when it could not run.
int run_tar(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // execvp takes pointers to writable characters, hence the copy. It must stay unchanged once argv
  // points into it.
  std::vector<std::string> strings = args;
  for (std::string& s : strings)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execvp("tar", argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A tar ended by a signal has no exit status and gives -1, which the caller treats like any
  // other failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int backup_board(const fs::path& board, const fs::path& archive, std::ostream& out,
                 std::ostream& errors) {
  std::error_code ec;
  if (!fs::is_directory(board / "TWBBS", ec)) {
    errors << "tarnwick: " << board.string() << " holds no board (no TWBBS directory)\n";
    return 2;
  }
  const fs::path target = fs::absolute(archive, ec);
  const fs::path partial = target.string() + ".partial";
  std::vector<std::string> args = {"tar",
                                   "--create",
                                   "--file",
                                   partial.string(),
                                   "--directory",
                                   fs::absolute(board).string(),
                                   "--exclude=./" + std::string(platform::kConsoleSocketFile)};
  // An archive written inside the board is no part of it.
  const fs::path relative = fs::relative(partial, fs::absolute(board), ec);
  // A relative path that does not begin with ".." lies inside the board: for /b and /b/a.tar the
  // pattern is "./a.tar.partial", in the form tar gives names when it archives ".".
  if (!ec && !relative.empty() && *relative.begin() != "..") {
    args.push_back("--exclude=./" + relative.string());
  }
  args.push_back(".");
  int status = 0;
  {
    std::string error;
    // The hold lasts to the end of this block, so it covers the whole run of tar. A board that is
    // not running needs none, and the copy then goes ahead without it.
    const WriteHold hold(board, error);
    if (!error.empty()) {
      errors << "tarnwick: " << error << "\n";
      return 1;
    }
    if (!hold.held() && board_is_running(board)) {
      errors << "tarnwick: the board in " << board.string()
             << " runs with its console in a terminal, which cannot hold its writes for a copy: "
                "run it headless (as the service does), or stop it first\n";
      return 1;
    }
    // The archive holds the SSH host key and the callers' passwords: the board's user's alone.
    const mode_t old_mask = ::umask(077);
    status = run_tar(args);
    ::umask(old_mask);
  }
  if (status != 0) {
    fs::remove(partial, ec);
    errors << "tarnwick: tar could not write " << target.string() << "\n";
    return 1;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    errors << "tarnwick: cannot put the archive at " << target.string() << ": " << ec.message()
           << "\n";
    return 1;
  }
  out << "The board in " << board.string() << " is in " << target.string()
      << ". To restore it: mkdir -m 700 DIR && tar -xpf " << target.string()
      << " -C DIR && tarnwick check DIR\n";
  return 0;
}

}  // namespace tw::host
