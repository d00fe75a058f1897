// The start-up: the screen probe, the three roads, the response file and index checks, and the
// failures that stop the board before it waits for a call.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "board/activity_log.h"
#include "board/board.h"
#include "board/store_access.h"
#include "board/unload_record.h"
#include "lifecycle/start_up.h"
#include "store/files/file_records.h"
#include "store/kit/record_file.h"
#include "store/users/user_file.h"
#include "support/board_fixture.h"

namespace tw::testing {
namespace {

// These DOS paths lie on the simulated C: drive. The tests use them to damage or delete a file
// before the program runs and to look at it afterwards.
constexpr std::string_view kConfig = "C:\\TWBBS\\CONFIG.@SC";
constexpr std::string_view kCounters = "C:\\TWBBS\\BBSDATA.@SC";
constexpr std::string_view kResponse = "C:\\TWBBS\\DATA\\RESPONSE.@SC";
constexpr std::string_view kUnload = "C:\\TWBBS\\BATCH\\UNLOAD.@SC";

// Row r of the screen without its trailing blanks.
std::string trimmed_row(TestBoard& b, int r) {
  std::string text = b.test_pc().row(r);
  // A wholly blank row shrinks to "", which is what the tests compare a cleared row with. The
  // empty check comes first because back() on an empty string is undefined.
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// A centred text as the screen row shows it, trailing blanks aside.
std::string centred(std::string_view text) {
  // Half the length, rounded down, is taken from 39. The configuration message with its outer
  // blanks has 42 characters, so 39 - 21 = 18 blanks go before it. The text may have at most 79
  // characters: at 80 the count would be -1, which the cast turns into a huge size.
  std::string row = std::string(static_cast<size_t>(39 - static_cast<int>(text.size()) / 2), ' ') +
                    std::string(text);
  // There is no empty check here, so the text must hold at least one character that is not a
  // blank.
  while (row.back() == ' ')
    row.pop_back();
  return row;
}

TEST(ScreenProbe, TextRowsFollowTheScreenAndTheRowBelowStaysBlank) {
  struct Case {
    int rows;
    int16_t text_rows;
  };
  // One row is kept back at each screen height, so 25 rows leave 24 for text.
  for (const Case c : {Case{25, 24}, Case{43, 42}, Case{50, 49}}) {
    TestPc pc({.rows = c.rows});
    serial::PortDriver port(pc.pc());
    board::Board board(pc.pc(), port);
    // Text is put on the bottom row first. On a fresh screen the blank-row check below would pass
    // even if sizing cleared nothing.
    pc.screen().locate(c.rows, 1);
    pc.screen().print("leftover");
    lifecycle::size_screen(board);
    EXPECT_EQ(board.call.text_rows, c.text_rows) << c.rows << " rows";
    EXPECT_EQ(pc.screen().window_bottom(), c.text_rows);
    EXPECT_EQ(pc.row(c.text_rows + 1), std::string(80, ' ')) << c.rows << " rows";
    // A second run (the restart) finds the window already narrowed and sizes the same.
    lifecycle::size_screen(board);
    EXPECT_EQ(board.call.text_rows, c.text_rows);
  }
}

TEST(FirstUserRoad, AnEmptyUserFileAsksToProceedAndNoEndsTheProgram) {
  TestBoard b;
  // The counter says four users while the user file has none. The prompt still comes, so the file
  // decides the road and not the counter.
  b.edit_counters([](store::SystemCounters& c) { c.user_count = 4; });  // claims users
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Before your BBS can be put up, you MUST create a new userlist with"));
  ASSERT_TRUE(d.expect("you as the first user."));
  ASSERT_TRUE(d.expect("Proceed? [Y/n]: "));
  // One key is the whole answer; no carriage return follows it.
  d.type("N");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(b.last_end()->kind, platform::ProgramEnd::Kind::kExit);
  // Declining is an ordinary end with status 0, unlike the configuration failures further down,
  // which must end with a non-zero status.
  EXPECT_EQ(b.last_end()->status, 0);
  EXPECT_TRUE(b.modem().commands().empty()) << "the first-user road does not touch the modem";
}

TEST(FirstUserRoad, YesGoesToTheLogonPromptAsALocalCaller) {
  TestBoard b;
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Proceed? [Y/n]: "));
  // A bare return takes the default, which is the capital Y of [Y/n].
  d.type("\r");
  ASSERT_TRUE(d.expect("Enter name/#: "));
}

TEST(NormalRoad, TheWaitScreenOpensThePortAndInitialisesTheModem) {
  TestBoard b;
  // One whole account in the user file is enough to keep the board off the first-user road.
  b.add_user(make_user("SYSOP", "SECRET", 99));
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem - COM1: [SPACE] = commands"));
  EXPECT_TRUE(b.line().dtr());
  EXPECT_EQ(b.line().bits_per_second(), 38400);
  // In a UART's line control register 0x03 means eight data bits, no parity and one stop bit.
  EXPECT_EQ(b.line().line_control(), 0x03);
  // Three seconds of virtual time let the modem commands go out and the top line be blanked before
  // both are checked.
  d.advance(3);
  EXPECT_EQ(b.modem().commands(), (std::vector<std::string>{"AT", b.config().modem_init}));
  EXPECT_EQ(trimmed_row(b, 1), "") << "the top line is blanked a second after";
}

TEST(NormalRoad, WithoutAModemThePortStaysClosed) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  // A port speed of 0 is how the configuration says that there is no modem.
  b.edit_config([](store::BoardConfig& c) { c.port_speed = 0; });
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem not installed!"));
  // The extra time would also reveal a port that was opened late, after the message had appeared.
  d.advance(3);
  EXPECT_FALSE(b.port().is_open());
  EXPECT_FALSE(b.line().dtr());
}

TEST(StartUp, AShortResponseFileIsBuiltByRespExe) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  b.script_resp();
  // One byte under the limit: 29,999 bytes are rebuilt here, while the next test keeps a file of
  // exactly 30,000.
  b.test_pc().write_file(kResponse, std::string(29999, ' '));
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect(" Building RESPONSE.@SC! "));
  ASSERT_TRUE(d.expect("Modem - COM1"));
  // Exactly one run is expected. A second would mean that the file just built had been judged too
  // short again.
  ASSERT_EQ(b.test_pc().launcher()->runs().size(), 1U);
  EXPECT_GE(b.test_pc().read_file(kResponse).size(), 30000U);
}

TEST(StartUp, AResponseFileOfThirtyThousandBytesIsKept) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  b.script_resp();
  b.test_pc().write_file(kResponse, std::string(30000, ' '));
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem - COM1"));
  EXPECT_TRUE(b.test_pc().launcher()->runs().empty());
}

TEST(StartUp, AMissingOrSmallRespExeStopsTheBoard) {
  // Size 0 stands for no RESP.EXE at all, and 20000 for one that exists but is too small. Both
  // must give the same message.
  for (const int size : {0, 20000}) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    b.test_pc().write_file(kResponse, "short");
    // The file is deleted first, so that size 0 leaves nothing behind and the other size starts
    // from a clean place.
    b.test_pc().dos().kill("C:\\TWBBS\\RESP.EXE");
    if (size > 0) b.test_pc().write_file("C:\\TWBBS\\RESP.EXE", std::string(size, 'R'));
    const platform::ProgramEnd end = b.run_once();
    EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kExit);
    EXPECT_NE(end.status, 0);
    EXPECT_EQ(trimmed_row(b, 10), centred(" The  RESP.EXE  file is missing from the system! "))
        << "RESP.EXE of " << size << " bytes";
  }
}

// A count the user file contradicts is set from the file. A board with accounts never becomes
// "new" because of its counters: no first-user road, no new mail file.
TEST(StartUp, AUserCountTheUserFileContradictsIsCorrectedAndTheIndexRebuilt) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;  // BBSDATA.@SC's first line, changed
  };
  // Builds a function that replaces the second comma-separated item. In "a,3,b" the commas are at
  // 1 and 3, so 3 - 1 - 1 = 1 character is replaced: "5" gives "a,5,b" and "" gives "a,,b". The
  // captured view points at a string literal, which outlives the returned function.
  const auto count_item = [](std::string_view count) {
    return [count](std::string bytes) {
      const size_t first = bytes.find(',');
      return bytes.replace(first + 1, bytes.find(',', first + 1) - first - 1, count);
    };
  };
  // The counts are too high, negative, zero and blank. Zero is the delicate one, because taken at
  // its word it would make a board with three accounts look new.
  for (const Case& c : {Case{"5", count_item("5")}, Case{"-7", count_item("-7")},
                        Case{"0", count_item("0")}, Case{"blank", count_item("")}}) {
    TestBoard b;
    // The accounts are added out of alphabetical order, so a rebuilt index that merely followed
    // the user file would start with ZED and fail.
    b.add_user(make_user("ZED", "A", 10));
    b.add_user(make_user("ALICE", "B", 10));
    b.add_user(make_user("BOB", "C", 10));
    b.test_pc().write_file(kCounters, c.damage(b.test_pc().read_file(kCounters)));
    // The mail file is 3780 + 1 + 3779 = 7560 bytes long, twice the size of a newly laid down one,
    // so replacing it with a new file could not go unnoticed.
    const std::string mail = std::string(3780, '0') + "1" + std::string(3779, 'm');
    b.test_pc().write_file("C:\\TWBBS\\MAIL\\MAIL.@SC", mail);
    Dialogue d(b.test_pc(), b.program());
    ASSERT_TRUE(d.expect(" Rebuilding alphalist!! ")) << c.what;
    ASSERT_TRUE(d.expect("Modem - COM1")) << c.what;
    EXPECT_EQ(b.counters().user_count, 3) << c.what;
    const std::string index = b.test_pc().read_file("C:\\TWBBS\\DATA\\ALPHAUSR.@SC");
    // Entries start every 33 bytes and the last one is a byte shorter, so three take 98 bytes.
    // This has to be an ASSERT, since substr throws when its start lies beyond the end.
    ASSERT_EQ(index.size(), 3U * 33 - 1);
    EXPECT_EQ(index.substr(0, 5), "ALICE");
    EXPECT_EQ(index.substr(33, 3), "BOB");
    EXPECT_EQ(b.test_pc().read_file("C:\\TWBBS\\MAIL\\MAIL.@SC"), mail) << c.what;
  }
}

// A user file without one whole record takes the first-user road, but changes nothing on disk
// before the sysop says yes: the counters, the index and the mail file wait for a restored
// user file as they were. Headless, nobody could answer, and the board says so.
TEST(StartUp, AUserFileCutShortOfOneRecordChangesNothingUntilTheSysopProceeds) {
  for (const bool headless : {false, true}) {
    TestBoard b({.headless = headless});
    b.add_user(make_user("SYSOP", "SECRET", 99));
    b.add_user(make_user("JOHN SMITH", "PW", 20));
    b.test_pc().write_file("C:\\TWBBS\\MAIL\\MAIL.@SC", std::string(7560, '1'));
    // A single byte replaces both accounts, while the index and the counters still describe them.
    // That leaves a contradiction which a start could be tempted to repair.
    b.test_pc().write_file("C:\\TWBBS\\DATA\\USERS.@SC", "S");
    // The picture of the drive is taken after the damage, so a difference can only come from the
    // start itself.
    const auto before = b.snapshot();
    if (headless) {
      // Without a console there is no dialogue to answer the prompt, so the program has to end by
      // itself and give its reason.
      const platform::ProgramEnd end = b.run_once();
      EXPECT_EQ(end.status, 1);
      EXPECT_NE(end.reason.find("no user accounts yet"), std::string::npos) << end.reason;
      EXPECT_NE(end.reason.find("console"), std::string::npos) << end.reason;
    } else {
      Dialogue d(b.test_pc(), b.program());
      ASSERT_TRUE(d.expect("Proceed? [Y/n]: "));
      d.type("N");
      ASSERT_TRUE(d.run_to_end());
    }
    // The whole drive is compared. EXPECT_TRUE on the comparison keeps a failure from printing the
    // contents of both snapshots.
    EXPECT_TRUE(b.snapshot() == before) << (headless ? "headless" : "at the console");
  }
}

// The index is checked at every start: one whose length, order, numbers or size cannot be right
// is rebuilt, so callers can log on by name again; a sound one is left alone.
TEST(StartUp, ADamagedIndexIsRebuiltAndASoundOneKept) {
  constexpr std::string_view kIndex = "C:\\TWBBS\\DATA\\ALPHAUSR.@SC";
  // SYSOP is account 1 but sorts last, so a name's place in the index differs from its account
  // number. A lookup that returned the place would fail.
  const std::vector<std::string> names = {"SYSOP", "ALICE", "BOB", "CAROL", "DAVE", "ERIN"};
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
  };
  // Six entries take 6 * 33 - 1 = 197 bytes. Half of that is 98, exactly the length of a sound
  // index of three, so only the number of accounts gives it away. The cut at 2 * 33 + 10 = 76 fits
  // no whole number of entries.
  const std::vector<Case> cases = {
      {"garbled at the same length",
       [](std::string s) {
         // The pattern is fixed, so each run garbles the index alike, and the length stays right:
         // only the contents can betray it.
         for (size_t i = 0; i < s.size(); ++i)
           s[i] = static_cast<char>(i * 37 + 11);
         return s;
       }},
      {"cut in half", [](std::string s) { return s.substr(0, s.size() / 2); }},
      {"cut inside an entry", [](std::string s) { return s.substr(0, 2 * 33 + 10); }},
      {"two entries swapped",
       [](std::string s) { return s.substr(33, 33) + s.substr(0, 33) + s.substr(66); }},
      {"a number beyond the accounts",
       [](std::string s) {
         // With six accounts, 7 is the first number that is too high. The names, their order and
         // the length stay as they were, so a check of those alone would miss it.
         s.replace(30, 1, 1, char{7});
         return s;
       }},
  };
  for (const Case& c : cases) {
    TestBoard b;
    for (const std::string& name : names)
      b.add_user(make_user(name, "PW", 20));
    b.test_pc().write_file(kIndex, c.damage(b.test_pc().read_file(kIndex)));
    serial::PortDriver& port = b.port();
    board::Board board(b.pc(), port);
    // The tests that load a board directly set its paths before they call load_board.
    lifecycle::set_start_paths(board);
    ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded) << c.what;
    EXPECT_TRUE(b.test_pc().screen_contains(" Rebuilding alphalist!! ")) << c.what;
    // Account numbers start at 1 and follow the order of adding, so names[0] must be found as
    // account 1.
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(board::find_user(board, names[k]), static_cast<int16_t>(k + 1)) << c.what;
  }

  // The same six accounts without damage are the counterpart: a start that rebuilt the index every
  // time would pass the loop above but fail here.
  TestBoard b;
  for (const std::string& name : names)
    b.add_user(make_user(name, "PW", 20));
  const auto before = b.snapshot();
  serial::PortDriver& port = b.port();
  board::Board board(b.pc(), port);
  lifecycle::set_start_paths(board);
  ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
  EXPECT_FALSE(b.test_pc().screen_contains(" Rebuilding alphalist!! "));
  // Only the index is compared, because a start may lay down other files, such as an empty board's
  // mail file.
  EXPECT_EQ(b.snapshot().at("TWBBS/DATA/ALPHAUSR.@SC"), before.at("TWBBS/DATA/ALPHAUSR.@SC"));
}

TEST(StartUp, AnEmptyMailFileIsLaidDown) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem - COM1"));
  // The new file is 3780 characters '0', not zero bytes.
  EXPECT_EQ(b.test_pc().read_file("C:\\TWBBS\\MAIL\\MAIL.@SC"), std::string(3780, '0'));
}

// Bad or missing files: the message, a non-zero exit, and not one byte changed on the drive.
TEST(StartUpFailure, BadConfigurationOrCountersStopTheBoardAndChangeNothing) {
  // The quote is never closed and no line end follows in 10 << 20 = 10,485,760 characters, so the
  // reader meets neither end of the field.
  const std::string huge_line = "\"" + std::string(10 << 20, 'x');
  struct Case {
    const char* what;
    std::string_view file;
    std::function<std::string(const std::string&)> change;  // nullptr: delete the file
  };
  // Both files go through the same kinds of damage: gone, empty, cut short, letters where a number
  // belongs, and one enormous line.
  const std::vector<Case> cases = {
      {"CONFIG.@SC missing", kConfig, nullptr},
      {"CONFIG.@SC empty", kConfig, [](const std::string&) { return std::string(); }},
      {"CONFIG.@SC truncated", kConfig,
       [](const std::string& s) { return s.substr(0, s.size() / 2); }},
      {"CONFIG.@SC letters for a number", kConfig,
       [](const std::string& s) {
         std::string t = s;
         // If the pattern were not in the file, find would return npos and replace would throw, so
         // the case cannot silently run on an undamaged configuration.
         t.replace(t.find("\r\n1\r\n"), 5, "\r\nONE\r\n");
         return t;
       }},
      {"CONFIG.@SC protocol count beyond its lines", kConfig,
       [](const std::string& s) {
         // The minimum speed line is followed by the protocol count 0.
         std::string t = s;
         // The pattern is 10 characters long, counting each CR and LF. The new count promises 40
         // protocols where the file had announced none.
         const size_t at = t.find("\r\n300\r\n0\r\n");
         t.replace(at, 10, "\r\n300\r\n40\r\n");
         return t;
       }},
      {"CONFIG.@SC one 10 MB line", kConfig, [&](const std::string&) { return huge_line; }},
      {"BBSDATA.@SC missing", kCounters, nullptr},
      {"BBSDATA.@SC empty", kCounters, [](const std::string&) { return std::string(); }},
      {"BBSDATA.@SC truncated", kCounters,
       [](const std::string& s) { return s.substr(0, s.size() / 3); }},
      {"BBSDATA.@SC letters for a number", kCounters, [](const std::string& s) { return "X" + s; }},
      {"BBSDATA.@SC one 10 MB line", kCounters, [&](const std::string&) { return huge_line; }},
  };
  for (const Case& c : cases) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    // An empty std::function tests false, which is how the table asks for the file to be deleted
    // instead of rewritten.
    if (c.change) {
      b.test_pc().write_file(c.file, c.change(b.test_pc().read_file(c.file)));
    } else {
      b.test_pc().dos().kill(c.file);
    }
    const auto before = b.snapshot();
    const platform::ProgramEnd end = b.run_once();
    EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kExit) << c.what;
    EXPECT_NE(end.status, 0) << c.what;
    EXPECT_EQ(trimmed_row(b, 10), centred(" You have a bad or missing configuration! ")) << c.what;
    // The screen gets the bare message. The detail in brackets goes into the end reason only, so
    // the row below stays blank.
    EXPECT_EQ(trimmed_row(b, 11), "") << c.what;
    EXPECT_TRUE(end.reason.starts_with("You have a bad or missing configuration! (")) << c.what;
    // The part after the last backslash, such as CONFIG.@SC, must appear in the reason, so that it
    // tells which of the two files is at fault.
    EXPECT_NE(end.reason.find(c.file.substr(c.file.rfind('\\') + 1)), std::string::npos)
        << end.reason;
    EXPECT_TRUE(b.snapshot() == before) << c.what << ": a file changed";
    EXPECT_TRUE(b.modem().commands().empty()) << c.what;
  }
}

// A modem on a COM port the PC has no address for is a bad configuration, not a dead line; a
// board without a modem never uses its port.
TEST(StartUpFailure, AComPortOutsideOneToFourIsRefused) {
  // 0 and 5 are the nearest values on either side of the valid range; -1 adds a negative one,
  // reported as COM-1.
  for (const int16_t com : {-1, 0, 5}) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    b.edit_config([com](store::BoardConfig& c) { c.com_port = com; });
    const platform::ProgramEnd end = b.run_once();
    EXPECT_EQ(end.status, 1) << com;
    EXPECT_EQ(trimmed_row(b, 10), centred(" You have a bad or missing configuration! ")) << com;
    EXPECT_NE(end.reason.find("COM" + std::to_string(com)), std::string::npos) << end.reason;
    EXPECT_TRUE(b.modem().commands().empty()) << com;
  }
  // Port 0 was refused in the loop, but with a port speed of 0 it no longer matters and the board
  // starts.
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  b.edit_config([](store::BoardConfig& c) {
    c.com_port = 0;
    c.port_speed = 0;
  });
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem not installed!"));
}

TEST(StartUp, ATextDirectoryOnAnotherDrivePutsTheSystemDirectoryThere) {
  TestPc probe;  // only for a second host directory
  for (const bool other_drive : {false, true}) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    // The drive has to be mapped before loading, because the configured text directory lies on it.
    if (other_drive) b.pc().dos().map_drive('D', probe.drive_c());
    b.edit_config([other_drive](store::BoardConfig& c) {
      c.text_directory = other_drive ? "D:\\TEXT\\" : "\\TWBBS\\TEXT\\";
    });
    serial::PortDriver& port = b.port();
    board::Board board(b.pc(), port);
    lifecycle::set_start_paths(board);
    ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
    EXPECT_EQ(board.system_directory, other_drive ? "D:\\TWBBS\\" : "\\TWBBS\\");
    EXPECT_EQ(board.files[store::FileNameTable::kCounters], "\\TWBBS\\BBSDATA.@SC");
    EXPECT_EQ(board.files[store::FileNameTable::kBatch], "C:\\TWBBS\\BATCH\\");
    EXPECT_EQ(board.config.batch_directory, "");
    EXPECT_TRUE(board.call.rate_locked);
    // 0x3F8 is the standard I/O base address of COM1 on a PC.
    EXPECT_EQ(board.call.uart_base, 0x3F8);
  }
}

// Gives a sound record of a remote call, from which the tests below spoil or change one field at a
// time.
board::UnloadRecord remote_unload(int16_t account) {
  board::UnloadRecord r;
  r.account_number = account;
  r.connect_speed = 2400;
  r.message_mark = 7;
  // 15 * 3600 = 54000 seconds after midnight is 3 PM, in agreement with the stamp on the next
  // line.
  r.logon_time = 15 * 3600;
  r.logon_stamp = "Aug 05, 1992 03:00 PM";
  // The literals are split after \x03 because a hex escape takes in every hex digit that follows:
  // joined, "\x03" and "4D" would be read as one escape. The text must end with the end marker.
  r.activity =
      "M,T,\r\x03"
      "4Door!\x03"
      "0," +
      std::string(1, board::ActivityLog::kEndMarker);
  return r;
}

TEST(ReloadRoad, TheCallResumesAtTheMainMenuWithTheDropFilesGone) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  b.add_user(make_user("JOHN SMITH", "PW", 20));
  // The unload file is what sends the start down the reload road. Account 2 is JOHN SMITH, the
  // second one added.
  b.test_pc().write_file(kUnload, board::format_unload_record(remote_unload(2)));
  for (const char* drop : {"GO.BAT", "CHAIN.TXT", "DORINFO1.DEF", "DOOR.SYS"})
    b.test_pc().write_file(std::string("C:\\TWBBS\\") + drop, "x");
  // The caller is already on the line when the program starts, as after a door, so the modem must
  // not be initialised again.
  b.modem().already_connected();
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect(" \xC4Reloading user info.\xC4 "));
  ASSERT_TRUE(d.expect(" Now Back To Tarnwick BBS "));
  ASSERT_TRUE(d.expect("Main Menu\xCD\xCD\xC4\xC4\xC4 [?]: "));
  EXPECT_FALSE(b.test_pc().file_exists(kUnload));
  for (const char* drop : {"GO.BAT", "CHAIN.TXT", "DORINFO1.DEF", "DOOR.SYS"})
    EXPECT_FALSE(b.test_pc().file_exists(std::string("C:\\TWBBS\\") + drop)) << drop;
  EXPECT_TRUE(b.port().is_open());
  EXPECT_EQ(b.line().bits_per_second(), 38400) << "a locked rate keeps the port speed";
  EXPECT_TRUE(b.modem().commands().empty()) << "no modem initialisation on a reload";
}

TEST(ReloadRoad, ALocalCallDoesNotOpenThePort) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  board::UnloadRecord r = remote_unload(1);
  // A connect speed of 0 marks a local call, which has no line to take up again.
  r.connect_speed = 0;
  b.test_pc().write_file(kUnload, board::format_unload_record(r));
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Main Menu\xCD\xCD\xC4\xC4\xC4 [?]: "));
  EXPECT_FALSE(b.port().is_open());
}

TEST(ReloadRoad, ABadUnloadFileHangsUpAndClearsTheWayForANormalStart) {
  board::UnloadRecord no_marker = remote_unload(2);
  // The end marker is the last character of the activity text, so removing one character is enough
  // to make the record incomplete.
  no_marker.activity.pop_back();
  board::UnloadRecord bad_speed = remote_unload(2);
  bad_speed.connect_speed = -1;
  // The four files are plain garbage, account 9 on a board with two accounts, an activity text
  // without its end marker, and a negative speed.
  for (const std::string& unload :
       {std::string("garbage\r\n"), board::format_unload_record(remote_unload(9)),
        board::format_unload_record(no_marker), board::format_unload_record(bad_speed)}) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    b.add_user(make_user("JOHN SMITH", "PW", 20));
    b.test_pc().write_file(kUnload, unload);
    b.test_pc().write_file("C:\\TWBBS\\GO.BAT", "door");
    b.test_pc().write_file("C:\\TWBBS\\DOOR.SYS", "x");
    b.modem().already_connected();
    const platform::ProgramEnd end = b.run_once();
    EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kRestart) << "a normal start comes next";
    EXPECT_EQ(trimmed_row(b, 10), centred(" BBS Failed to Reload -- Please try it again. "));
    EXPECT_FALSE(b.modem().connected()) << "the caller is hung up";
    // The unload file has to go before the restart, or the next start would take the reload road
    // and fail again.
    EXPECT_FALSE(b.test_pc().file_exists(kUnload));
    EXPECT_FALSE(b.test_pc().file_exists("C:\\TWBBS\\GO.BAT"));
    EXPECT_FALSE(b.test_pc().file_exists("C:\\TWBBS\\DOOR.SYS"));
    EXPECT_EQ(b.user(2), make_user("JOHN SMITH", "PW", 20)) << "the account is untouched";
  }
}

TEST(ReloadRoad, ANormalStartRemovesDropFilesLeftWithoutACall) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  for (const char* drop : {"GO.BAT", "CHAIN.TXT", "DORINFO1.DEF", "DOOR.SYS"})
    b.test_pc().write_file(std::string("C:\\TWBBS\\") + drop, "x");
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem - COM1"));
  for (const char* drop : {"GO.BAT", "CHAIN.TXT", "DORINFO1.DEF", "DOOR.SYS"})
    EXPECT_FALSE(b.test_pc().file_exists(std::string("C:\\TWBBS\\") + drop)) << drop;
}

// An upload whose helper was killed outright (with the board, by kill -9) leaves its private
// landing directory with the partial file, in a directory's location or the file directory;
// the next start removes those whose helper is gone, and leaves a living helper's alone.
TEST(StartUp, LandingDirectoriesOfUploadsWhoseHelperIsGoneAreRemoved) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  // The child exits at once, which yields a process number that really was in use and now belongs
  // to nobody.
  const pid_t gone = ::fork();
  // _exit ends the child without running exit handlers or flushing copied buffers, and keeps it
  // from carrying on with the tests.
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child remains as a zombie and its number still counts as
  // existing. Reaping it makes the helper truly gone.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".xfer-landing-" + std::to_string(gone) + "-a1B2c3";
  const std::string living = ".xfer-landing-1-d4E5f6";  // init never goes
  const std::filesystem::path c = b.test_pc().drive_c();
  std::filesystem::create_directories(c / "UPLOADS");
  store::DirRecord uploads;
  uploads.location = "C:\\UPLOADS\\";
  {
    store::RecordFile<store::DirRecord> list(b.pc().dos(), "C:\\TWBBS\\DATA\\DIRDATA.@SC");
    list.write(1, store::DirRecord{});
    list.write(2, uploads);
  }
  const std::vector<std::filesystem::path> stale = {c / "UPLOADS" / dead,
                                                    c / "TWBBS" / "FILES" / dead};
  // The second name carries no process number, so nothing shows that its helper is gone and it has
  // to stay.
  const std::vector<std::filesystem::path> kept = {c / "UPLOADS" / living,
                                                   c / "UPLOADS" / ".xfer-landing-Qx81zz"};
  for (const auto& dir : stale) {
    std::filesystem::create_directories(dir);
    // A file inside means that removing the directory must include its contents.
    std::ofstream(dir / "game.zip") << "half an upload";
  }
  for (const auto& dir : kept)
    std::filesystem::create_directories(dir);
  board::Board board(b.pc(), b.port());
  lifecycle::set_start_paths(board);
  ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
  for (const auto& dir : stale)
    EXPECT_FALSE(std::filesystem::exists(dir)) << dir;
  for (const auto& dir : kept)
    EXPECT_TRUE(std::filesystem::exists(dir)) << dir;
}

}  // namespace
}  // namespace tw::testing
