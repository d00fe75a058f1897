// The sysop module: its entry, the caller log, the passwords, the files menu, the bulk edit's
// ranges, the drop to DOS and the way back to the main menu.
#include "sysop/sysop_module.h"
#include "board/store_access.h"

#include <gtest/gtest.h>

#include <optional>

#include "store/doors/door_record.h"
#include "store/kit/record_layout.h"
#include "store/system/system_counters.h"
#include "store/users/user_file.h"
#include "sysop/sysop_module_parts.h"
#include "sysop_fixture.h"

namespace tw::sysop {
namespace {

using terminal::colour;
using testing::Dialogue;

// Drives sysop_module through its command prompt and compares what the console shows with what is
// changed in memory and on disk. module starts one run in a Dialogue and keeps its result in next;
// command waits for the module's prompt before typing a key, and leave quits and lets the run
// finish. Files, accounts and counters are set up before the command that reads them. The board
// outlives the dialogues, so a test that starts several runs carries its state from one to the
// next and resets what must not carry over.
class SysopModuleTest : public testing::SysopTest {
 protected:
  static constexpr const char* kCallLog = "C:\\TWBBS\\DATA\\CALLLOG.@SC";
  static constexpr const char* kBatch = "C:\\TWBBS\\BATCH\\";
  // Level 99 lets the caller into the module, and ansi 0 keeps the output plain enough to be
  // searched as text. The call log and batch paths are set because the module finds these files
  // through board.files.
  SysopModuleTest() {
    board.user.security_level = 99;
    board.user.ansi = 0;
    board.files[store::FileNameTable::kCallLog] = kCallLog;
    board.files[store::FileNameTable::kBatch] = kBatch;
  }
  Dialogue module() {
    // next is assigned when sysop_module returns, so it can be trusted after run_to_end has
    // succeeded. Until then it still holds the result of an earlier run, or nothing.
    return Dialogue(test_pc, [this](platform::Pc&) { next = sysop_module(board); });
  }
  // The keys after the module's prompt.
  void command(Dialogue& d, std::string_view key) {
    // Waiting for the prompt first keeps the key from being taken by a question or a listing that
    // is still in progress.
    ASSERT_TRUE(d.expect("<Sysop module><?/Hlp>: "));
    d.type(key);
  }
  void leave(Dialogue& d) {
    command(d, "Q");
    ASSERT_TRUE(d.run_to_end());
  }
  // Reads the counters file anew on each call. Comparing it with board.counters tells a change
  // that was saved from one made in memory.
  store::SystemCounters saved_counters() {
    return store::parse_system_counters(test_pc.read_file(kCounters));
  }
  std::optional<SysopNext> next;
};

TEST_F(SysopModuleTest, TheCallerLogIsShownAndCleared) {
  // Without expert mode the module lists its commands on entry. The later runs set expert to 1 and
  // go straight to the log notice.
  board.user.expert = 0;
  {
    Dialogue d = module();
    ASSERT_TRUE(d.expect("Sysop commands."));
    ASSERT_TRUE(d.expect("End of commands."));
    command(d, "V");
    ASSERT_TRUE(d.expect("There are no calls in the log."));
    leave(d);
    // With no calls counted, the notice on entry must be absent and not say 0.
    EXPECT_EQ(d.local().all().find("call(s) in the log"), std::string::npos);
  }
  test_pc.write_file(kCallLog, "Call: 12 John Smith\r\n");
  board.counters.caller_log_count = 3;
  board.user.expert = 1;
  // The answer N comes first because Y erases the file that both passes read.
  for (const bool clear : {false, true}) {
    // The activity text is compared as a whole below, so the entry of the first pass has to be
    // gone before the second.
    board.activity.reset();
    Dialogue d = module();
    ASSERT_TRUE(d.expect("There are 3 call(s) in the log."));
    ASSERT_TRUE(d.expect("Type 'V' to view/clear the log."));
    command(d, "V");
    ASSERT_TRUE(d.expect("Call: 12 John Smith"));
    ASSERT_TRUE(d.expect("Clear the log?"));
    d.type(clear ? "Y" : "N");
    leave(d);
    // File and count go together: N keeps both the file and the 3, Y erases the file and sets the
    // count to 0.
    EXPECT_EQ(test_pc.file_exists(kCallLog), !clear);
    EXPECT_EQ(board.counters.caller_log_count, clear ? 0 : 3);
    EXPECT_EQ(activity(),
              "\r" + colour(4) + (clear ? "Viewed/Killed log." : "Viewed log.") + colour(0) + ",");
  }
  EXPECT_EQ(saved_counters().caller_log_count, 0) << "kept on disk at once";
}

TEST_F(SysopModuleTest, PasswordsAreChangedButNeverShown) {
  board.counters.new_user_password = "SECRET";
  board.counters.sysop_password = "WIZARD";
  // The steps run in one visit, each on the passwords left by the one before. ZERO is stored as
  // *=* for new users but as the plain word for the sysop, and NONE is stored as *-* for either.
  // The one-letter X is refused and leaves SECRET in place.
  const struct {
    const char* entry;
    const char* typed;
    const char* new_user;
    const char* sysop;
    const char* listed;  // what the list then says of the new-user password
  } steps[] = {
      {"1", "X", "SECRET", "WIZARD", "xxxxxxxxxx"},  // too short: nothing changed
      {"1", "ZERO", "*=*", "WIZARD", "New users locked out"},
      {"2", "ZERO", "*=*", "ZERO", "New users locked out"},  // ZERO is a password for the sysop
      {"1", "NONE", "*-*", "ZERO", "No password"},
      {"2", "NONE", "*-*", "*-*", "No password"},
      {"1", "OPENUP", "OPENUP", "*-*", "xxxxxxxxxx"},
  };
  Dialogue d = module();
  command(d, "P");
  ASSERT_TRUE(d.expect("Current new user logon password:  xxxxxxxxxx"));
  for (const auto& s : steps) {
    ASSERT_TRUE(d.expect("Choose [1-2] <Q/Quit>: "));
    d.type(s.entry);
    // The lock-out hint belongs to entry 1. For entry 2 the test waits for the hint on NONE.
    ASSERT_TRUE(d.expect(std::string(s.entry) == "1" ? "Type ZERO to lock out ALL new users."
                                                     : "Type NONE to clear any current password."));
    d.type(std::string(s.typed) + "\r");
    ASSERT_TRUE(d.expect(std::string("Current new user logon password:  ") + s.listed)) << s.typed;
    EXPECT_EQ(board.counters.new_user_password, s.new_user);
    EXPECT_EQ(board.counters.sysop_password, s.sysop);
  }
  ASSERT_TRUE(d.expect("Choose [1-2] <Q/Quit>: "));
  // Read while the password menu is still open, so the save cannot come from leaving the menu or
  // the module.
  EXPECT_EQ(saved_counters().new_user_password, "OPENUP") << "kept on disk at once";
  d.type("Q");
  leave(d);
  const std::string shown = d.local().all();
  EXPECT_EQ(shown.find("SECRET"), std::string::npos);
  EXPECT_EQ(shown.find("WIZARD"), std::string::npos);
  // The list is shown again right after a password is typed. An echo of the new password would
  // stand directly before it, and that is the text looked for here.
  EXPECT_EQ(shown.find("OPENUP\n    Current"), std::string::npos);
}

TEST_F(SysopModuleTest, TheFilesMenuNeedsTheFullScreenEditor) {
  // Editor mode 0 makes F answer with the refusal and return to the module's prompt, which the
  // next command waits for.
  board.user.editor_mode = 0;
  Dialogue d = module();
  command(d, "F");
  ASSERT_TRUE(d.expect("You must be using the full-screen editor for this."));
  command(d, "Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(d.local().all().find("Files menu."), std::string::npos);
}

TEST_F(SysopModuleTest, TheFilesMenuNamesFilesAndErasesTheDailyBulletin) {
  board.user.editor_mode = 1;
  test_pc.write_file(kText + std::string("DAILY.TXT"), "Hello all\r\n");
  // A value other than 0, so that the reset made by erasing the bulletin can be seen both in
  // memory and on disk.
  board.counters.bulletin_marker = 999999999;
  Dialogue d = module();
  command(d, "F");
  ASSERT_TRUE(d.expect("End of files menu."));
  // Digits stand for fixed files, while T and B take a typed name in the text or the batch
  // directory. Names are turned to capitals and get the directory's extension if they have none:
  // go becomes GO.BAT, but notes.doc keeps its own. Each offer is declined, so no editor is
  // opened.
  const struct {
    const char* keys;
    const char* asked;
  } offers[] = {
      {"1", "Edit C:\\TWBBS\\TEXT\\NEWUSER.TXT?"},
      {"4", "Edit C:\\TWBBS\\TEXT\\HATELIST.TXT?"},
      {"Tbulletin\r", "Edit C:\\TWBBS\\TEXT\\BULLETIN.TXT?"},  // the directory's own extension
      {"Bgo\r", "Edit C:\\TWBBS\\BATCH\\GO.BAT?"},
      {"Tnotes.doc\r", "Edit C:\\TWBBS\\TEXT\\NOTES.DOC?"},
  };
  for (const auto& o : offers) {
    ASSERT_TRUE(d.expect("Choose [?]=list again: "));
    d.type(o.keys);
    ASSERT_TRUE(d.expect(o.asked)) << o.keys;
    d.type("N");
  }
  ASSERT_TRUE(d.expect("Choose [?]=list again: "));
  // A lone backslash names no file; the menu asks for its next choice without offering an edit.
  d.type("T\\\r");  // a directory, no file: nothing
  ASSERT_TRUE(d.expect("Choose [?]=list again: "));
  d.type("D");
  ASSERT_TRUE(d.expect("Erase daily bulletin?"));
  d.type("Y");
  ASSERT_TRUE(d.expect("Deleting .. Deleted!"));
  ASSERT_TRUE(d.expect("Choose [?]=list again: "));
  d.type("Q");
  leave(d);
  EXPECT_FALSE(test_pc.file_exists(kText + std::string("DAILY.TXT")));
  EXPECT_EQ(board.counters.bulletin_marker, 0);
  EXPECT_EQ(saved_counters().bulletin_marker, 0);
}

TEST(FileOfDirectory, KeepsEveryNameInItsDirectory) {
  constexpr std::string_view kDir = "C:\\TWBBS\\TEXT\\";
  // nullopt means refused. Accepted answers come back in capitals, with .TXT added where there is
  // no extension, and a bare name is put into the directory. The 8.3 form is exact: 12345678.ABC
  // passes, while 123456789.TXT and X.TEXT do not. Other drives and directories, .., either kind
  // of slash, spaces and the device names NUL and CON are refused. The case with an explicit
  // length keeps its embedded zero byte; built from the bare literal, the view would end at X and
  // be accepted.
  const struct {
    std::string_view answer;
    std::optional<std::string> file;
  } cases[] = {
      {"C:\\TWBBS\\TEXT\\BULLETIN", "C:\\TWBBS\\TEXT\\BULLETIN.TXT"},
      {"c:\\twbbs\\text\\notes.doc", "C:\\TWBBS\\TEXT\\NOTES.DOC"},
      {"README", "C:\\TWBBS\\TEXT\\README.TXT"},  // the directory erased: the name alone
      {"C:\\TWBBS\\TEXT\\12345678.ABC", "C:\\TWBBS\\TEXT\\12345678.ABC"},
      {"C:\\TWBBS\\TEXT\\..\\DATA\\X.TX", std::nullopt},
      {"C:\\TWBBS\\TEXT\\..", std::nullopt},
      {"C:\\TWBBS\\TEXT\\SUB\\X.TXT", std::nullopt},
      {"C:\\TWBBS\\DATA\\USERS.@SC", std::nullopt},
      {"\\X.TXT", std::nullopt},
      {"C:X.TXT", std::nullopt},
      {"D:\\TWBBS\\TEXT\\X.TXT", std::nullopt},
      {"C:\\TWBBS\\TEXT\\/ETC/PASSWD", std::nullopt},
      {"/ETC/PASSWD", std::nullopt},
      {std::string_view("C:\\TWBBS\\TEXT\\X\0Y.TXT", 22), std::nullopt},
      {"C:\\TWBBS\\TEXT\\123456789.TXT", std::nullopt},
      {"C:\\TWBBS\\TEXT\\X.TEXT", std::nullopt},
      {"C:\\TWBBS\\TEXT\\A.B.C", std::nullopt},
      {"C:\\TWBBS\\TEXT\\NUL", std::nullopt},
      {"C:\\TWBBS\\TEXT\\CON.TXT", std::nullopt},
      {"C:\\TWBBS\\TEXT\\A B.TXT", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(file_of_directory(c.answer, kDir, ".TXT"), c.file) << c.answer;
}

// Answers that leave the directory are refused and nothing is asked or written.
TEST_F(SysopModuleTest, TheFilesMenuEditsNothingOutsideItsDirectories) {
  board.user.editor_mode = 1;
  Dialogue d = module();
  command(d, "F");
  // One answer climbs out of the text directory and one out of the batch directory, so both
  // typed-name choices are covered.
  for (const char* keys : {"T..\\DATA\\X.TX\r", "B..\\GO\r"}) {
    ASSERT_TRUE(d.expect("Choose [?]=list again: "));
    d.type(keys);
    ASSERT_TRUE(d.expect("Only a plain file name such as NAME.EXT, in C:\\TWBBS\\")) << keys;
  }
  ASSERT_TRUE(d.expect("Choose [?]=list again: "));
  d.type("Q");
  leave(d);
  // The refusal has to come before the edit question. This searches the whole console text of the
  // visit, not just the last answer.
  EXPECT_EQ(d.local().all().find("Edit C:"), std::string::npos);
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\DATA\\X.TX"));
}

// On a remote call F changes no file the board runs as a batch file (a .BAT anywhere, or a door's
// batch file whatever its name) unless tarnwick.conf allows it; other files it edits as ever.
TEST_F(SysopModuleTest, ARemoteCallEditsNoBatchFileTheBoardRunsUnlessAllowed) {
  board.user.editor_mode = 1;
  // DOORDATA.@SC is laid in this directory below, so the path has to be set for the door's record
  // to be found.
  board.files[store::FileNameTable::kData] = "C:\\TWBBS\\DATA\\";
  store::DoorRecord door = store::new_door_record(kBatch, "Aug 05, 1992");
  // The door runs a file with the extension .TXT from the text directory. That covers the rule
  // which the extension alone would miss.
  door.batch_file = std::string(kText) + "GAME.TXT";
  test_pc.write_file("C:\\TWBBS\\DATA\\DOORDATA.@SC", store::encode_record(door));
  // The count has to agree with the single record just written to the door file.
  board.counters.door_count = 1;
  // No dialogue is given because the line is set up once and each pass below makes its own; the
  // checks read the console side.
  call_in();
  // A name in the batch directory that gets .BAT added, a .BAT typed for the text directory, and
  // the door's GAME.TXT, typed without its extension. The check therefore has to work on the
  // completed path and not on the typed answer.
  const char* const refused[] = {"Bdosdrop\r", "Tgo.bat\r", "Tgame\r"};
  for (const bool allowed : {false, true}) {
    board.host.remote_batch_editing = allowed;
    Dialogue d = module();
    command(d, "F");
    for (const char* keys : refused) {
      ASSERT_TRUE(d.expect("Choose [?]=list again: "));
      d.type(keys);
      if (allowed) {
        ASSERT_TRUE(d.expect("Edit C:\\TWBBS\\")) << keys;
        d.type("N");
      } else {
        ASSERT_TRUE(d.expect("No batch file is changed from a remote call (see tarnwick.conf)."))
            << keys;
      }
    }
    ASSERT_TRUE(d.expect("Choose [?]=list again: "));
    // An ordinary text file is offered in both passes, whether batch editing is allowed or not.
    d.type("Tbulletin\r");
    ASSERT_TRUE(d.expect("Edit C:\\TWBBS\\TEXT\\BULLETIN.TXT?"));
    d.type("N");
    ASSERT_TRUE(d.expect("Choose [?]=list again: "));
    d.type("Q");
    leave(d);
    // Both sides are booleans: the offer to edit DOSDROP.BAT is absent exactly when editing is not
    // allowed.
    EXPECT_EQ(d.local().all().find("Edit C:\\TWBBS\\BATCH\\DOSDROP.BAT?") == std::string::npos,
              !allowed);
  }
  EXPECT_FALSE(test_pc.file_exists(std::string(kBatch) + "DOSDROP.BAT"));
}

TEST_F(SysopModuleTest, AQuitRangeOfUsersSearchesNoRecord) {
  add_user(3, "ANN", "PW", 10);
  Dialogue d = module();
  command(d, "B");
  ASSERT_TRUE(d.expect("{1}  Range of users          From 1 to 3"));
  ASSERT_TRUE(d.expect("{4}  Security level          From 0 to 99"));
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("1");
  ASSERT_TRUE(d.expect("Enter starting number, [1-3 {CR = 1]: "));
  // Q in place of a number sets the range to 0 to 0 and does not restore 1 to 3. Accounts start at
  // 1, so the search that follows matches nobody and still reports its normal end.
  d.type("Q\r");
  ASSERT_TRUE(d.expect("{1}  Range of users          From 0 to 0"));
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("S");
  ASSERT_TRUE(d.expect("Starting the search.."));
  ASSERT_TRUE(d.expect("Search completed.."));
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("Q");
  leave(d);
  EXPECT_EQ(d.local().all().find("not available"), std::string::npos) << "no editor opened";
}

TEST_F(SysopModuleTest, TheBulkEditsRangesLastUntilTheModuleIsLeft) {
  // Both passes expect 0 to 99 at first. The second would find 10 to 20 if the ranges outlived the
  // module, while within one visit they must still be there when B is chosen again.
  for (const char* entry : {"first", "second"}) {
    Dialogue d = module();
    command(d, "B");
    ASSERT_TRUE(d.expect("{4}  Security level          From 0 to 99")) << entry;
    ASSERT_TRUE(d.expect("(Q)uit: "));
    d.type("4");
    ASSERT_TRUE(d.expect("Enter starting number, [0-99 {CR = 0]: "));
    d.type("10\r");
    // The start just given becomes the lower bound of the end, here 10, so a range cannot be
    // entered backwards.
    ASSERT_TRUE(d.expect("Enter ending number, [10-99 {CR = 99]: "));
    d.type("20\r");
    ASSERT_TRUE(d.expect("(Q)uit: "));
    d.type("Q");
    command(d, "B");
    ASSERT_TRUE(d.expect("{4}  Security level          From 10 to 20")) << entry;
    ASSERT_TRUE(d.expect("(Q)uit: "));
    d.type("Q");
    leave(d);
  }
}

TEST_F(SysopModuleTest, UtilitiesLoggingOffAndALoweredLevelLeaveTheModule) {
  // Each of these keys ends the run at once. The result in next tells the caller of sysop_module
  // which utility to open, or kLeave for none.
  const struct {
    const char* key;
    SysopNext next;
  } cases[] = {{"M", SysopNext::kSubBoardUtility},
               {"T", SysopNext::kDirectoryUtility},
               {"R", SysopNext::kDoorUtility},
               {"Q", SysopNext::kLeave}};
  for (const auto& c : cases) {
    Dialogue d = module();
    command(d, c.key);
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(next, c.next) << c.key;
  }
  {
    Dialogue d = module();
    command(d, "O");
    ASSERT_TRUE(d.expect("Sysop: log off? [y/N]: "));
    d.type("Y");
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(board.call.end_reason(), board::CallEnd::kLoggedOff);
  }
  // The log-off in the block before ended the call; it has to be marked as going on again or the
  // next run would find it ended.
  board.call.carry_on();
  Dialogue d = module();
  ASSERT_TRUE(d.expect("<Sysop module><?/Hlp>: "));
  // The level is lowered while the module is waiting for a key. It takes effect at the next
  // command, even a harmless one such as ?, so the check is repeated inside the loop and not made
  // on entry alone.
  board.user.security_level = 97;
  d.type("?");
  ASSERT_TRUE(d.run_to_end()) << "back to the main menu at the next command";
  EXPECT_EQ(next, SysopNext::kLeave);
}

TEST_F(SysopModuleTest, TheDropToDosNeedsTheSysopsOwnBatchFile) {
  Dialogue d = module();
  // Three tries in one visit: without the batch file there is no question, with the file and N
  // nothing is logged, and with Y the drop is logged and the call ends for a door.
  command(d, "D");
  ASSERT_TRUE(d.expect("The DOSDROP.BAT file is not in C:\\TWBBS\\BATCH\\!"));
  test_pc.write_file(std::string(kBatch) + "DOSDROP.BAT", "@echo off\r\n");
  command(d, "D");
  ASSERT_TRUE(d.expect("Jump to MS-DOS shell? [y/N]: "));
  d.type("N");
  EXPECT_EQ(activity().find("DROP TO DOS"), std::string::npos);
  command(d, "D");
  ASSERT_TRUE(d.expect("Jump to MS-DOS shell? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.run_to_end()) << "the call leaves the board";
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kLeftForDoor);
  EXPECT_NE(activity().find("\r" + colour(8) + "_DROP TO DOS!_" + colour(0)), std::string::npos);
  // The contents of DOSDROP.BAT have to arrive unchanged in GO.BAT in the board's own directory.
  EXPECT_EQ(test_pc.read_file("C:\\TWBBS\\GO.BAT"), "@echo off\r\n") << "the sysop's own file";
}

// At a local logon the drop runs at the console, which an attached console cannot lend; a remote
// call's drop runs on the caller's line whatever the console.
TEST_F(SysopModuleTest, AnAttachedConsoleRefusesTheLocalDropToDos) {
  // The batch file is present from the start, so that the refusal below comes from the attached
  // console and not from a missing file.
  test_pc.write_file(std::string(kBatch) + "DOSDROP.BAT", "@echo off\r\n");
  test_pc.set_console_attached(true);
  {
    Dialogue d = module();
    command(d, "D");
    ASSERT_TRUE(d.expect("No drop to DOS at an attached console: detach and use your shell."));
    leave(d);
    EXPECT_EQ(d.local().all().find("Jump to MS-DOS shell?"), std::string::npos);
  }
  call_in();
  // A remote drop is refused without a sysop password, so one is set to let this half reach the
  // question. The console stays attached throughout, which shows that it does not matter to a
  // remote call.
  board.counters.sysop_password = "WIZARD";
  Dialogue d = module();
  command(d, "D");
  ASSERT_TRUE(d.expect("Jump to MS-DOS shell? [y/N]: "));
  d.type("N");
  leave(d);
}

// The remote drop to DOS is a shell for whoever is on the line: refused while no sysop password
// is set, offered once one is. At the console it needs none.
TEST_F(SysopModuleTest, TheRemoteDropToDosNeedsASysopPassword) {
  test_pc.write_file(std::string(kBatch) + "DOSDROP.BAT", "@echo off\r\n");
  call_in();
  {
    Dialogue d = module();
    command(d, "D");
    ASSERT_TRUE(d.expect("No sysop password is set: the drop to DOS is for the console."));
    leave(d);
    // The refusal replaces the question; asking first and refusing afterwards would fail here.
    EXPECT_EQ(d.local().all().find("Jump to MS-DOS shell?"), std::string::npos);
  }
  // The same remote call and the same batch file now lead to the question, so the password is the
  // one thing that made the difference.
  board.counters.sysop_password = "WIZARD";
  Dialogue d = module();
  command(d, "D");
  ASSERT_TRUE(d.expect("Jump to MS-DOS shell? [y/N]: "));
  d.type("N");
  leave(d);
  EXPECT_FALSE(board.call.ending());
}

TEST_F(SysopModuleTest, AUserIsEditedByNumberAndAnotherBecome) {
  add_user(3, "ANN LEE", "PW", 10);
  // Starts at 1 so that the change to 2 made by becoming another user can be told apart from a
  // value left alone.
  board.call.index_rebuild_due = 1;
  Dialogue d = module();
  command(d, "E");
  ASSERT_TRUE(d.expect("Q/Quit"));
  d.type("3\r");
  ASSERT_TRUE(d.expect("Edit this user?"));
  d.type("Y");
  ASSERT_TRUE(d.expect(" Editing account #3 "));
  // Field 7 holds the file points, as the stored record of account 3 confirms further down.
  d.type("7");
  ASSERT_TRUE(d.expect("[0-9999]:  "));
  d.type("250\r");
  d.type("Q");
  command(d, "C");
  ASSERT_TRUE(d.expect(" Change into another user... "));
  ASSERT_TRUE(d.expect("Q/Quit"));
  d.type("ANN LEE\r");
  ASSERT_TRUE(d.expect("Become this user?"));
  // Changed in memory after the question is already on the screen. If the module did not write the
  // sysop's record before switching accounts, these 77 calls would be lost.
  board.user.calls = 77;  // the sysop's record as this call has it
  d.type("Y");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(next, SysopNext::kLeave);
  EXPECT_EQ(board::read_user(board, 3).file_points, 250);
  EXPECT_EQ(board::read_user(board, 2).calls, 77) << "the sysop's own record is written first";
  // The switch leaves the account number and the name to log on with. The module ends with kLeave
  // and does not carry on as the new user.
  EXPECT_EQ(board.call.account_number, 3);
  EXPECT_EQ(board.work.name.trimmed(), "ANN LEE");
  EXPECT_EQ(board.call.user_name, "*-*") << "the main menu's mark to log the new account on";
  EXPECT_EQ(board.call.index_rebuild_due, 2);
  EXPECT_NE(activity().find("\r" + colour(8) + "_John Smith <became> Ann Lee_" + colour(0)),
            std::string::npos);
}

TEST_F(SysopModuleTest, KillingAllMailClearsEveryMailboxAndTheCallersNoticesInMemory) {
  store::UserRecord& ann = add_user(3, "ANN LEE", "PW", 10);
  ann.mail_waiting = "00001";
  ann.notices = "Bob read your letter.\r";
  // Ann's record is changed through a reference into the test's users; it has to be saved before
  // the module can find it on disk.
  save_user(3);
  board.user.mail_waiting = "00002";
  board.user.notices = "Ann read your letter.\r";
  // The caller's mail count and notices are put on disk as well as in memory, so that clearing one
  // of the two would be noticed.
  board::write_user(board, 2, board.user);
  Dialogue d = module();
  command(d, "K");
  ASSERT_TRUE(d.expect("Delete ALL mail?"));
  d.type("N");  // the first no ends it
  command(d, "K");
  ASSERT_TRUE(d.expect("Delete ALL mail?"));
  d.type("Y");
  ASSERT_TRUE(d.expect("ARE YOU SURE?!?"));
  d.type("N");
  // Yes to the first question and no to the second must leave the mailboxes as they were.
  EXPECT_EQ(board::read_user(board, 3).mail_waiting.trimmed(), "00001");
  command(d, "K");
  ASSERT_TRUE(d.expect("Delete ALL mail?"));
  d.type("Y");
  ASSERT_TRUE(d.expect("ARE YOU SURE?!?"));
  d.type("Y");
  ASSERT_TRUE(d.expect("Ok..  Deleting all mail now .. Done!"));
  leave(d);
  // The caller's stored record is checked together with Ann's: killing the mail reaches the
  // accounts on file, including the one that is logged on.
  for (const int account : {2, 3}) {
    EXPECT_EQ(board::read_user(board, account).mail_waiting.trimmed(), "") << account;
    EXPECT_EQ(board::read_user(board, account).notices.trimmed(), "") << account;
  }
  // The caller's record in memory, which the end of the call writes back, is cleared too.
  EXPECT_EQ(board.user.mail_waiting.trimmed(), "");
  EXPECT_EQ(board.user.notices.trimmed(), "");
  EXPECT_NE(activity().find("\r" + colour(9) + " All mail killed.. " + colour(0)),
            std::string::npos);
}

TEST_F(SysopModuleTest, TheBulkEditOpensTheEditorOnlyWithinTheRanges) {
  // With the range 10 to 20, accounts 3 and 5 lie on its two ends and must be opened, account 4
  // with level 50 is passed over, and account 6 with 15 would match but comes after the search is
  // ended.
  add_user(3, "ANN LEE", "PW", 10);
  add_user(4, "BOB DOE", "PW", 50);
  add_user(5, "CAT POE", "PW", 20);
  add_user(6, "DAN ROE", "PW", 15);
  Dialogue d = module();
  command(d, "B");
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("4");
  ASSERT_TRUE(d.expect("Enter starting number, [0-99 {CR = 0]: "));
  d.type("10\r");
  ASSERT_TRUE(d.expect("Enter ending number, [10-99 {CR = 99]: "));
  d.type("20\r");
  ASSERT_TRUE(d.expect("{4}  Security level          From 10 to 20"));
  ASSERT_TRUE(d.expect("(Q)uit: "));
  // Marks where the console text stood before the search, so that the checks at the end look at
  // the search's own output.
  const size_t from = d.local().all().size();
  d.type("S");
  // The caller's own account is reported and skipped without opening the editor, and the search
  // goes on to the next one.
  ASSERT_TRUE(d.expect("Can't edit account #2 -- it's yours."));
  ASSERT_TRUE(d.expect(" Editing account #3 "));
  // Return and Q differ in what follows: Return moves the search on to the next matching account,
  // while Q in the editor stops the whole search.
  d.type("\r");  // saved, on to the next
  ASSERT_TRUE(d.expect(" Editing account #5 "));
  d.type("Q");  // ends the search
  ASSERT_TRUE(d.expect("Search completed.."));
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("Q");
  leave(d);
  const std::string searched = d.local().all().substr(from);
  EXPECT_EQ(searched.find("account #4"), std::string::npos) << "level 50";
  EXPECT_EQ(searched.find("account #6"), std::string::npos) << "after the Q";
}

}  // namespace
}  // namespace tw::sysop
