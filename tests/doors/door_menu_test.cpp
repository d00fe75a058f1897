// The door menu: who sees which door, the number prompt, the checks before a door runs, and the
// way to the door utility when a board has no doors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "board/unload_record.h"
#include "doors/door_fixture.h"
#include "store/kit/time_helpers.h"

namespace tw::testing {
namespace {

// Plays callers at the door menu: a test writes the door list and the batch files, a call resumes
// at the main menu, R opens the menu, and typed choices follow. The verdict comes from the screen
// text, from the files left on the board's disk and from the way the program ended. The order of
// steps matters: the list has to be on disk before the call starts, and keys go in after the text
// that should precede them has been seen.
class DoorMenuTest : public DoorBoardTest {
 protected:
  // Account 2 at the main menu, then R.
  Dialogue& open_menu(bool remote = false) {
    // A gtest ASSERT returns without a value, so a helper that hands back the dialogue has to use
    // EXPECT. A missing main menu is recorded as a failure, and the helper still goes on to type
    // R.
    Dialogue& d = start(2, remote);
    EXPECT_TRUE(at_main_menu(d));
    keys(d, "R");
    return d;
  }
  // Leaves the door menu, then the board, and runs the program to its end so that the call log can
  // be read afterwards. A failed ASSERT in here returns from this helper alone; the calling test
  // carries on.
  void log_off(Dialogue& d) {
    keys(d, "Q");
    ASSERT_TRUE(at_main_menu(d));
    keys(d, "OY");
    ASSERT_TRUE(d.run_to_end());
  }
  std::string call_log() { return b.test_pc().read_file("C:\\TWBBS\\DATA\\CALLLOG.@SC"); }
};

// The numbers shown count the doors open to the caller, not the records on disk. The level-30
// caller does not see the level-99 tool in record 2, so Local Game, record 3, appears as 02 and
// the prompt offers 1 to 2.
TEST_F(DoorMenuTest, ListsTheDoorsOpenToTheCallerAndLeavesForTheOneChosen) {
  store::DoorRecord sysop_tool = door("Sysop Tool", "C:\\DOORS\\TOOL.BAT");
  sysop_tool.security_level = 99;
  store::DoorRecord local_game = door("Local Game", "C:\\DOORS\\LOCAL.BAT");
  local_game.local_only = 1;
  const store::DoorRecord hunt = door("Number Hunt", "C:\\DOORS\\HUNT.BAT");
  set_doors({hunt, sysop_tool, local_game});
  // The chosen door needs its batch file; without one the choice would end at the out-of-service
  // message.
  write_batch(hunt);
  Dialogue& d = open_menu();
  ASSERT_TRUE(d.expect("\xB3 01 \xB3 Number Hunt"));
  ASSERT_TRUE(d.expect("\xB3 02 \xB3 Local Game")) << "a local call may run a local door";
  ASSERT_TRUE(d.expect("Enter door number [1-2], (?), (Q)uit: "));
  // Looked up once the prompt is out, when the list has been printed; before that a missing name
  // would prove nothing.
  EXPECT_EQ(d.local().all().find("Sysop Tool"), std::string::npos);
  d.type("1\r");
  ASSERT_TRUE(d.expect(" Please wait .. Loading Number Hunt "));
  ASSERT_TRUE(d.run_to_end());

  const platform::ProgramEnd& end = *b.last_end();
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kLeftForDoor);
  EXPECT_EQ(end.go_bat, kGoBat);
  EXPECT_EQ(end.unload, kUnloadFile);
  EXPECT_GT(end.time_limit_seconds, 60) << "the caller's time and a margin";
  // The use is counted on leaving for the door, not on coming back from it.
  EXPECT_EQ(doors()[0].times_used, 1);
  EXPECT_EQ(b.test_pc().read_file(kGoBat), b.test_pc().read_file("C:\\DOORS\\HUNT.BAT"));
  // Thirteen characters cover the account number 2, its line end and the name, which is stored in
  // capitals but written as John Smith.
  const std::string chain = b.test_pc().read_file("C:\\TWBBS\\CHAIN.TXT");
  EXPECT_EQ(chain.substr(0, 13), "2\r\nJohn Smith") << chain;
  for (const char* file : {"C:\\TWBBS\\CHAIN.TXT", kUnloadFile}) {
    struct stat st {};
    ASSERT_EQ(::stat(b.test_pc().dos().resolve(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600) << file << " is the board's user's alone";
  }
  const board::UnloadRecord unload = board::parse_unload_record(b.test_pc().read_file(kUnloadFile));
  EXPECT_EQ(unload.account_number, 2);
  EXPECT_NE(unload.activity.find("Ran Door --> Number Hunt"), std::string::npos);
}

TEST_F(DoorMenuTest, OneOrTwoDigitsChooseADoorAndOthersAskAgain) {
  std::vector<store::DoorRecord> many;
  // NONE.BAT is not written, so a valid choice is logged as out of service and the menu asks again
  // instead of leaving.
  for (int k = 1; k <= 12; ++k)
    many.push_back(door("Door " + store::ZeroPad(k, 2), "C:\\DOORS\\NONE.BAT"));
  set_doors(many);
  Dialogue& d = open_menu(true);
  // Two digits are a full choice, so 12 and 13 go without Enter; a single digit needs it, as 1
  // could still become 10, 11 or 12.
  for (const char* choice : {"12", "1\r", "0\r", "13"}) {
    ASSERT_TRUE(d.expect("Enter door number [1-12], (?), (Q)uit: "));
    keys(d, choice);
  }
  ASSERT_TRUE(d.expect("Enter door number [1-12], (?), (Q)uit: "));
  log_off(d);
  const std::string log = call_log();
  const size_t twelve = log.find("_Door 'Door 12' out of service!_");
  const size_t one = log.find("_Door 'Door 01' out of service!_");
  ASSERT_NE(twelve, std::string::npos) << log;
  ASSERT_NE(one, std::string::npos) << log;
  EXPECT_LT(twelve, one);
  // The search starts just behind the entry for door 1, the last valid choice, where an entry made
  // by 0 or 13 would stand.
  EXPECT_EQ(log.find("_Door '", one + 1), std::string::npos) << "0 and 13 choose nothing";
  EXPECT_NE(d.remote().all().find("That door is out of service for now."), std::string::npos);
}

// A local logon's door would run at the console, which an attached console cannot lend: it is
// refused there and nothing is left for the host loop to run.
TEST_F(DoorMenuTest, ALocalLogonAtAnAttachedConsoleRunsNoDoor) {
  const store::DoorRecord hunt = door("Number Hunt", "C:\\DOORS\\HUNT.BAT");
  set_doors({hunt});
  // With the batch file in place, a missing file can not be the reason for the refusal.
  write_batch(hunt);
  b.test_pc().set_console_attached(true);
  Dialogue& d = open_menu();
  ASSERT_TRUE(d.expect("Enter door number [1-1], (?), (Q)uit: "));
  d.type("1\r");
  ASSERT_TRUE(
      d.expect("Doors at a local logon need the board's own console, not an attached one."));
  ASSERT_TRUE(d.expect("Enter door number [1-1], (?), (Q)uit: "));
  EXPECT_FALSE(b.test_pc().file_exists(kGoBat));
  EXPECT_EQ(doors()[0].times_used, 0);
  log_off(d);
}

// The batch file is left out on purpose: a level-30 caller reads that the door is out of service,
// while level 99 is given the full path.
TEST_F(DoorMenuTest, ASysopIsToldWhichBatchFileIsMissing) {
  set_doors({door("Broken", "C:\\DOORS\\GONE.BAT")});
  Dialogue& d = start(1, false);
  ASSERT_TRUE(d.expect(kMainMenu));
  d.type("R");
  ASSERT_TRUE(d.expect("Enter door number [1-1], (?), (Q)uit: "));
  d.type("1\r");
  ASSERT_TRUE(d.expect("Filename --> C:\\DOORS\\GONE.BAT not found!"));
}

TEST_F(DoorMenuTest, ALevel98CallerRunsALocalDoorRemotelyAndAnAnsiDoorNeedsAnsi) {
  store::UserRecord cosysop = make_user("CO SYSOP", "PW", 98);
  // Set before the call starts, because resume() reads this flag to decide which prompt
  // at_main_menu() waits for.
  cosysop.ansi = 0;
  b.add_user(cosysop);
  store::DoorRecord local_game = door("Local Game", "C:\\DOORS\\LOCAL.BAT");
  local_game.local_only = 1;
  store::DoorRecord fancy = door("Fancy", "C:\\DOORS\\FANCY.BAT");
  fancy.needs_ansi = 1;
  set_doors({local_game, fancy});
  write_batch(local_game);
  write_batch(fancy);
  Dialogue& d = start(3, true);
  ASSERT_TRUE(at_main_menu(d));
  keys(d, "R");
  // Without ANSI the list comes in plain columns. Fancy is listed although this caller can not run
  // it: ANSI is checked when the door is chosen.
  ASSERT_TRUE(d.expect_remote("  01  Local Game"));
  ASSERT_TRUE(d.expect_remote("  02  Fancy"));
  keys(d, "2\r");
  ASSERT_TRUE(d.expect_remote("That door needs ANSI graphics"));
  ASSERT_TRUE(d.expect("Enter door number [1-2], (?), (Q)uit: "));
  keys(d, "1\r");
  ASSERT_TRUE(d.expect_remote(" Please wait .. Loading Local Game "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(b.last_end()->kind, platform::ProgramEnd::Kind::kLeftForDoor);
  EXPECT_FALSE(b.port().is_open()) << "the port is closed for the door";
  EXPECT_TRUE(b.modem().connected()) << "with the caller still on the line";
}

// Both doors ask for level 99, one more than this caller has, so his list is empty while the door
// count is 2. The offer to create a door area belongs to a count of 0.
TEST_F(DoorMenuTest, ASysopFacingOnlyDoorsAboveHisLevelIsNotOfferedANewDoorList) {
  b.add_user(make_user("CO SYSOP", "PW", 98));
  store::DoorRecord top = door("Top Secret", "C:\\DOORS\\TOP.BAT");
  top.security_level = 99;
  set_doors({top, top});
  const auto before = b.snapshot();
  Dialogue& d = start(3, false);
  ASSERT_TRUE(d.expect(kMainMenu));
  d.type("R");
  ASSERT_TRUE(d.expect("There are no external programs available!"));
  ASSERT_TRUE(d.expect(kMainMenu));
  EXPECT_EQ(d.local().all().find("Create a new DOOR-area?"), std::string::npos);
  EXPECT_EQ(doors().size(), 2u);
  EXPECT_EQ(b.test_pc().read_file(kDoorData), before.at("TWBBS/DATA/DOORDATA.@SC"));
}

TEST_F(DoorMenuTest, ASysopOnABoardWithoutDoorsCreatesTheFirstOne) {
  set_doors({});
  Dialogue& d = start(1, false);
  ASSERT_TRUE(d.expect(kMainMenu));
  d.type("R");
  ASSERT_TRUE(d.expect("There are no external programs available!"));
  ASSERT_TRUE(d.expect("Create a new DOOR-area? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect(" Tarnwick Door Utility "));
  ASSERT_TRUE(d.expect("Current door --> A New Door program!  \xC4  (#1)"));
  d.type("Q");
  ASSERT_TRUE(d.expect(kMainMenu));
  ASSERT_EQ(doors().size(), 1u);
  EXPECT_EQ(doors()[0].batch_file.trimmed(), "C:\\TWBBS\\BATCH\\GENERIC.BAT");
}

TEST_F(DoorMenuTest, ADoorCountBeyondTheFileIsCutToTheDoorsThere) {
  set_doors({door("One", "C:\\DOORS\\ONE.BAT"), door("Two", "C:\\DOORS\\TWO.BAT")});
  // Has to follow set_doors(), which writes the true count itself. The file holds two records of
  // 128 bytes, so the menu offers 1 to 2 whatever the count claims.
  b.edit_counters([](store::SystemCounters& c) { c.door_count = 5; });
  Dialogue& d = open_menu();
  ASSERT_TRUE(d.expect("Enter door number [1-2], (?), (Q)uit: "));
}

}  // namespace
}  // namespace tw::testing
