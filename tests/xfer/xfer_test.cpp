// The transfer helper against the real sz and rz: each test connects it to its peer program
// through a socket pair, as the caller's line would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_pc.h"
#include "xfer/landing.h"
#include "xfer/send_report.h"

namespace tw::xfer {
namespace {

namespace fs = std::filesystem;
using testing::read_host_file;
using testing::write_host_file;

// The generator is seeded with the length, so a given size yields the same bytes in each run and a
// failure can be repeated; two files of equal length would be identical.
std::string random_bytes(size_t n) {
  std::mt19937 gen(static_cast<unsigned>(n));
  std::string out(n, '\0');
  for (char& c : out)
    c = static_cast<char>(gen());
  return out;
}

struct PairEnd {
  int helper = -1;
  int peer = -1;
};

class XferTest : public ::testing::Test {
 protected:
  // Runs the helper with args and the peer program, each on one end of a socket pair; returns
  // both exit statuses.
  PairEnd run(const std::vector<std::string>& helper_args, const std::vector<std::string>& peer,
              const fs::path& peer_directory, const std::vector<std::string>& env = {}) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::vector<std::string> helper{TW_XFER_PROGRAM};
    helper.insert(helper.end(), helper_args.begin(), helper_args.end());
    // Makes the test's temporary directory the root of drive C for the helper, so C:\FILES\ONE.TXT
    // in a list is FILES/ONE.TXT there. Entries from env follow and win when they repeat a name,
    // since putenv replaces.
    std::vector<std::string> helper_env = {"TWBBS_DRIVES=C=" + dir.path().string()};
    helper_env.insert(helper_env.end(), env.begin(), env.end());
    const pid_t h = start(helper, pair[0], dir.path(), helper_env);
    const pid_t p = start(peer, pair[1], peer_directory, {});
    ::close(pair[0]);
    ::close(pair[1]);
    // The helper is reaped first because its status decides whether the peer must be stopped. The
    // peer stays unreaped until the return, so its pid cannot pass to another process and the
    // signal is harmless if it has already exited.
    const int helper_status = wait_for(h);
    // A helper that gave up leaves its peer waiting for a partner that never comes.
    if (helper_status != 0) ::kill(p, SIGTERM);
    return {helper_status, wait_for(p)};
  }

  // Forks a child that has fd as both its input and its output, and returns its pid at once. The
  // caller still owns its own copy of fd and must reap the child with wait_for.
  static pid_t start(const std::vector<std::string>& args, int fd, const fs::path& cwd,
                     const std::vector<std::string>& extra_env) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      // A failed chdir exits with 126 and a failed exec with 127, as a shell does, so neither can
      // pass for the 0, 1 or 2 the tests expect of the helper.
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      for (const std::string& kv : extra_env)
        ::putenv(const_cast<char*>(kv.c_str()));
      std::vector<char*> argv;
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  static int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number: a peer ended by SIGTERM (15) reads as 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  testing::TempDir dir;
  // Declared after dir because members are initialised in this order and both paths are built from
  // it.
  fs::path caller = dir.path() / "caller";
  fs::path files = dir.path() / "FILES";
  XferTest() {
    fs::create_directories(caller);
    fs::create_directories(files);
  }
};

TEST_F(XferTest, SendsAFileTheCallerReceivesWhole) {
  const std::string bytes = random_bytes(70000);
  write_host_file(files / "GAME.ZIP", bytes);
  const PairEnd end = run({"send", "zmodem", (files / "GAME.ZIP").string()}, {"rz", "-b"}, caller);
  EXPECT_EQ(end.helper, 0);
  EXPECT_EQ(read_host_file(caller / "GAME.ZIP"), bytes);
  // A file that is not there fails before anything runs.
  EXPECT_EQ(run({"send", "zmodem", (files / "NONE.ZIP").string()}, {"true"}, caller).helper, 1);
  // A protocol the helper does not take gives 2, apart from the 1 of a file that cannot be sent.
  EXPECT_EQ(run({"send", "kermit", (files / "GAME.ZIP").string()}, {"true"}, caller).helper, 2);
}

TEST_F(XferTest, ABatchLogsEachListedFileInItsOrder) {
  write_host_file(files / "ONE.TXT", random_bytes(3000));
  write_host_file(files / "TWO.TXT", random_bytes(4000));
  write_host_file(files / "THREE.TXT", random_bytes(5000));
  write_host_file(caller / "TWO.TXT", "the caller has this one: rz skips it");
  // Names padded to 12 characters, as FILES.LST has them; one file is not on disk.
  write_host_file(
      dir.path() / "FILES.LST",
      "C:\\FILES\\ONE.TXT     \r\nC:\\FILES\\TWO.TXT     \r\nC:\\FILES\\GONE.TXT    \r\n"
      "C:\\FILES\\THREE.TXT   \r\n");
  const PairEnd end = run(
      {"batch", "zmodem", (dir.path() / "FILES.LST").string(), (dir.path() / "DSZ.LOG").string()},
      {"rz", "-b"}, caller);
  EXPECT_EQ(end.helper, 1);
  std::istringstream log(read_host_file(dir.path() / "DSZ.LOG"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 2), "Z ");
  EXPECT_NE(lines[0].find("3000 bytes"), std::string::npos);
  // getline drops only the \n, so finding \r straight after the name also shows that the padding
  // spaces were removed.
  EXPECT_NE(lines[0].find(" cps C:\\FILES\\ONE.TXT\r"), std::string::npos);
  // rz skipped TWO.TXT and GONE.TXT does not exist; both still get a line, so the log matches the
  // list entry by entry.
  EXPECT_EQ(lines[1][0], 'E');
  EXPECT_EQ(lines[2][0], 'E');
  EXPECT_EQ(lines[3][0], 'Z');
  EXPECT_EQ(read_host_file(caller / "THREE.TXT"), read_host_file(files / "THREE.TXT"));
}

TEST_F(XferTest, AnUploadLandsAtTheTargetOnlyWhenItIsWholeAndNew) {
  const std::string bytes = random_bytes(50000);
  write_host_file(caller / "whatever.bin", bytes);
  const fs::path target = files / "NEW.ZIP";
  // The sender calls the file whatever.bin, yet it lands as NEW.ZIP: the target argument names it,
  // not the peer.
  EXPECT_EQ(
      run({"receive", "zmodem", target.string()}, {"sz", "-b", "whatever.bin"}, caller).helper, 0);
  EXPECT_EQ(read_host_file(target), bytes);
  // Never over an existing file.
  write_host_file(caller / "other.bin", "other");
  EXPECT_EQ(run({"receive", "zmodem", target.string()}, {"sz", "-b", "other.bin"}, caller).helper,
            1);
  EXPECT_EQ(read_host_file(target), bytes);
  // Too large for the limit, or two files at once: nothing lands.
  const fs::path second = files / "SECOND.ZIP";
  EXPECT_EQ(run({"receive", "zmodem", second.string()}, {"sz", "-b", "whatever.bin"}, caller,
                {"TWBBS_UPLOAD_LIMIT=49999"})
                .helper,
            1);
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(
      run({"receive", "zmodem", second.string()}, {"sz", "-b", "whatever.bin", "other.bin"}, caller)
          .helper,
      1);
  EXPECT_FALSE(fs::exists(second));
  // XMODEM names no file: it lands under the board's name all the same.
  EXPECT_EQ(run({"receive", "xmodem-crc", second.string()}, {"sz", "--xmodem", "other.bin"}, caller)
                .helper,
            0);
  // XMODEM sends fixed blocks and pads the last one, so the landed file is longer than the five
  // bytes sent and only its start can be compared.
  EXPECT_EQ(read_host_file(second).substr(0, 5), "other");
  // No landing directory is left behind.
  for (const auto& entry : fs::directory_iterator(files))
    EXPECT_EQ(entry.path().filename().string().rfind(".xfer", 0), std::string::npos);
}

TEST(SendReport, ReadsWhatSzSaysOfEachFile) {
  SendReport report;
  report.feed("Sending: a.bin\r\nBytes Sent:   1024/  30000   BPS:1592498  ETA 00:00  \r");
  // The figure is cut between two feeds: 16059 and 874 must join to 16059874, so an unfinished
  // line has to be kept until more arrives.
  report.feed("Bytes Sent:  30000   BPS:16059");
  report.feed("874                        \nSending: b.bin\nsz: skipped: b.bin\n");
  report.feed("Sending c.bin, 234 blocks: Give your local XMODEM receive command now.\n");
  report.feed("Bytes Sent:    512   BPS:900");
  // The last progress line has no line end, so the report learns only here that nothing more
  // follows it.
  report.finish();
  ASSERT_EQ(report.files().size(), 3u);
  EXPECT_TRUE(report.files()[0].complete);
  EXPECT_EQ(report.files()[0].bytes, 30000);
  EXPECT_EQ(report.files()[0].cps, 16059874);
  EXPECT_FALSE(report.files()[1].complete);
  EXPECT_TRUE(report.files()[2].complete);
  EXPECT_EQ(report.files()[2].cps, 900);

  SendReport end_of_batch;
  // An empty name ends the batch and starts no file, so the figures after the overlong line have
  // no file to belong to.
  end_of_batch.feed("Sending: \r\n" + std::string(5000, 'x') + "\nBytes Sent: 5 BPS: 5\n");
  EXPECT_TRUE(end_of_batch.files().empty());
}

TEST(Landing, OnlyOnePlainFileLands) {
  testing::TempDir dir;
  const fs::path target = dir.path() / "T.ZIP";
  {
    // The inner blocks matter: the destructor has to clear the landing directory away before the
    // next one is made and before the count at the end.
    LandingDirectory landing(target);
    ASSERT_TRUE(landing.ok());
    // Named after the helper, by which the board's start-up tells a dead helper's from a live one.
    EXPECT_TRUE(landing.directory().filename().string().starts_with(
        ".xfer-landing-" + std::to_string(::getpid()) + "-"))
        << landing.directory();
    // land answers with a text when it refuses. A link must not count as the received file, or the
    // target could lead to a file elsewhere on the host.
    fs::create_symlink("/etc/passwd", landing.directory() / "link");
    EXPECT_FALSE(landing.land(1000).empty());
  }
  {
    LandingDirectory landing(target);
    fs::create_directory(landing.directory() / "sub");
    EXPECT_FALSE(landing.land(1000).empty());
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace tw::xfer
