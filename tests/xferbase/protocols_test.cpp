/*
 * Drives the protocol menus, the archive viewer and the transfer log parser on a simulated PC,
 * with a scripted launcher answering for the programs they start. A transfer test types menu keys,
 * calls a choose function, and lets the batch file's text decide which program the launcher sees
 * and with what arguments. The launcher's handler records that child and returns an exit code,
 * from which the board makes the outcome the test checks. Most transfer tests call go_remote
 * first, because a local call runs no helper. The log tests need no board and pass text straight
 * to the parser.
 */
#include "xferbase/protocols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/board_content.h"
#include "terminal/input_keys.h"
#include "terminal/terminal_fixture.h"
#include "xferbase/transfer_log.h"

namespace tw::xferbase {
namespace {

class ProtocolsTest : public terminal::TerminalTest {
 protected:
  // The handler captures this and reads exit_code when the helper runs, so a test can change the
  // result between two transfers without registering it again.
  ProtocolsTest() {
    board.files[store::FileNameTable::kBatch] = "C:\\TWBBS\\BATCH\\";
    board.files[store::FileNameTable::kTempMessage] = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";
    // The protocol batch files a new board gets.
    for (const host::BoardFile& file : host::board_content()) {
      const std::string path(file.path);
      // Matches only at position 0, so content from other directories is passed over; substr(6)
      // then cuts the six characters of "BATCH/" and leaves the bare file name.
      if (path.rfind("BATCH/", 0) == 0) {
        test_pc.write_file("C:\\TWBBS\\BATCH\\" + path.substr(6), file.bytes);
      }
    }
    test_pc.write_file("C:\\TWBBS\\XFER.EXE", "stand-in");
    test_pc.launcher()->on("XFER", [this](const platform::ChildSpec& child) {
      runs.push_back(child);
      return platform::ChildResult{exit_code, true};
    });
  }
  // The helper's arguments after its name, for run i.
  std::vector<std::string> helper_args(size_t i) {
    // An empty list for a run that never happened lets the comparison or at() fail in the test
    // instead of reading past the end of runs.
    if (i >= runs.size()) return {};
    return std::vector<std::string>(runs[i].argv.begin() + 1, runs[i].argv.end());
  }

  // One entry per start of the helper, in order, as long as a test keeps the fixture's XFER
  // handler; tests that register their own leave this empty.
  std::vector<platform::ChildSpec> runs;
  uint16_t exit_code = 0;
};

TEST_F(ProtocolsTest, TheBatchFileGetsPortSpeedsAndFileAsItsArguments) {
  go_remote(1200);
  // The arguments are port, caller's speed, port speed and file. With the rate locked the third is
  // port_rate, 2400; unlocked, the caller's 1200 is repeated although port_rate still holds 2400.
  board.config.com_port = 2;
  board.call.rate_locked = true;
  board.call.port_rate = 2400;
  EXPECT_EQ(protocol_command_line(board, "ZMODEMD.BAT", "C:\\FILES\\GAME.ZIP"),
            "C:\\TWBBS\\BATCH\\ZMODEMD.BAT 2 1200 2400 C:\\FILES\\GAME.ZIP");
  board.call.rate_locked = false;
  // A path with a space must arrive as one argument, hence the quotes; the paths without one go in
  // bare.
  EXPECT_EQ(protocol_command_line(board, "ZMODEMD.BAT", "C:\\MY FILES\\A.ZIP"),
            "C:\\TWBBS\\BATCH\\ZMODEMD.BAT 2 1200 1200 \"C:\\MY FILES\\A.ZIP\"");
  // The line is run by the command interpreter, where redirection, a pipe, a quote or a line break
  // would change the command itself. Such a path, or an empty one, yields no command line at all.
  for (const char* bad : {"C:\\A.ZIP > C:\\X", "C:\\\"A.ZIP", "C:\\A|B", "C:\\A\rB", ""})
    EXPECT_EQ(protocol_command_line(board, "ZMODEMD.BAT", bad), std::nullopt) << bad;

  test_pc.write_file("C:\\TWBBS\\FILES\\GAME.ZIP", "zip");
  type("Z");
  const TransferOutcome sent = choose_download_protocol(board, "C:\\TWBBS\\FILES\\GAME.ZIP");
  EXPECT_EQ(sent.direction, TransferDirection::kSent);
  EXPECT_EQ(sent.path, "C:\\TWBBS\\FILES\\GAME.ZIP");
  EXPECT_EQ(sent.end, TransferEnd::kCompleted);
  ASSERT_EQ(runs.size(), 1u);
  // The interpreter hands the helper the host path of the file.
  EXPECT_EQ(helper_args(0),
            (std::vector<std::string>{"send", "zmodem", host("TWBBS/FILES/GAME.ZIP")}));
  EXPECT_EQ(runs[0].terminal, platform::ChildTerminal::kLine);
  // Stays set for the rest of the test, so both the C download and the Z upload below end as
  // failed, while direction and path are still filled in.
  exit_code = 1;
  type("C");
  EXPECT_EQ(choose_download_protocol(board, "C:\\TWBBS\\FILES\\GAME.ZIP").end,
            TransferEnd::kFailed);
  EXPECT_EQ(helper_args(1)[1], "xmodem");
  type("Z");
  const TransferOutcome received = choose_upload_protocol(board, "C:\\TWBBS\\FILES\\NEW.ZIP");
  EXPECT_EQ(received.direction, TransferDirection::kReceived);
  EXPECT_EQ(received.path, "C:\\TWBBS\\FILES\\NEW.ZIP");
  EXPECT_EQ(received.end, TransferEnd::kFailed);
}

TEST_F(ProtocolsTest, EachKeyRunsItsBatchFile) {
  go_remote();
  struct Case {
    const char* keys;
    bool upload;
    std::vector<std::string> args;  // the first two arguments the helper gets
    const char* echo;
  };
  // X and C give the helper the same words on a download and differ only in the echo, but an
  // upload by C asks for xmodem-crc. In "K?Z" the K runs nothing, the question mark shows the
  // help, and the menu goes on waiting until Z.
  const std::vector<Case> cases = {
      {"X", false, {"send", "xmodem"}, "X - Xmodem"},
      {"C", false, {"send", "xmodem"}, "C - Xmodem"},
      {"Y", false, {"send", "ymodem"}, "Ymodem"},
      {"X", true, {"receive", "xmodem"}, "Xmodem"},
      {"C", true, {"receive", "xmodem-crc"}, "CRC Xmodem"},
      {"Y", true, {"receive", "ymodem"}, "Ymodem"},
      {"Z", true, {"receive", "zmodem"}, "Zmodem"},
      {"K?Z", true, {"receive", "zmodem"}, "?/Help"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that run 0 is this case's own and a size of 1 proves its keys
    // started exactly one helper.
    runs.clear();
    type(c.keys);
    if (c.upload) {
      EXPECT_TRUE(choose_upload_protocol(board, "C:\\TWBBS\\FILES\\NEW.ZIP").completed()) << c.keys;
    } else {
      EXPECT_TRUE(choose_download_protocol(board, "C:\\TWBBS\\FILES\\NEW.ZIP").completed());
    }
    ASSERT_EQ(runs.size(), 1u) << c.keys;
    EXPECT_EQ(helper_args(0).at(0), c.args[0]) << c.keys;
    EXPECT_EQ(helper_args(0).at(1), c.args[1]) << c.keys;
    EXPECT_NE(received().find(c.echo), std::string::npos) << c.keys;
  }
}

TEST_F(ProtocolsTest, ABatchDownloadTakesOnlyYAndZ) {
  go_remote();
  // X, C and 1 are passed over without ending the menu; Y is the first key a batch accepts. The
  // "@" takes the place of a path, and the helper gets the list file and the log file instead.
  type("XC1Y");
  const TransferOutcome batch = choose_download_protocol(board, "@");
  EXPECT_EQ(batch.path, "@");
  EXPECT_TRUE(batch.completed());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(helper_args(0), (std::vector<std::string>{"batch", "ymodem", host("TWBBS/FILES.LST"),
                                                      host("TWBBS/DSZ.LOG")}));
  const std::string shown = received();
  EXPECT_EQ(shown.find("Xmodem checksum"), std::string::npos);
  EXPECT_NE(shown.find("(Y) Ymodem                (Z) Zmodem"), std::string::npos);
  type("Q");
  EXPECT_EQ(choose_download_protocol(board, "@").end, TransferEnd::kNotRun);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(ProtocolsTest, ExtraProtocolsAreOfferedByNumber) {
  go_remote();
  // The third field is the batch file for downloads: only KERMITD.BAT is written to disk, and the
  // download below runs it.
  board.config.protocols = {{"Kermit", "KERMITU.BAT", "KERMITD.BAT"}};
  test_pc.write_file("C:\\TWBBS\\BATCH\\KERMITD.BAT", "@echo off\r\nKERMIT %4\r\n");
  std::vector<std::string> kermit;
  test_pc.launcher()->on("KERMIT", [&](const platform::ChildSpec& child) {
    kermit = child.argv;
    return platform::ChildResult{0, true};
  });
  // With one extra protocol configured, 2 matches nothing and is passed over, then 1 picks Kermit.
  // Its argv has two entries, the program and %4, the file that follows port and two speeds.
  type("21");
  EXPECT_TRUE(choose_download_protocol(board, "C:\\TWBBS\\A.TXT").completed());
  ASSERT_EQ(kermit.size(), 2u);
  EXPECT_NE(received().find("(1) Kermit"), std::string::npos);
}

TEST_F(ProtocolsTest, ALocalCallOrAQuitRunsNothing) {
  type("Z");
  EXPECT_FALSE(choose_download_protocol(board, "C:\\TWBBS\\A.TXT").ran());
  type("Z");
  EXPECT_FALSE(choose_upload_protocol(board, "C:\\TWBBS\\A.TXT").ran());
  go_remote();
  type("Q");
  EXPECT_FALSE(choose_upload_protocol(board, "C:\\TWBBS\\A.TXT").ran());
  EXPECT_TRUE(runs.empty());
}

TEST_F(ProtocolsTest, AnUploadTellsTheHelperItsSizeLimitForThatTransferOnly) {
  go_remote();
  std::vector<std::string> limits;
  test_pc.launcher()->on("XFER", [&](const platform::ChildSpec& child) {
    // Stands for a variable absent from the child's environment. The second upload must report it,
    // which shows that the first one's 5000 was not left behind.
    std::string limit = "none";
    for (const auto& [name, value] : child.environment)
      if (name == "TWBBS_UPLOAD_LIMIT") limit = value;
    limits.push_back(limit);
    return platform::ChildResult{0, true};
  });
  type("Z");
  (void)choose_upload_protocol(board, "C:\\TWBBS\\A.TXT", 5000);
  type("Z");
  (void)choose_upload_protocol(board, "C:\\TWBBS\\A.TXT");
  EXPECT_EQ(limits, (std::vector<std::string>{"5000", "none"}));
}

// The line a transfer borrows: what limit the transfer put on it.
class RecordingLender final : public platform::LineLender {
 public:
  int lend() override { return -1; }
  void child_started(int) override {}
  void take_back() override {}
  // Keeps just the latest value, so a limit set for a transfer and then lifted reads as empty
  // again.
  void set_idle_limit(std::optional<int64_t> limit_ms) override { limit = limit_ms; }
  std::optional<int64_t> limit;
};

// A transfer runs under the inactivity rule of a prompt: the line it borrows hangs up a protocol
// that moves nothing for 180 seconds, and the limit goes with the transfer.
TEST_F(ProtocolsTest, ATransferIsHeldToTheInactivityLimitWhileItRuns) {
  go_remote();
  RecordingLender lender;
  pc->set_line_lender(&lender);
  std::optional<int64_t> during;
  test_pc.launcher()->on("XFER", [&](const platform::ChildSpec&) {
    // Copied while the helper runs, since by the time the choose function returns the limit has
    // been lifted and the lender alone could not show it was ever set.
    during = lender.limit;
    return platform::ChildResult{0, true};
  });
  type("Z");
  (void)choose_download_protocol(board, "C:\\TWBBS\\A.TXT");
  EXPECT_EQ(during, 180'000);
  EXPECT_EQ(lender.limit, std::nullopt);
  // The lender is a local of this test while pc belongs to the fixture and outlives it, so the
  // pointer has to be taken back before the lender goes.
  pc->set_line_lender(nullptr);
}

// What the caller's program still sends after the board's has ended is dropped until the line
// has been quiet for a second, for at most thirty seconds; the caller's next key is a key again.
TEST_F(ProtocolsTest, WhatTheCallersProgramStillSendsIsDrainedBeforeTheNextKey) {
  go_remote();
  port.PortSetSpeed(2400);
  line.set_paced(true);  // 240 bytes a second
  // At 240 bytes a second, 1200 bytes take 5 seconds, so that drain ends after roughly 5 seconds
  // plus the quiet period. 24000 bytes would take 100 seconds, so that drain stops at its limit
  // with bytes still queued.
  struct Case {
    size_t junk;     // bytes the caller's program sends after the transfer
    int64_t min_ms;  // how long the drain must at least have taken
    int64_t max_ms;
    bool junk_left;  // whether some is still to come when the drain gives up
  };
  // The drain that gives up comes last: what it left would reach the next case's prompt.
  for (const Case c : {Case{1200, 4000 + kDrainQuietMs, 5000 + kDrainQuietMs + 500, false},
                       Case{24000, kDrainLimitMs, kDrainLimitMs + 100, true}}) {
    // Registered anew on each pass because the handler refers to c, which lives only for one turn
    // of the loop.
    test_pc.launcher()->on("XFER", [&](const platform::ChildSpec&) {
      line.queue(std::string(c.junk, 'O'));
      return platform::ChildResult{1, true};
    });
    type("Z");
    const int64_t start = clock().monotonic_ms();
    (void)choose_upload_protocol(board, "C:\\TWBBS\\A.TXT");
    const int64_t took = clock().monotonic_ms() - start;
    EXPECT_GE(took, c.min_ms) << c.junk;
    EXPECT_LE(took, c.max_ms) << c.junk;
    EXPECT_EQ(line.queued() > 0, c.junk_left) << c.junk;
    // Holds even when the drain gives up: what had already arrived is discarded, and only bytes
    // still waiting on the line remain.
    EXPECT_EQ(port.PortRxCount(), 0) << c.junk;
    // Q must be the first key read, with no O ahead of it. After the drain that gave up, leftover
    // junk would arrive first, so the check is skipped there.
    if (!c.junk_left) {
      line.queue("Q");
      EXPECT_EQ(terminal::get_key(board, terminal::KeyMode::kHot), "Q");
    }
  }
}

TEST_F(ProtocolsTest, ArchivesAreListedByTheFirstViewerWhoseExtensionMatches) {
  board.config.archivers = {};
  view_archive(board, "C:\\FILES\\GAME.ZIP");
  EXPECT_TRUE(on_screen("Archive viewing not available!"));

  // The .ARC entry comes first and must be passed over. The matching command is split into program
  // and option, and the archive's host path is added as the last argument; the lower-case game.zip
  // below still matches .ZIP.
  board.config.archivers = {{".ARC", "ARCVIEW"}, {".ZIP", "ZIPVIEW -l"}};
  std::vector<std::string> argv;
  test_pc.launcher()->on("ZIPVIEW", [&](const platform::ChildSpec& child) {
    argv = child.argv;
    // The viewer's output goes to a file named by the child spec; the board shows its text on the
    // screen, and the temporary message file is gone when view_archive returns.
    std::FILE* out = std::fopen(child.stdout_file->c_str(), "wb");
    std::fputs("  Length  Name\r\n     123  readme.txt\r\n", out);
    std::fclose(out);
    return platform::ChildResult{0, true};
  });
  test_pc.write_file("C:\\FILES\\GAME.ZIP", "PK");
  screen().cls();
  view_archive(board, "C:\\FILES\\game.zip");
  EXPECT_EQ(argv, (std::vector<std::string>{"ZIPVIEW", "-l", host("FILES/GAME.ZIP")}));
  EXPECT_TRUE(on_screen("123  readme.txt"));
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\BATCH\\TEMPMSG.TXT"));
  EXPECT_TRUE(board.activity.contains("Viewed an arc.."));

  screen().cls();
  view_archive(board, "C:\\FILES\\GAME.TXT");
  EXPECT_TRUE(on_screen("I do not recognize that archive format!"));
}

TEST(TransferLog, LinesSettleEntriesInOrder) {
  // Each line settles the next entry: the first is sent at 230, "e bad" marks the second unsent,
  // and the third is sent with its speed cut to 9999. The fourth line is ignored because only
  // three entries were asked for.
  const TransferLog log = read_transfer_log(
      "Z  45000 bytes  230 cps a\r\ne bad\r\nZ x   99999 cps c\r\nZ extra\r\n", 3);
  ASSERT_EQ(log.files.size(), 3u);
  EXPECT_FALSE(log.unusable);
  EXPECT_TRUE(log.files[0].sent);
  EXPECT_EQ(log.files[0].cps, 230);
  EXPECT_FALSE(log.files[1].sent);
  EXPECT_EQ(log.files[2].cps, 9999);  // above 32767

  EXPECT_TRUE(read_transfer_log("", 3).files.empty());
  EXPECT_FALSE(read_transfer_log("L lost\n", 1).files[0].sent);
  // A line of 151 characters makes the log unusable, yet the entry settled before it is kept; 150
  // is the longest line accepted, as the last check shows.
  const TransferLog overlong = read_transfer_log("Z ok\r\n" + std::string(151, 'Z') + "\r\n", 3);
  EXPECT_TRUE(overlong.unusable);
  EXPECT_EQ(overlong.files.size(), 1u);
  EXPECT_FALSE(read_transfer_log(std::string(150, 'Z'), 1).unusable);
}

TEST(TransferLog, ThroughputIsTheFiveCharactersBeforeCps) {
  struct Case {
    const char* line;
    int16_t cps;
  };
  // The field is cut by position, so 123456 loses its first digit and gives 23456. Reading stops
  // at the first non-digit, which makes "1x3" 1, and a negative or missing figure gives 0.
  for (const Case& c : {Case{"Z   230 cps", 230}, Case{"Z 12345 cps", 12345}, Case{"Z cps", 0},
                        Case{"Z no figure", 0}, Case{"Z  1x3 cps", 1}, Case{"Z -5 cps", 0},
                        Case{"Z 123456 cps", 23456}, Case{" cps", 0}})
    EXPECT_EQ(throughput(c.line), c.cps) << c.line;
}

}  // namespace
}  // namespace tw::xferbase
