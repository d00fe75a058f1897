// The door utility: stepping through the doors, inserting and removing them (with the batch files
// other doors or the board still need), the batch-file dialogue and the settings.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/store_access.h"
#include "doors/batch_files.h"
#include "doors/door_fixture.h"
#include "lifecycle/start_up.h"
#include "store/doors/door_file.h"
#include "store/kit/record_file.h"
#include "support/crash_points.h"

namespace tw::testing {
namespace {

// Works the door utility from the sysop's seat and also calls the code under it directly: the door
// list file, the rule that keeps a needed batch file, and the batch template. The dialogue tests
// enter through utility() and wait with at() for the current door and the prompt before typing the
// next command. Changes are then read back from disk through doors(), names() and the counters, so
// a right screen over a wrong file still fails. The last test interrupts list changes and lets a
// second board open what is left.
constexpr std::string_view kPrompt = "Enter command. (Q),(?): ";
// Clears the batch directory the batch-file prompt offers, before typing a name of one's own.
const std::string kClearOffer(std::string("c:\\twbbs\\batch\\").size(), '\b');

// A test has to set at least one door before utility(): with an empty list the menu shows no
// number prompt to answer with "!".
class DoorUtilityTest : public DoorBoardTest {
 protected:
  // The sysop, locally, in the door utility by way of the door menu's "!".
  Dialogue& utility() {
    Dialogue& d = start(1, false);
    EXPECT_TRUE(d.expect(kMainMenu));
    d.type("R");
    EXPECT_TRUE(d.expect("(Q)uit: "));
    d.type("!");
    EXPECT_TRUE(d.expect(" Tarnwick Door Utility "));
    return d;
  }
  // The prompt with the current door.
  static bool at(Dialogue& d, std::string_view name, int number) {
    // The door line is awaited first and the prompt after it, so a true result means that the
    // utility has redrawn the door and is ready for a command.
    return d.expect("Current door --> " + std::string(name) + "  \xC4  (#" +
                    std::to_string(number) + ")") &&
           d.expect(kPrompt);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const store::DoorRecord& d : doors())
      out.push_back(d.name.trimmed());
    return out;
  }
  // Answers both questions but does not wait for what follows, since that differs: the next door,
  // the one before it, or the main menu when the list is gone.
  void kill(Dialogue& d) {
    d.type("K");
    ASSERT_TRUE(d.expect("Remove this door program from the BBS [y/N]: "));
    d.type("Y");
    ASSERT_TRUE(d.expect("ARE YOU SURE??  Ok to kill this door? [y/N]: "));
    d.type("Y");
  }
};

TEST_F(DoorUtilityTest, StepsRoundTheListAndSelectsByNumber) {
  set_doors({door("Alpha", "C:\\DOORS\\A.BAT"), door("Beta", "C:\\DOORS\\B.BAT")});
  Dialogue& d = utility();
  ASSERT_TRUE(at(d, "Alpha", 1));
  d.type("-");
  ASSERT_TRUE(at(d, "Beta", 2)) << "before the first comes the last";
  d.type("+");
  ASSERT_TRUE(at(d, "Alpha", 1)) << "after the last comes the first";
  // A number beyond the list is ignored, not cut to the highest door: with two doors, 3 stays on
  // Alpha instead of going to Beta.
  d.type("3\r");
  ASSERT_TRUE(at(d, "Alpha", 1)) << "there is no door 3";
  d.type("2\r");
  ASSERT_TRUE(at(d, "Beta", 2));
  d.type("]");
  ASSERT_TRUE(at(d, "Alpha", 1));
}

TEST_F(DoorUtilityTest, InsertsAfterTheCurrentDoorAndRemovesDoorsWithTheirBatchFiles) {
  const store::DoorRecord a = door("Alpha", "C:\\DOORS\\A.BAT");
  const store::DoorRecord bee = door("Beta", "C:\\DOORS\\B.BAT");
  const store::DoorRecord c = door("Gamma", "C:\\DOORS\\C.BAT");
  set_doors({a, bee, c});
  // The batch files have to exist at the start, or their absence after a removal would say
  // nothing.
  for (const store::DoorRecord& each : {a, bee, c})
    write_batch(each);
  Dialogue& d = utility();
  ASSERT_TRUE(at(d, "Alpha", 1));
  d.type("I");
  ASSERT_TRUE(d.expect("Insert a new door program AFTER this one? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(at(d, "A New Door program!", 2));
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "A New Door program!", "Beta", "Gamma"}));
  // Read while the utility is still open, so a count written only on leaving would fail here.
  EXPECT_EQ(b.counters().door_count, 4) << "the count is saved at once";

  // The insertion has moved Beta from 2 to 3 and Gamma from 3 to 4. Removing door 3 brings Gamma
  // down to 3, and the utility stays on that number.
  d.type("3\r");
  ASSERT_TRUE(at(d, "Beta", 3));
  kill(d);
  ASSERT_TRUE(d.expect(" That door program has been removed. "));
  ASSERT_TRUE(at(d, "Gamma", 3)) << "the next door moves into the place";
  EXPECT_FALSE(b.test_pc().file_exists("C:\\DOORS\\B.BAT"));
  // Gamma is now the last of three doors, so no door can move into place 3 and the current number
  // drops to 2.
  kill(d);
  ASSERT_TRUE(at(d, "A New Door program!", 2)) << "after the last, the one before it";
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "A New Door program!"}));
  EXPECT_EQ(b.counters().door_count, 2);
  EXPECT_TRUE(b.test_pc().file_exists("C:\\DOORS\\A.BAT"));
}

// With no door left there is nothing for the utility to show, so it returns to the main menu. The
// data file itself is deleted, not left empty, and the door menu of the same call finds no
// programs.
TEST_F(DoorUtilityTest, RemovingTheLastDoorRemovesTheList) {
  set_doors({door("Alpha", "C:\\DOORS\\A.BAT")});
  Dialogue& d = utility();
  ASSERT_TRUE(at(d, "Alpha", 1));
  kill(d);
  ASSERT_TRUE(d.expect(kMainMenu));
  EXPECT_FALSE(b.test_pc().file_exists(kDoorData));
  EXPECT_EQ(b.counters().door_count, 0);
  d.type("R");
  ASSERT_TRUE(d.expect("There are no external programs available!"));
}

TEST_F(DoorUtilityTest, ABatchFileOthersNeedStaysWhenItsDoorGoes) {
  // The protocol names its batch files without a directory; the cases below expect them to be
  // looked for in the board's batch directory.
  b.edit_config([](store::BoardConfig& c) {
    c.protocols.push_back({"Kermit", "KERMITU.BAT", "KERMITD.BAT"});
  });
  // The two paths differ only in case, as DOS would have it one file, so removing Shared must
  // leave the file for Twin.
  set_doors({door("Shared", "C:\\DOORS\\SHARED.BAT"), door("Twin", "c:\\doors\\shared.bat")});
  b.test_pc().write_file("C:\\DOORS\\SHARED.BAT", "x");
  // A board loaded without a call gives the rule a real configuration and door list, so it can be
  // asked about paths that no door on the list names.
  board::Board board(b.pc(), b.port());
  lifecycle::set_start_paths(board);
  ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
  store::DoorFile list(stores(board));
  // Each row pairs a batch path with the reason expected for keeping it. GENERIC.BAT counts as the
  // board's own: a newly created door starts out naming it.
  const struct {
    const char* batch;
    const char* kept_because;
  } cases[] = {
      {"C:\\DOORS\\SHARED.BAT", "another door runs it"},
      {"C:\\TWBBS\\BBS.BAT", "the board itself needs it"},
      {"C:\\TWBBS\\BATCH\\GENERIC.BAT", "the board itself needs it"},
      {"C:\\TWBBS\\BATCH\\KERMITD.BAT", "a transfer protocol runs it"},
      // The built-in protocols' batch files, which CONFIG.@SC does not list, by any name.
      {"C:\\TWBBS\\BATCH\\ZMODEMD.BAT", "a transfer protocol runs it"},
      {"c:\\twbbs\\batch\\xmodemd.bat", "a transfer protocol runs it"},
      {"C:\\TWBBS\\BATCH\\YBAT.BAT", "a transfer protocol runs it"},
      {"C:\\TWBBS\\BATCH\\CRCU.BAT", "a transfer protocol runs it"},
      {"C:\\TWBBS\\DOORS\\ZMODEMD.BAT", ""},  // the name alone elsewhere is a door's own
      {"C:\\DOORS\\OWN.BAT", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(doors::batch_file_kept_because(board, list, 1, c.batch), c.kept_because) << c.batch;

  // And in the utility: the shared file stays, with a word why.
  Dialogue& d = utility();
  ASSERT_TRUE(at(d, "Shared", 1));
  kill(d);
  ASSERT_TRUE(d.expect("The batch file c:\\doors\\shared.bat stays: another door runs it."));
  // Twin has moved up to number 1 and still finds its batch file on disk.
  ASSERT_TRUE(at(d, "Twin", 1));
  EXPECT_TRUE(b.test_pc().file_exists("C:\\DOORS\\SHARED.BAT"));
}

TEST_F(DoorUtilityTest, TheBatchFileDialogue) {
  set_doors({door("Game", "C:\\DOORS\\OLD.BAT")});
  // Puts a file into C:\DOORS so that the directory is there; GAME.BAT could not be created in it
  // otherwise.
  b.test_pc().write_file("C:\\DOORS\\README", "");
  Dialogue& d = utility();
  ASSERT_TRUE(at(d, "Game", 1));
  // The first entry is a directory without a file name, the second a reserved name. Both bring
  // back the utility's prompt with the door as it was, before any question whether the name is OK.
  for (const char* refused : {"C:\\DOORS\\", "GENERIC"}) {
    d.type("\\");
    ASSERT_TRUE(d.expect("[return] = No Change."));
    ASSERT_TRUE(d.expect("( FULL PATHNAMES! )"));
    // Fifteen backspaces rub out the fifteen characters of the offered directory; without them the
    // typed path would be added to its end.
    d.type(kClearOffer + refused + "\r");
    ASSERT_TRUE(at(d, "Game", 1));
  }
  EXPECT_TRUE(d.local().all().find("You can not use 'GENERIC' as the name of your batch file.") !=
              std::string::npos);

  d.type("\\");
  // Typed without an extension, the name gets .BAT. The question shows it in small letters, while
  // the record keeps it in capitals.
  d.type(kClearOffer + "C:\\DOORS\\GAME\r");
  ASSERT_TRUE(d.expect("-->  [c:\\doors\\game.bat]? Is this OK? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Would you like to edit the batch file now? [y/N]: "));
  d.type("N");
  ASSERT_TRUE(at(d, "Game", 1));
  EXPECT_EQ(doors()[0].batch_file.trimmed(), "C:\\DOORS\\GAME.BAT");
  // The file is written from the template as soon as the name is confirmed, even though the offer
  // to edit it was declined.
  EXPECT_EQ(b.test_pc().read_file("C:\\DOORS\\GAME.BAT"),
            doors::batch_template("C:\\TWBBS\\", 'C', "Game"));

  // A directory that is not there: said so, and the call goes on with the door as it was.
  d.type("\\");
  d.type(kClearOffer + "C:\\NOWHERE\\X\r");
  ASSERT_TRUE(d.expect("Is this OK? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Can not create c:\\nowhere\\x.bat there!"));
  ASSERT_TRUE(at(d, "Game", 1));
  EXPECT_EQ(doors()[0].batch_file.trimmed(), "C:\\DOORS\\GAME.BAT");
}

// From a remote call the sysop can neither point a door at another file nor edit its batch
// file: either would put commands of his choice into GO.BAT.
TEST_F(DoorUtilityTest, ARemoteCallChangesNoDoorsBatchFile) {
  const store::DoorRecord game = door("Game", "C:\\DOORS\\GAME.BAT");
  set_doors({game});
  write_batch(game);
  const std::string batch = b.test_pc().read_file("C:\\DOORS\\GAME.BAT");
  Dialogue& d = start(1, true);
  ASSERT_TRUE(at_main_menu(d));
  keys(d, "R");
  ASSERT_TRUE(d.expect("(Q)uit: "));
  keys(d, "!");
  // at() reads the local screen, which shows the utility during a remote call too; the refusal
  // below is looked for on the caller's side.
  ASSERT_TRUE(at(d, "Game", 1));
  for (const char* command : {"\\", "E"}) {
    keys(d, command);
    ASSERT_TRUE(d.expect_remote("No batch file is changed from a remote call (see tarnwick.conf)."))
        << command;
    ASSERT_TRUE(at(d, "Game", 1));
  }
  // Neither command got as far as its own question: the path prompt and the edit prompt are absent
  // from everything sent to the caller.
  EXPECT_EQ(d.remote().all().find("FULL PATHNAMES"), std::string::npos);
  EXPECT_EQ(d.remote().all().find("Edit '"), std::string::npos);
  EXPECT_EQ(doors()[0].batch_file.trimmed(), "C:\\DOORS\\GAME.BAT");
  EXPECT_EQ(b.test_pc().read_file("C:\\DOORS\\GAME.BAT"), batch);
}

TEST_F(DoorUtilityTest, TheSettingsOfADoor) {
  set_doors({door("Game", "C:\\DOORS\\GAME.BAT")});
  Dialogue& d = utility();
  ASSERT_TRUE(at(d, "Game", 1));
  // Four backspaces for the four letters of Game. The first two steps can both use them, because
  // the refused "ab" leaves the old name in the field.
  const std::string clear_name(4, '\b');
  // The steps share one dialogue and build on each other, so their order counts. Ctrl-X is written
  // in octal because \030 ends after three digits; a hex escape would run on into the C and a of
  // Calendar, which are hex digits too.
  const struct {
    std::string keys;
    const char* name;
  } steps[] = {
      {"N" + clear_name + "ab\r", "Game"},  // too short: no change
      {"N" + clear_name + "Zork Door\r", "Zork Door"},
      {"L0\r", "Zork Door"},  // level 0: no change
      {"L45\r", "Zork Door"},
      {"F3", "Zork Door"},
      {"Rx\r", "Zork Door"},
      {"AN", "Zork Door"},
      // The name field comes filled with the old name: Enter keeps it, what is typed goes on
      // after it, and Ctrl-X clears the field for a new one.
      {"N\r", "Zork Door"},
      {"N\030Calendar\r", "Calendar"},
      {"N Door\r", "Calendar Door"},
  };
  for (const auto& step : steps) {
    d.type(step.keys);
    ASSERT_TRUE(at(d, step.name, 1)) << step.keys;
  }
  store::DoorRecord r = doors()[0];
  // Level 0 was refused and 45 taken, F3 selected DOOR.SYS, and the restriction typed as a small x
  // is stored as a capital.
  EXPECT_EQ(r.security_level, 45);
  EXPECT_EQ(r.drop_file_type(), store::DropFileType::kDoorSys);
  EXPECT_EQ(r.restriction.str(), "X");
  EXPECT_EQ(r.needs_ansi, 0);

  d.type("S");
  ASSERT_TRUE(d.expect("Should this door run only LOCALLY? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect(kPrompt));
  // Read again from disk, since the earlier copy does not follow the change. Answering Y replaced
  // more than the local flag: level 45 became 99 and the DOOR.SYS choice became none.
  r = doors()[0];
  EXPECT_EQ(r.local_only, 1);
  EXPECT_EQ(r.security_level, 99);
  EXPECT_EQ(r.drop_file_type(), store::DropFileType::kNone);
  EXPECT_EQ(r.needs_ansi, 0);
}

TEST(BatchTemplate, EndsOnTheSystemDirectorysDriveAndPath) {
  // The drive passed in is D, yet the ending goes to C: the drive in the system directory wins.
  // The blanks behind Game are dropped from the heading.
  const std::string t = doors::batch_template("C:\\TWBBS\\", 'D', "Game  ");
  EXPECT_TRUE(t.starts_with("@echo off\r\nrem\r\nrem      Batch file for: Game\r\n")) << t;
  EXPECT_NE(t.find("\r\nrem C:\r\n"), std::string::npos);
  EXPECT_TRUE(t.ends_with("..\r\nC:\r\ncd \\TWBBS\r\nBBS.BAT\r\n")) << t;
  // This system directory has no drive letter, so the D passed in is used.
  const std::string no_drive = doors::batch_template("\\TWBBS\\", 'D', "Game");
  EXPECT_TRUE(no_drive.ends_with("..\r\nD:\r\ncd \\TWBBS\r\nBBS.BAT\r\n")) << no_drive;
}

// The utility's inserting and removing killed at each change to a file: the next opening of the
// list finds every door that was there once, and the new one at most once.
TEST(DoorListKilled, NoDoorIsLostOrDoubled) {
  const std::vector<std::string> before = {"Alpha", "Beta", "Gamma"};
  for (const bool inserting : {true, false}) {
    const std::vector<std::string> after =
        inserting ? std::vector<std::string>{"Alpha", "New", "Beta", "Gamma"}
                  : std::vector<std::string>{"Alpha", "Gamma"};
    // Round n kills the work at its nth change, so the rounds move through the operation one
    // change at a time. Every round builds a new board, because a killed one leaves its disk half
    // changed.
    for (int n = 1;; ++n) {
      TestBoard tb;
      tb.add_user(make_user("THE SYSOP", "SECRET", 99));
      std::string bytes;
      for (const std::string& name : before)
        bytes += store::encode_record(door(name, "C:\\DOORS\\X.BAT"));
      tb.test_pc().write_file(kDoorData, bytes);
      tb.edit_counters([](store::SystemCounters& c) { c.door_count = 3; });
      board::Board board(tb.pc(), tb.port());
      lifecycle::set_start_paths(board);
      ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
      // Only the list operation runs inside the killed stretch; the board is set up and loaded
      // before it, so the changes counted are those of opening the list and changing it.
      const bool killed = run_killed_at_change(n, [&board, inserting] {
        store::DoorFile list(stores(board));
        if (inserting) {
          list.insert_after(1, door("New", "C:\\DOORS\\X.BAT"));
        } else {
          list.remove(2);
        }
      });

      // A second board object on the same disk stands for the next start: it knows only what was
      // written, nothing the killed one held in memory.
      board::Board next(tb.pc(), tb.port());
      lifecycle::set_start_paths(next);
      ASSERT_EQ(lifecycle::load_board(next), lifecycle::LoadResult::kLoaded) << "killed at " << n;
      store::DoorFile list(stores(next));
      std::vector<std::string> names;
      for (int k = 1; k <= list.count(); ++k)
        names.push_back(list.read(k).name.trimmed());
      // A kill may fall before or after the change takes hold, so both whole lists are right; a
      // missing, doubled or misplaced name matches neither.
      EXPECT_TRUE(names == before || names == after)
          << (inserting ? "inserting" : "removing") << ", killed at " << n;
      // A round that ran through without a kill has passed the last change. It must show the
      // finished list, and it ends the loop, which has no other bound.
      if (!killed) {
        EXPECT_EQ(names, after);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace tw::testing
