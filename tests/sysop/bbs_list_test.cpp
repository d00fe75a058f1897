// The other-BBS list: adding boards to BBSLIST.TXT, refusals, and the search.
#include "sysop/bbs_list.h"

#include <gtest/gtest.h>

#include "support/crash_points.h"
#include "sysop_fixture.h"

namespace tw::sysop {
namespace {

using terminal::colour;
using testing::Dialogue;

// Each test starts bbs_list in a Dialogue, answers its questions through add, and then compares
// the bytes of the list file. The program has to be back at its menu, or about to get there, when
// add is called, because add first waits for the "(Q)uit: " prompt.
class BbsListTest : public testing::SysopTest {
 protected:
  static constexpr const char* kList = "C:\\TWBBS\\TEXT\\BBSLIST.TXT";
  BbsListTest() { board.user.ansi = 0; }
  // Dialogue can be neither copied nor moved, so the object is built directly in the caller's
  // variable.
  Dialogue list() {
    return Dialogue(test_pc, [this](platform::Pc&) { bbs_list(board, "Tarnwick Test", kList); });
  }
  // A, then the answers one by one, each after its question.
  void add(Dialogue& d, const std::vector<std::string>& answers) {
    // A failed ASSERT_TRUE in here returns from add only; the calling test carries on with its
    // next line.
    ASSERT_TRUE(d.expect("(Q)uit: "));
    d.type("A");
    const char* questions[] = {"###-###-####", "name of the BBS",  "minimum",
                               "maximum",      "type of software", "Is this OKAY?"};
    // A list shorter than the six questions stops there, which is how the tests reach a refusal
    // halfway through.
    for (size_t i = 0; i < answers.size(); ++i) {
      ASSERT_TRUE(d.expect(questions[i])) << questions[i];
      // The sixth answer, to "Is this OKAY?", is a single key and gets no Enter; the others are
      // typed as lines.
      d.type(answers[i] + (i == 5 ? "" : "\r"));
    }
  }
};

TEST_F(BbsListTest, TheFirstBoardComesUnderTheHeaderAndTheSecondNumberIsRefused) {
  Dialogue d = list();
  ASSERT_TRUE(d.expect(" Tarnwick Test Other BBS Systems List "));
  // The empty maximum and type come out as 2400 and UNKNOWN in the file. The minimum of 9600 is
  // kept although it is above that maximum.
  add(d, {"555-123-4567", "The Rusty Modem", "9600", "", "", "Y"});
  ASSERT_TRUE(d.expect("That BBS has been added to the list."));
  // The number is checked as soon as it is given, so one answer is enough to be refused.
  add(d, {"555-123-4567"});
  ASSERT_TRUE(d.expect("That BBS is already on the list."));
  add(d, {"555-765-4321", "Night Owl", "300", "14.4", "TINYBBS!", "Y"});
  ASSERT_TRUE(d.expect("That BBS has been added to the list."));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());

  // The header is spelled out here, while the other tests take it from format_bbs_list_header, so
  // a change to its layout shows up in this test.
  const std::string header = colour(0) + "\r\n" + std::string(33, ' ') + colour(9) +
                             "Tarnwick Test" + colour(0) + "\r\n" + std::string(28, ' ') +
                             colour(8) + "Other BBS Systems List" + colour(0) + "\r\n\r\n" +
                             "     Board Name                               Phone number   "
                             "Min/Max    System\r\n" +
                             std::string(78, '-') + "\r\n";
  // The minimum is right-aligned in four columns: 300 gains a leading space to line up with 9600.
  EXPECT_EQ(
      test_pc.read_file(kList),
      header +
          "The Rusty Modem                               555-123-4567  9600/2400   UNKNOWN\r\n" +
          "Night Owl                                     555-765-4321   300/14.4  TINYBBS!\r\n");
  EXPECT_NE(activity().find("\r" + colour(4) + "Add to BBS list: The Rusty Modem" + colour(0)),
            std::string::npos);
}

TEST_F(BbsListTest, AnswersThatDoNotFitLeaveTheListAlone) {
  // Each row ends with the answer that should be turned down, and the answers before it are
  // acceptable ones.
  const std::vector<std::vector<std::string>> tries = {
      {"555-123-456"},                                   // eleven characters
      {"555-123-4567", "X"},                             // a name of one character
      {"555-123-4567", "Good Name", "9"},                // a speed of one character
      {"555-123-4567", "Good Name", "", "1"},            //
      {"555-123-4567", "Good Name", "", "", "X"},        // a type of one character
      {"555-123-4567", "Good Name", "", "", "PC", "N"},  // not OKAY
  };
  Dialogue d = list();
  // The next add waits for the menu prompt, so this also checks that each refusal leads back to
  // the menu.
  for (const auto& answers : tries)
    add(d, answers);
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // read_file throws for a missing file, so an empty result also shows that the file exists.
  EXPECT_EQ(test_pc.read_file(kList), "") << "looked at, so made, but nothing added";

  // At level 19 the refusal comes right after A, before the telephone number is asked for, so add
  // is not used here.
  board.user.security_level = 19;
  Dialogue low = list();
  ASSERT_TRUE(low.expect("(Q)uit: "));
  low.type("A");
  ASSERT_TRUE(low.expect("You can not add a BBS to this list."));
  low.type("Q");
  ASSERT_TRUE(low.run_to_end());
}

TEST_F(BbsListTest, AnEntryAfterALineCutShortStartsALineOfItsOwn) {
  // The file ends in the middle of a line, without the closing line break.
  test_pc.write_file(kList, std::string(100, '=') + "\r\nHalf a boa");
  Dialogue d = list();
  add(d, {"555-123-4567", "Rusty", "", "", "", "Y"});
  ASSERT_TRUE(d.expect("That BBS has been added to the list."));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // A line break is put in before the new entry, and no header is added to a file that already has
  // text. The empty minimum becomes " 300", with its leading space.
  EXPECT_EQ(test_pc.read_file(kList),
            std::string(100, '=') + "\r\nHalf a boa\r\n" +
                format_bbs_entry({"Rusty", "555-123-4567", " 300", "2400", "UNKNOWN"}));
}

TEST_F(BbsListTest, FindMatchesLinesWithATelephoneNumber) {
  // One line should be found and three should not: Zero Cool has the text but a number starting
  // with 0, the note has the text but no number, and Slow Joe has a number but not the text.
  std::string file = format_bbs_list_header("Tarnwick Test");
  file += format_bbs_entry({"The Rusty Modem", "555-123-4567", "2400", "14.4", "HOMEBRW"});
  file += format_bbs_entry({"Zero Cool", "055-123-4567", "2400", "14.4", "HOMEBRW"});
  file += "A note from the sysop about 14.4 boards\r\n";
  file += format_bbs_entry({"Slow Joe", "555-999-0000", " 300", "1200", "APPLE"});
  test_pc.write_file(kList, file);
  Dialogue d = list();
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("F");
  ASSERT_TRUE(d.expect("system-type"));
  // A search text of one character is turned down, and the menu comes back.
  d.type("4\r");
  ASSERT_TRUE(d.expect("Search aborted."));
  ASSERT_TRUE(d.expect("(Q)uit: "));
  d.type("F");
  ASSERT_TRUE(d.expect("system-type"));
  // The length is taken before the search text is typed, so the checks below see only what this
  // search writes.
  const size_t from = d.local().all().size();
  d.type("14.4\r");
  ASSERT_TRUE(d.expect("Search complete."));
  const std::string found = d.local().all().substr(from);
  EXPECT_NE(found.find("Phone number   Min/Max     System"), std::string::npos);
  EXPECT_NE(found.find("The Rusty Modem"), std::string::npos);
  EXPECT_EQ(found.find("Zero Cool"), std::string::npos) << "a number starting with 0";
  EXPECT_EQ(found.find("A note"), std::string::npos) << "no number at all";
  EXPECT_EQ(found.find("Slow Joe"), std::string::npos);
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

// A board being added when the writer is killed is either on the list whole or not at all, and
// the boards before it stay as they were.
TEST_F(BbsListTest, AKilledAdditionLeavesTheListWhole) {
  const std::string first = format_bbs_list_header("Tarnwick Test") +
                            format_bbs_entry({"Rusty", "555-123-4567", "2400", "2400", "PC"});
  const std::string second =
      format_bbs_entry({"Night Owl", "555-765-4321", " 300", "2400", "UNKNOWN"});
  // Each round kills one change later than the last, until n is greater than the number of changes
  // and the run ends by itself; that round must leave the complete entry.
  for (int n = 1;; ++n) {
    test_pc.write_file(kList, first);
    // All the answers are queued beforehand: A, the number, the name, three empty lines for the
    // two speeds and the type, Y to accept and Q to leave. The empty ones give the " 300", 2400
    // and UNKNOWN of the second entry.
    pc->keyboard().type("A555-765-4321\rNight Owl\r\r\r\rYQ");
    const bool killed =
        testing::run_killed_at_change(n, [this] { bbs_list(board, "Tarnwick Test", kList); });
    // Keys left in the buffer would otherwise come before those of the next round.
    pc->keyboard().clear();
    const std::string after = test_pc.read_file(kList);
    EXPECT_TRUE(after == first || after == first + second) << "killed at " << n;
    if (!killed) {
      EXPECT_EQ(after, first + second);
      break;
    }
  }
}

}  // namespace
}  // namespace tw::sysop
