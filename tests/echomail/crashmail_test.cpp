// An independent reader and writer of packets checks ours: Debian's crashmail, set up as the
// board's uplink 21:1/200, tosses the packet the board's scan wrote for it and must store every
// message in its area and find nothing bad; and a packet written by crashmail's own writer
// (crashwrite) is tossed into the board's sub with its author, title and text.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "echo_board.h"
#include "store/messages/message_text.h"
#include "support/real_deadline.h"

namespace tw::echomail::testing {
namespace {

struct Finished {
  int status = -1;  // the exit status, or -1 when it did not finish in time
  std::string output;
};

// A program run with `argv` in `dir`, its output kept, bounded by real time.
Finished run_program(const std::vector<std::string>& argv, const fs::path& dir) {
  const fs::path out = dir / "output.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  Finished run;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd p{pidfd, POLLIN, 0};
  const int limit = static_cast<int>(tw::testing::kRealWaitLimit.count());
  if (pidfd < 0 || ::poll(&p, 1, limit) != 1) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (pidfd >= 0) ::close(pidfd);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.output = file_bytes(out);
  return run;
}

class Crashmail : public EchoBoard {
 protected:
  Crashmail() {
    home_ = root_ / "crashmail";
    for (const char* dir : {"inbound", "outbound", "tmp", "msg/chat", "msg/bad", "msg/netmail"})
      fs::create_directories(home_ / dir);
    const std::string h = home_.string();
    std::ofstream(home_ / "crashmail.prefs")
        << "SYSOP \"Far Sysop\"\n"
        << "LOGFILE \"" << h << "/crashmail.log\"\n"
        << "LOGLEVEL 6\n"
        << "DUPEFILE \"" << h << "/dupes\" 200\n"
        << "DUPEMODE BAD\n"
        << "LOOPMODE LOG+BAD\n"
        << "DEFAULTZONE 21\n"
        << "INBOUND \"" << h << "/inbound\"\n"
        << "OUTBOUND \"" << h << "/outbound\"\n"
        << "TEMPDIR \"" << h << "/tmp\"\n"
        << "CREATEPKTDIR \"" << h << "/tmp\"\n"
        << "PACKETDIR \"" << h << "/outbound\"\n"
        << "STATSFILE \"" << h << "/stats\"\n"
        << "CHECKSEENBY\n"
        << "AKA 21:1/200\n"
        << "NODE 21:1/100 \"\" \"SECRET\"\n"
        << "NETMAIL \"NETMAIL\" 21:1/200 MSG \"" << h << "/msg/netmail\"\n"
        << "AREA \"BAD\" 21:1/200 MSG \"" << h << "/msg/bad\"\n"
        << "AREA \"TW.CHAT\" 21:1/200 MSG \"" << h << "/msg/chat\"\n"
        << "EXPORT 21:1/100\n";
  }

  // The *.msg files of one of crashmail's areas.
  std::vector<std::string> stored(const char* area) {
    std::vector<std::string> out;
    for (const fs::path& p : files_in(home_ / "msg" / area))
      if (p.extension() == ".msg") out.push_back(file_bytes(p));
    return out;
  }

  fs::path home_;
};

TEST_F(Crashmail, CrashmailTossesOurPacketsAndWeTossItsOwn) {
  (void)round();  // the sub joins the network
  for (const char* title : {"From the board", "Second one", "Quiet one"}) {
    store::SubTable table(store());
    store::OpenSub sub(store(), table, 1);
    store::NewMessage m;
    m.title = title;
    m.anonymous = title[0] == 'Q';
    m.line_count = 2;
    m.text = store::message_text(
        store::message_head(store::author_line("JOHN SMITH", 2), "Jan 04, 2027 09:00 AM"),
        {"A line in \x03"
         "5colour.",
         "And \x82 one in code page 437."});
    ASSERT_TRUE(sub.post(m, {"JOHN SMITH", 2}).has_value());
  }
  ASSERT_EQ(round().exported, 6);  // to both uplinks
  // What the board queued for 21:1/200, where crashmail's binkd would put it.
  const std::string flow = file_bytes(settings.outbound() / "000100c8.flo");
  ASSERT_FALSE(flow.empty());
  const fs::path packet = flow.substr(1, flow.find('\n') - 1);
  fs::copy_file(packet, home_ / "inbound" / packet.filename());

  const std::string prefs = (home_ / "crashmail.prefs").string();
  const Finished toss_run = run_program({"crashmail", "SETTINGS", prefs, "TOSS"}, home_);
  const std::string log = file_bytes(home_ / "crashmail.log");
  ASSERT_EQ(toss_run.status, 0) << toss_run.output << log;
  const std::vector<std::string> chat = stored("chat");
  EXPECT_EQ(chat.size(), 3u) << toss_run.output << log;
  EXPECT_TRUE(stored("bad").empty()) << toss_run.output << log;
  EXPECT_TRUE(stored("netmail").empty()) << toss_run.output << log;
  EXPECT_TRUE(files_in(home_ / "inbound").empty()) << toss_run.output << log;
  // Its own account of the toss: all imported, nothing bad, no duplicate, no error.
  EXPECT_NE(log.find("Imported messages:      3"), std::string::npos) << log;
  EXPECT_NE(log.find("Bad messages:      0   Duplicate messages:      0"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  // A message as crashmail stored it: our names and texts, in its own message format.
  ASSERT_FALSE(chat.empty());
  const std::string& first = chat.front();
  EXPECT_NE(first.find("John Smith"), std::string::npos);
  EXPECT_NE(first.find("From the board"), std::string::npos);
  EXPECT_NE(first.find("A line in colour."), std::string::npos);
  EXPECT_NE(first.find("MSGID: 21:1/100 "), std::string::npos);

  // crashwrite's packet, from 21:1/200 to the board.
  std::ofstream(home_ / "text.txt") << "Written by another program.\nA second line.\n";
  const Finished write_run = run_program({"crashwrite",
                                          "DIR",
                                          (home_ / "tmp").string(),
                                          "FROMNAME",
                                          "Carl Write",
                                          "FROMADDR",
                                          "21:1/200",
                                          "TONAME",
                                          "All",
                                          "TOADDR",
                                          "21:1/100",
                                          "SUBJECT",
                                          "Written elsewhere",
                                          "AREA",
                                          "TW.CHAT",
                                          "ORIGIN",
                                          "Far board",
                                          "TEXT",
                                          (home_ / "text.txt").string(),
                                          "PASSWORD",
                                          "SECRET"},
                                         home_);
  ASSERT_EQ(write_run.status, 0) << write_run.output;
  std::vector<fs::path> written;
  for (const fs::path& p : files_in(home_ / "tmp"))
    if (p.extension() == ".pkt") written.push_back(p);
  ASSERT_EQ(written.size(), 1u) << write_run.output;
  fs::copy_file(written[0], settings.inbound() / written[0].filename());
  const store::ExchangeReport report = toss();
  EXPECT_EQ(report.tossed, 1);
  EXPECT_EQ(report.bad_packets, 0) << (report.log.empty() ? "" : report.log[0]);
  const std::vector<store::MessageHeader> h = headers(1);
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h.back().title.trimmed(), "Written elsewhere");
  EXPECT_EQ(h.back().author.trimmed(), "Carl Write");
  const store::MessageParts parts = store::parse_block(text_of(1, 4));
  EXPECT_EQ(parts.author, "Carl Write  (21:1/200)");
  const std::vector<std::string> body(parts.body.begin(), parts.body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "Written by another program."), body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "A second line."), body.end());
}

}  // namespace
}  // namespace tw::echomail::testing
