// The end of a call: the caller log's records byte for byte, the three end states, the daily
// log, the counters and the user record, and the failures that stop the program.
#include <gtest/gtest.h>

#include <optional>

#include "board/board.h"
#include "board/store_access.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/daily_log.h"
#include "lifecycle/errors.h"
#include "lifecycle/start_up.h"
#include "store/kit/time_helpers.h"
#include "store/logs/caller_log.h"
#include "store/system/counters_file.h"
#include "store/users/user_file.h"
#include "support/board_fixture.h"
#include "support/crash_points.h"

namespace tw::testing {
namespace {

using store::CallRecordInputs;

// The pieces are split after "\x03" because a hex escape takes in every hex digit that follows it:
// "\x037" would be read as one escape and not as the colour byte and the digit 7. The other texts
// with colour codes are split for the same reason.
const std::string kBar =
    "\x03"
    "7" +
    std::string(78, ' ') +
    "\x03"
    "0\r\n";
// The count must not be negative, as the cast would turn it into a huge length and the string
// constructor would throw.
std::string blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// A complete set of inputs that the format tests alter one or two fields at a time. Its caller
// number is 13 while the records show "Call: 12", because the record prints the number before the
// call's own. The two stamps differ by ten minutes, so a record shows which of them it used.
CallRecordInputs john() {
  CallRecordInputs in;
  in.kind = CallRecordInputs::Kind::kAccount;
  in.now = "Aug 05, 1992 03:10 PM";
  in.activity = "M,T";
  in.caller_number = 13;
  in.user_name = "John Smith";
  in.account = 2;
  in.first_name = "Springfield, IL";
  in.phone = "555-123-4567";
  in.security_level = 20;
  in.remote_speed = 2400;
  in.calls = 5;
  in.calls_today = 1;
  in.logon_stamp = "Aug 05, 1992 03:00 PM";
  in.birthdate = "01/02/60";
  in.seconds_on = 600;
  return in;
}

// Columns count from 1 after the last CR, colour codes and the LF of a CR LF included.
TEST(CallerLog, AnAccountsRecord) {
  // The blank counts follow from the column rule. "Call: 12 " takes 9 columns, and 33 blanks bring
  // "Time on:" to column 43. On the phone line the LF is column 1 and the number ends in column
  // 19, so 10 blanks put "Level:" at column 30.
  const std::string expected =
      "\x03"
      "0\r"
      "Call: 12 " +
      blanks(33) +
      "Time on: 00:10:00"
      "\rName: John Smith  (#2)" +
      blanks(18) +
      " First nm: Springfield, IL\r\n"
      "Fone: 555-123-4567" +
      blanks(10) + "Level: 20 " + blanks(5) +
      "Speed: 2400 \r\n"
      "Time: Aug 05, 1992 03:00 PM" +
      blanks(12) +
      "Birthdate: 01/02/60\r\r\n"
      "M,T\r\r\n" +
      kBar;
  EXPECT_EQ(store::format_call_record(john()), expected);
}

TEST(CallerLog, TagsLocalLogonsAndTabsThatOverflow) {
  // A case changes john()'s inputs and gives the two stretches of the record that should differ,
  // so the rest of the record need not be repeated.
  struct Case {
    const char* what;
    std::function<void(CallRecordInputs&)> change;
    std::string first_line;  // up to "Time on:"
    std::string speed;       // after "Speed:"
  };
  // A local logon has no speed, and the coloured word stands where the number would be.
  const std::string local =
      "\x03"
      "9 LOCAL \x03"
      "0\r\n";
  const std::vector<Case> cases = {
      {"a new user", [](CallRecordInputs& in) { in.calls = 1; },
       "Call: 12   \x03"
       "8 New user! \x03"
       "0" +
           blanks(16) + "  Time on:",
       " 2400 \r\n"},
      {"several calls today", [](CallRecordInputs& in) { in.calls_today = 3; },
       "Call: 12   \x03"
       "8_# of calls today: 3_\x03"
       "0" +
           blanks(6) + "  Time on:",
       " 2400 \r\n"},
      {"a deleted user", [](CallRecordInputs& in) { in.record_name = "*-*"; },
       "Call: 12   \x03"
       "9 _Deleted user!_ \x03"
       "0" +
           blanks(10) + "  Time on:",
       " 2400 \r\n"},
      {"a local logon", [](CallRecordInputs& in) { in.remote_speed.reset(); },
       "Call: 12 " + blanks(33) + "Time on:", local},
      {"a TAB already passed",
       [](CallRecordInputs& in) {
         // The number shown is 999999999. With three blanks, the 21-character tag and two colour
         // codes, 43 columns are filled and the next is 44. The tab to column 43 has been passed,
         // so the record breaks the line first, and the LF plus 41 blanks lead back to column 43.
         in.caller_number = 1000000000;
         in.calls_today = 2;
       },
       "Call: 999999999   \x03"
       "8_# of calls today: 2_\x03"
       "0\r\n" +
           blanks(41) + "  Time on:",
       " 2400 \r\n"},
  };
  for (const Case& c : cases) {
    CallRecordInputs in = john();
    c.change(in);
    const std::string record = store::format_call_record(in);
    // The first three characters are the colour byte, its digit and the CR that every case shares.
    EXPECT_EQ(record.substr(3, c.first_line.size()), c.first_line) << c.what;
    const size_t speed = record.find("Speed:");
    ASSERT_NE(speed, std::string::npos) << c.what;
    // Skips the six characters of "Speed:", so the expected text begins right after the colon.
    EXPECT_EQ(record.substr(speed + 6, c.speed.size()), c.speed) << c.what;
  }
}

TEST(CallerLog, PreLogonAndRemoteSysopRecordsAndTheHeader) {
  CallRecordInputs pre = john();
  // A pre-logon record has no logon to speak of and carries the current time, 03:10 PM, followed
  // by the activity text as it was collected.
  pre.kind = CallRecordInputs::Kind::kPreLogon;
  pre.activity =
      "\r\x03"
      "4LOGON: Wrong pw for JOHN SMITH\x03"
      "0";
  EXPECT_EQ(store::format_call_record(pre),
            "\x03"
            "0\rDate/Time: Aug 05, 1992 03:10 PM  \x03"
            "8_[ Pre-logon activity ]_\x03"
            "0\r\n"
            "\r\x03"
            "4LOGON: Wrong pw for JOHN SMITH\x03"
            "0\r\r\n" +
                kBar);
  CallRecordInputs sysop = john();
  // The remote sysop's record shows the logon stamp, 03:00 PM, and leaves out the activity:
  // john()'s "M,T" appears nowhere in the expected text.
  sysop.kind = CallRecordInputs::Kind::kRemoteSysop;
  EXPECT_EQ(store::format_call_record(sysop),
            "\x03"
            "0\r\x03"
            "9<*> REMOTE SYSOP  LOG-IN! <*>\x03"
            "0\r\n"
            "\x03"
            "9   (Aug 05, 1992 03:00 PM)   \x03"
            "0\r\r\n" +
                kBar);
  EXPECT_EQ(store::format_call_log_header("Aug 05, 1992 03:10 PM"),
            "\x03"
            "1" +
                blanks(18) +
                "Caller log since:  Aug 05, 1992 03:10 PM\x03"
                "0\r\r\n" +
                kBar);
}

// A board loaded from disk as the start-up leaves it, with a call set up by hand.
struct CallOnBoard {
  // Account 1 is the sysop and account 2 is John Smith, as the tests rely on. The last caller
  // number is 12, so a counted call becomes 13, and the last call was earlier on the same day, so
  // the daily log is continued unless a test changes the stamp.
  CallOnBoard() {
    tb.add_user(make_user("SYSOP", "SECRET", 99));
    tb.add_user(make_user("JOHN SMITH", "PW", 20));
    tb.edit_counters([](store::SystemCounters& c) {
      c.caller_number = 12;
      c.last_caller = "Ann";
      c.last_call_stamp = "Aug 05, 1992 01:00 PM";
    });
  }
  // Changes to the files by a test must come before this call, since load_board reads them into
  // the board. The paths have to be set first, as on every board loaded here.
  void load() {
    lifecycle::set_start_paths(board);
    ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
  }
  // Account n logged on ten minutes ago at the speed (none: local).
  void log_on(int16_t account, std::optional<int16_t> speed) {
    load();
    board.call.account_number = account;
    // The record has to be in board.user because the end of the call works on that copy and saves
    // it. A test can alter it in memory after this point.
    board::read_user(board, account, board.user);
    board.call.user_name = store::ProperCase(board.user.name.trimmed());
    board.call.remote_speed = speed;
    // The time and the stamp are set separately and must agree: the fixture's clock stands at
    // 03:07 PM, so 600 seconds earlier is 02:57 PM.
    board.call.logon_time = static_cast<int32_t>(tb.pc().clock().timer()) - 600;
    board.call.logon_stamp = "Aug 05, 1992 02:57 PM";
    board.activity.append(
        "\r\x03"
        "4New day!\x03"
        "0");
    // The two entries are joined by a comma, so the text ends up in the log as "New day!" with its
    // colour codes, then ",M".
    board.activity.append("M");
  }
  // A missing file reads as empty text, which lets a test state that nothing was logged without
  // asking whether the file exists.
  std::string call_log() {
    return tb.test_pc().file_exists(kCallLog) ? tb.test_pc().read_file(kCallLog) : "";
  }

  static constexpr std::string_view kCallLog = "C:\\TWBBS\\DATA\\CALLLOG.@SC";
  static constexpr std::string_view kDailyLog = "C:\\TWBBS\\TEXT\\DAILYLOG.TXT";
  // board is built from tb's machine and port, so tb must be declared first; it is then also
  // destroyed last.
  TestBoard tb;
  board::Board board{tb.pc(), tb.port()};
};

// CallOnBoard is kept apart from the test class so that the kill test can make a fresh one for
// each kill point, while the other tests inherit a single one.
class EndOfCall : public ::testing::Test, protected CallOnBoard {};

// The end of a call killed at each of its file changes in turn. Whatever it got to write, the
// next start reads every file back and leaves no temporary file, and the caller number it hands
// out is above every number a record of the killed call carries.
TEST(EndOfCallKilled, NoCallerNumberTwiceAndEveryFileReadsBack) {
  int points = 0;
  // Round n stops the program at its nth file change. There is no upper limit here: the loop ends
  // with the first round that runs to completion without being killed.
  for (int n = 1;; ++n) {
    // Starting from a new board each time keeps the sequence of changes the same, so a larger n
    // reaches a later point of the same run.
    CallOnBoard c;
    c.log_on(2, 2400);
    c.board.call.index_rebuild_due = 2;  // the index's rewrite is among the writes
    const bool killed = run_killed_at_change(n, [&c] { (void)lifecycle::end_of_call(c.board); });

    // A second board on the same machine plays the next start: it shares the disk but none of the
    // killed board's memory.
    board::Board next(c.tb.pc(), c.tb.port());
    lifecycle::set_start_paths(next);
    ASSERT_EQ(lifecycle::load_board(next), lifecycle::LoadResult::kLoaded) << "killed at " << n;
    // The snapshot is taken after load_board, so a temporary file may exist right after the kill
    // as long as the next start clears it away.
    for (const auto& [path, bytes] : c.tb.snapshot())
      EXPECT_EQ(path.find(".tw"), std::string::npos) << path << " left, killed at " << n;
    // If John's record already carries 13, the next number must be at least 14, so the counters
    // must read back as 13 or more. If nothing was written, 12 gives a next number of 13, which is
    // still unused.
    const int32_t next_number = next.counters.caller_number + 1;
    const store::UserRecord john = board::read_user(next, 2);
    EXPECT_LT(john.last_caller_number, next_number) << "killed at " << n;
    // The record holds either the 5 calls from before or the 6 from after, never something in
    // between.
    EXPECT_TRUE(john.calls == 5 || john.calls == 6) << "killed at " << n;
    // A record begun is either whole or absent; the daily log's line starts with the number,
    // the caller log's "Call:" gives the number before the call's own.
    const std::string daily = c.tb.test_pc().file_exists(CallOnBoard::kDailyLog)
                                  ? c.tb.test_pc().read_file(CallOnBoard::kDailyLog)
                                  : "";
    if (!daily.empty()) {
      // The conversion stops at the first character that is not a digit, so a line beginning "13,"
      // gives 13.
      EXPECT_LT(std::stoi(daily), next_number) << "killed at " << n;
    }
    if (const size_t at = c.call_log().find("Call:"); at != std::string::npos) {
      // Skips the five characters of "Call:" and adds the one that the record leaves off: "Call:
      // 12" belongs to call 13.
      EXPECT_LT(std::stoi(c.call_log().substr(at + 5)) + 1, next_number) << "killed at " << n;
    }
    // The name must be found even when the kill fell within the rewrite of the index.
    EXPECT_EQ(board::find_user(next, "JOHN SMITH"), 2) << "killed at " << n;
    // The break comes after the checks, so the run that was not killed is held to the same rules.
    if (!killed) break;
    ++points;
  }
  // Without this the test would also pass if no kill ever happened and the loop ended in its first
  // round.
  EXPECT_GE(points, 5) << "the end of a call makes a handful of changes";
}

TEST_F(EndOfCall, NobodyLoggedOnEndsQuietly) {
  load();
  // Comparing the whole disk catches a change in any file, not just in the logs and counters.
  const auto before = tb.snapshot();
  const platform::ProgramEnd end = lifecycle::end_of_call(board);
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_TRUE(tb.snapshot() == before) << "nothing logged or counted";
  EXPECT_TRUE(tb.test_pc().screen_contains("Bye..."));
}

TEST_F(EndOfCall, ALogonProblemIsLoggedAsPreLogonActivity) {
  load();
  // There is activity but no account, and that combination makes the end of the call write a
  // pre-logon record. The log's record count rises while the caller number stays at 12 and Ann
  // remains the last caller.
  board.activity.append(
      "\r\x03"
      "4LOGON: Wrong pw for JOHN SMITH\x03"
      "0");
  ASSERT_EQ(lifecycle::end_of_call(board).kind, platform::ProgramEnd::Kind::kRestart);
  const std::string log = call_log();
  EXPECT_NE(log.find("_[ Pre-logon activity ]_"), std::string::npos);
  EXPECT_NE(log.find("LOGON: Wrong pw for JOHN SMITH"), std::string::npos);
  const store::SystemCounters c = tb.counters();
  EXPECT_EQ(c.caller_number, 12) << "nobody got in";
  EXPECT_EQ(c.caller_log_count, 1);
  EXPECT_EQ(c.last_caller, "Ann");
}

TEST_F(EndOfCall, ALoggedCallIsCountedLoggedAndSaved) {
  log_on(2, 2400);
  // The last call was on the same date, so this line has to survive in front of the new one.
  tb.test_pc().write_file(kDailyLog, "old day\r\n");
  ASSERT_EQ(lifecycle::end_of_call(board).kind, platform::ProgramEnd::Kind::kRestart);

  const store::SystemCounters c = tb.counters();
  EXPECT_EQ(c.caller_number, 13);
  EXPECT_EQ(c.caller_log_count, 1);
  EXPECT_EQ(c.last_caller, "John Smith");
  // The former last caller moves down one place, so Ann is kept here when John Smith replaces her.
  EXPECT_EQ(c.caller_before, "Ann");
  EXPECT_EQ(c.last_call_stamp, "Aug 05, 1992 03:07 PM");

  const std::string log = call_log();
  // The log did not exist before, so its first record must be preceded by the header with the
  // present time.
  ASSERT_TRUE(log.starts_with(store::format_call_log_header("Aug 05, 1992 03:07 PM")));
  EXPECT_NE(log.find("Call: 12 "), std::string::npos);
  EXPECT_NE(log.find("Time on: 00:10:0"), std::string::npos);  // and the hang-up's seconds
  EXPECT_NE(log.find("\r\x03"
                     "4New day!\x03"
                     "0,M\r\r\n"),
            std::string::npos)
      << "the activity text without its last comma";
  // The daily log gives the call's own number, 13, whereas the caller log's record of the same
  // call says 12. The time is matched up to its last digit because the hang-up itself takes a
  // moment.
  EXPECT_TRUE(tb.test_pc().read_file(kDailyLog).starts_with(
      "old day\r\n13,\"John Smith  (#2)\",\"Aug 05, 1992 02:57 PM\",2400,\"00:10:0"))
      << "the same day: appended to";

  const store::UserRecord u = tb.user(2);
  EXPECT_EQ(u.calls, 6);
  EXPECT_EQ(u.last_caller_number, 13);
  EXPECT_EQ(u.last_speed, 2400);
  // The stamp has 21 characters and the record's field keeps 20 of them, so the final M is cut
  // off.
  EXPECT_EQ(u.last_call.str(), "Aug 05, 1992 03:07 P");
  EXPECT_NEAR(u.seconds_today, 601, 2);
  EXPECT_EQ(u.total_minutes, 10);
  EXPECT_EQ(u.hack_count, 0);
}

TEST_F(EndOfCall, TheFirstCallOfADayStartsANewDailyLog) {
  // The stamp has to be changed before log_on, which loads the counters. With the last call on
  // August 4 the old daily log is replaced and not appended to.
  tb.edit_counters([](store::SystemCounters& c) { c.last_call_stamp = "Aug 04, 1992 11:00 PM"; });
  log_on(2, 2400);
  tb.test_pc().write_file(kDailyLog, "yesterday\r\n");
  ASSERT_EQ(lifecycle::end_of_call(board).kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_TRUE(tb.test_pc().read_file(kDailyLog).starts_with("13,"));
}

TEST_F(EndOfCall, TheSysopAtTheConsoleChangesNoCounterButHisRecord) {
  // No speed means a logon at the console. For the sysop this writes neither log and leaves both
  // the caller number and the record count alone, but the stamp of the last call still moves on
  // and his own record gains a call.
  log_on(1, std::nullopt);
  ASSERT_EQ(lifecycle::end_of_call(board).kind, platform::ProgramEnd::Kind::kRestart);
  const store::SystemCounters c = tb.counters();
  EXPECT_EQ(c.caller_number, 12);
  EXPECT_EQ(c.caller_log_count, 0);
  EXPECT_EQ(c.last_call_stamp, "Aug 05, 1992 03:07 PM");
  EXPECT_EQ(call_log(), "");
  EXPECT_FALSE(tb.test_pc().file_exists(kDailyLog));
  EXPECT_EQ(tb.user(1).calls, 6);
}

TEST_F(EndOfCall, TheSysopOnARemoteCallIsLoggedButNotInTheDailyLog) {
  // The same account with a speed is a remote call. It gets the shorter sysop record in the caller
  // log and still no line in the daily log.
  log_on(1, 2400);
  ASSERT_EQ(lifecycle::end_of_call(board).kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_NE(call_log().find("<*> REMOTE SYSOP  LOG-IN! <*>"), std::string::npos);
  EXPECT_FALSE(tb.test_pc().file_exists(kDailyLog));
}

TEST_F(EndOfCall, ReasonsAreLoggedAndLimitsHold) {
  struct Case {
    board::CallEnd reason;
    const char* logged;
  };
  for (const Case c : {Case{board::CallEnd::kKickedOff, "Kicked off by sysop!"},
                       Case{board::CallEnd::kCarrierLost, "Drop carrier!"}}) {
    TestBoard fresh;
    fresh.add_user(make_user("SYSOP", "SECRET", 99));
    store::UserRecord heavy = make_user("JOHN SMITH", "PW", 20);
    // The values sit where the call pushes them past a limit. 32700 seconds plus the call's 600
    // would be 33300, more than the 32767 a 16-bit field can hold, and ten more minutes on
    // INT32_MAX - 5 would overflow. Each must stop at its limit and not wrap to a negative number.
    heavy.calls = 32700;
    heavy.seconds_today = 32700;
    heavy.total_minutes = INT32_MAX - 5;
    fresh.add_user(heavy);
    fresh.edit_counters(
        [](store::SystemCounters& counters) { counters.caller_number = INT32_MAX; });
    board::Board b(fresh.pc(), fresh.port());
    lifecycle::set_start_paths(b);
    ASSERT_EQ(lifecycle::load_board(b), lifecycle::LoadResult::kLoaded);
    b.call.account_number = 2;
    board::read_user(b, 2, b.user);
    b.call.user_name = "John Smith";
    b.call.logon_time = static_cast<int32_t>(fresh.pc().clock().timer()) - 600;
    b.call.logon_stamp = "Aug 05, 1992 02:57 PM";
    // The reason is set before the end of the call runs, since that is where it becomes an entry
    // in the activity text.
    b.call.end_call(c.reason);
    ASSERT_EQ(lifecycle::end_of_call(b).kind, platform::ProgramEnd::Kind::kRestart);
    const std::string log = fresh.test_pc().read_file("C:\\TWBBS\\DATA\\CALLLOG.@SC");
    EXPECT_NE(log.find(std::string("\r\x03"
                                   "4") +
                       c.logged +
                       "\x03"
                       "0"),
              std::string::npos);
    EXPECT_FALSE(fresh.test_pc().screen_contains("LOGOFF")) << "no logoff screen";
    const store::UserRecord u = fresh.user(2);
    EXPECT_EQ(u.hack_count, 0);
    EXPECT_EQ(u.calls, 32700) << "calls stop at 32700";
    EXPECT_EQ(u.seconds_today, 32767) << "time today stops at 32767";
    EXPECT_EQ(u.total_minutes, INT32_MAX) << "minutes on line stop at the largest count";
    EXPECT_EQ(fresh.counters().caller_number, INT32_MAX) << "and so does the caller number";
  }
}

TEST(EndOfCallMidnight, ACallAcrossMidnightCountsOnlyTheNewDay) {
  TestBoard tb({.time = {23, 50, 0}});
  tb.add_user(make_user("SYSOP", "SECRET", 99));
  store::UserRecord john = make_user("JOHN SMITH", "PW", 20);
  john.seconds_today = 1200;
  tb.add_user(john);
  board::Board b(tb.pc(), tb.port());
  lifecycle::set_start_paths(b);
  ASSERT_EQ(lifecycle::load_board(b), lifecycle::LoadResult::kLoaded);
  b.call.account_number = 2;
  board::read_user(b, 2, b.user);
  b.call.user_name = "John Smith";
  // Adding 0.5 before the cast rounds to the nearest second, where the cast alone would cut the
  // fraction off.
  b.call.logon_time = static_cast<int32_t>(tb.pc().clock().timer() + 0.5);
  // The stamp must be taken before the clock moves, so that it bears the date of the day the call
  // began.
  b.call.logon_stamp = store::DateStamp(tb.pc().clock());
  // The clock goes from 85800 seconds after midnight to 600, so a plain subtraction would give
  // -85200. The whole call lasted 1200 seconds, but 600 of them belong to the new day, and the
  // 1200 John had used the day before must be dropped too: the result is 600, not 1800.
  tb.test_pc().clock().advance_seconds(1200);  // 00:10
  ASSERT_EQ(lifecycle::end_of_call(b).kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_NEAR(tb.user(2).seconds_today, 600, 5);
}

// The sysop deleted the caller's account during the call: the record's name is "*-*" while the
// name shown for the call is still the caller's.
TEST_F(EndOfCall, ADeletedNameRebuildsTheIndex) {
  log_on(2, 2400);
  // Changed after log_on has filled board.user, so the record and the name in board.call now
  // differ. The log shows both: the deleted tag comes from the record and "John Smith" from the
  // call.
  board.user.name = "*-*";
  ASSERT_EQ(lifecycle::end_of_call(board).kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_NE(call_log().find("Call: 12   \x03"
                            "9 _Deleted user!_ \x03"
                            "0"),
            std::string::npos);
  EXPECT_NE(call_log().find("Name: John Smith  (#2)"), std::string::npos);
  EXPECT_TRUE(tb.test_pc().screen_contains("Making alphabetical userlist..."));
  const std::string index = tb.test_pc().read_file("C:\\TWBBS\\DATA\\ALPHAUSR.@SC");
  // The saved record no longer has the name, so an index rebuilt from the user file cannot list
  // it.
  EXPECT_EQ(index.find("JOHN SMITH"), std::string::npos);
}

// A full disk while the call is logged stops the board; nothing is half written.
TEST_F(EndOfCall, AFullDiskStopsTheProgram) {
  log_on(2, 2400);
  const std::string counters = tb.test_pc().read_file("C:\\TWBBS\\BBSDATA.@SC");
  const std::string users = tb.test_pc().read_file("C:\\TWBBS\\DATA\\USERS.@SC");
  // The limit is set after the board has loaded and the two files have been read for comparison,
  // so the first write to meet it belongs to the end of the call.
  tb.pc().dos().limit_free_space('C', 0);
  const platform::ProgramEnd end = lifecycle::end_of_call(board);
  // A full disk ends in an exit with a nonzero status, where the other failures during a call
  // restart the board: another start would meet the same full disk.
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kExit);
  EXPECT_NE(end.status, 0);
  EXPECT_TRUE(tb.test_pc().screen_contains("Error!  Error # 61"));
  EXPECT_TRUE(tb.test_pc().screen_contains("FREE UP SOME SPACE ON YOUR HARDDISK, MAN!"));
  EXPECT_EQ(tb.test_pc().read_file("C:\\TWBBS\\BBSDATA.@SC"), counters);
  EXPECT_EQ(tb.test_pc().read_file("C:\\TWBBS\\DATA\\USERS.@SC"), users);
  EXPECT_EQ(call_log(), "") << "no record begun";
}

TEST_F(EndOfCall, TooManyFilesHasItsOwnAdvice) {
  load();
  // The error number is handed in directly, which tests the advice for 67 without having to run
  // out of files.
  const platform::ProgramEnd end = lifecycle::end_of_call_failed(board, 67);
  EXPECT_NE(end.status, 0);
  EXPECT_TRUE(tb.test_pc().screen_contains("There are 'TOO MANY FILES..'  Edit your CONFIG.SYS"));
  EXPECT_TRUE(tb.test_pc().screen_contains("file, and push FILES to 20.  (FILES=20).."));
}

// The call handler: the message and the log entry by class, then a logged end of call.
TEST_F(EndOfCall, ARunTimeErrorDuringACallIsReportedLoggedAndTheCallEnded) {
  struct Case {
    std::function<void()> failure;
    const char* shown;
    std::string logged;
  };
  using platform::ErrorNumber;
  using platform::RuntimeError;
  // Three rows throw the platform's own error and the last a standard bad_alloc, so the handler
  // must catch both kinds. The number in the message for a full disk, 61, is the one shown when
  // logging fails.
  const std::vector<Case> cases = {
      {[] { throw RuntimeError(ErrorNumber::kDiskFull, "full"); },
       " Help me!  Irrecoverable BBS error!  Gotta save myself!  Ahh! ",
       "\r\x03"
       "9 BBS ERROR # 61! \x03"
       "0"},
      {[] { throw RuntimeError(ErrorNumber::kPathNotFound, "gone"); },
       "Yikes!  Hunks of me have disappeared!!  Gotta go!",
       "\r\x03"
       "9 PATHNAME CORRUPTION!  (SUBS? FILES?) \x03"
       "0"},
      {[] { throw RuntimeError(ErrorNumber::kOverflow, "big"); },
       "Numerical overflow attempted.  Nice try.",
       "\r\x03"
       "6Numerical overflow attempt!\x03"
       "0"},
      {[] { throw std::bad_alloc(); }, "Yikes!  You have corrupted my string space!",
       "\r\x03"
       "6Memory Overflow!  FRE(0) = 0\x03"
       "0"},
  };
  for (const Case& c : cases) {
    // Every row needs its own board, because the end of a call changes the counters and logs that
    // the checks below read.
    TestBoard fresh;
    fresh.add_user(make_user("SYSOP", "SECRET", 99));
    fresh.add_user(make_user("JOHN SMITH", "PW", 20));
    board::Board b(fresh.pc(), fresh.port());
    lifecycle::set_start_paths(b);
    ASSERT_EQ(lifecycle::load_board(b), lifecycle::LoadResult::kLoaded);
    b.call.account_number = 2;
    board::read_user(b, 2, b.user);
    b.call.user_name = "John Smith";
    const platform::ProgramEnd end =
        lifecycle::run_call(b, [&]() -> std::optional<platform::ProgramEnd> {
          c.failure();
          return std::nullopt;
        });
    EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kRestart) << c.shown;
    EXPECT_TRUE(fresh.test_pc().screen_contains(c.shown)) << c.shown;
    const std::string log = fresh.test_pc().read_file("C:\\TWBBS\\DATA\\CALLLOG.@SC");
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.shown;
    // The counters of this board were not edited, so the failed call is its first and takes number
    // 1.
    EXPECT_EQ(fresh.counters().caller_number, 1) << "the call still counts";
  }
}

TEST_F(EndOfCall, AFailureWhileWaitingEndsQuietlyAndRestarts) {
  load();
  const auto before = tb.snapshot();
  const platform::ProgramEnd end =
      lifecycle::run_call(board, []() -> std::optional<platform::ProgramEnd> {
        // No account is logged on when this is thrown. That is the difference from the failures
        // during a call: the board restarts, but no record is written and the disk stays as it
        // was.
        throw platform::RuntimeError(platform::ErrorNumber::kDeviceIoError, "line");
      });
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_TRUE(tb.snapshot() == before);
}

}  // namespace
}  // namespace tw::testing
