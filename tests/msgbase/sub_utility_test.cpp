// The sysop's sub-board utility: settings, the title file's rename, subs added and removed.
#include <gtest/gtest.h>

#include "board/store_access.h"
#include "msgbase/author.h"
#include "msgbase_fixture.h"
#include "store/system/system_counters.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

// Drives the sub-board maintenance section by typing keys at its prompt, matching the screen text
// that answers, and reading records, files and counters back. The fixture makes three subs and
// logs on account 1 at level 99 before a test body runs; utility() opens the section and quit()
// leaves it. Some answers are typed ahead of their questions. Checks made while the section is
// still open also show that a command has saved its change by then.
class SubUtilityTest : public MessageBaseTest {
 protected:
  SubUtilityTest() {
    make_subs(3);
    log_on(1, "SYSOP", 99);
  }
  [[nodiscard]] Dialogue utility() { return enter(board::SectionVisit::kMaintenance); }
  // A fatal assertion returns from this helper alone, so after a failure here the test body still
  // runs its remaining checks. It waits for a prompt itself, so call it while one is still to be
  // matched.
  void quit(Dialogue& d) {
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
  static constexpr const char* kPrompt = "Enter command. (Q=Quit),(?): ";
};

TEST_F(SubUtilityTest, NumberedSettingsTakeOnlyTheirRange) {
  Dialogue d = utility();
  // Rows build on each other: each gives the expected settings after its keys. M4 and M501 leave
  // 50 in place while M5 and M500 are stored, so the limits are 5 and 500. U with nothing or with
  // letters keeps 3780, yet U0 is stored; L0 and L-3 keep 10.
  const struct {
    const char* keys;
    int16_t max_messages;
    int16_t max_upload;
    int16_t access;
  } steps[] = {
      {"M4\r", 50, 3780, 10},    {"M501\r", 50, 3780, 10}, {"M5\r", 5, 3780, 10},
      {"M500\r", 500, 3780, 10}, {"U\r", 500, 3780, 10},   {"Uxx\r", 500, 3780, 10},
      {"U0\r", 500, 0, 10},      {"L0\r", 500, 0, 10},     {"L-3\r", 500, 0, 10},
      {"L25\r", 500, 0, 25},
  };
  ASSERT_TRUE(d.expect(kPrompt));
  for (const auto& s : steps) {
    d.type(s.keys);
    ASSERT_TRUE(d.expect(kPrompt)) << s.keys;
    const store::SubRecord r = sub_on_disk(1);
    EXPECT_EQ(r.max_messages, s.max_messages) << s.keys;
    EXPECT_EQ(r.max_upload, s.max_upload) << s.keys;
    EXPECT_EQ(r.access_level, s.access) << s.keys;
  }
  // The loop has already matched the last prompt, so Q is typed directly; quit() would wait for
  // another one.
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(SubUtilityTest, NameTypeRestrictionAnonymityAndTheSettingsScreen) {
  Dialogue d = utility();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("NHi\r");  // two characters: refused
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("NChess Club\r");
  ASSERT_TRUE(d.expect("Current sub  -->  Chess Club"));
  d.type("TX\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("TVM\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("RC\r");
  ASSERT_TRUE(d.expect(" Sub-board restriction character is now: [C] "));
  d.type("AY");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("?");
  ASSERT_TRUE(d.expect(" N  The name of this sub-board : Chess Club"));
  ASSERT_TRUE(d.expect(" \\  Location of this sub's DATA:  c:\\twbbs\\msgs\\ [SUB.1]"));
  ASSERT_TRUE(d.expect(" &  Title/Record file name here:  ttl.1"));
  ASSERT_TRUE(d.expect(" A  Can users post anonymously :  Yes"));
  ASSERT_TRUE(d.expect(" T  This sub-type specification:  VM"));
  ASSERT_TRUE(d.expect(" L  Minimum sec level to access:  10"));
  ASSERT_TRUE(d.expect(" R  Restriction character here : [C]"));
  ASSERT_TRUE(d.expect(" U  Max. size of uploaded msgs :  3780"));
  quit(d);
  const store::SubRecord r = sub_on_disk(1);
  EXPECT_EQ(r.name.trimmed(), "Chess Club");
  EXPECT_EQ(r.sub_type.trimmed(), "VM");
  EXPECT_EQ(r.restriction_char(), 'C');
  EXPECT_EQ(r.anonymous_ok, 1);
}

TEST_F(SubUtilityTest, TheTitleFileIsRenamedWithItsHeaders) {
  // Gives the title file a header to carry. Finding "Kept" after the rename shows that the
  // contents moved along with the name.
  post(1, "Kept");
  test_pc.write_file("C:\\TWBBS\\MSGS\\TAKEN.TTL", "x");
  Dialogue d = utility();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("&\r");  // the offered name unchanged: nothing to do
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("&");
  ASSERT_TRUE(d.expect("Enter a new TITLE/RECORD name for this sub-board."));
  // The field opens with the current name in it, so five backspaces erase the five characters of
  // ttl.1 first.
  d.type(std::string(5, '\x08') + "TTL.1\r");  // the same name in another case changes nothing
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("&" + std::string(5, '\x08') + "taken.ttl\r");
  ASSERT_TRUE(d.expect("-->  [taken.ttl]? Is this OK? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("That filename already exists!"));
  d.type("&" + std::string(5, '\x08') + "..\\X\r");  // no path
  ASSERT_TRUE(d.expect(kPrompt));
  // The Y is typed ahead for the confirmation. The name is entered in lower case but expected in
  // the record as CHESS.TTL.
  d.type("&" + std::string(5, '\x08') + "chess.ttl\rY");
  ASSERT_TRUE(d.expect("Done!"));
  quit(d);
  EXPECT_EQ(sub_on_disk(1).title_file.trimmed(), "CHESS.TTL");
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\MSGS\\TTL.1"));
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Kept"}));
}

// From a remote call a sub's files are never put among the board's batch files: not by its
// location, not by a title file renamed to a batch file's name. Remote batch editing allows it.
TEST_F(SubUtilityTest, FromTheLineNoFileOfASubIsABatchFile) {
  board.files[store::FileNameTable::kBatch] = "C:\\TWBBS\\BATCH\\";
  go_remote(2400);
  // The refused pass has to come first: it expects the location still at MSGS, and the allowed
  // pass then moves it to BATCH.
  for (const bool allowed : {false, true}) {
    board.host.remote_batch_editing = allowed;
    Dialogue d = utility();
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("\\" + std::string(15, '\x08') + "C:\\TWBBS\\BATCH\r");
    if (!allowed) {
      ASSERT_TRUE(d.expect("Batch files lie there: not set from a remote call"));
    }
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("&" + std::string(5, '\x08') + "GO.BAT\r");
    if (allowed) {
      ASSERT_TRUE(d.expect("-->  [go.bat]? Is this OK? [y/N]: "));
      // Reaching the question is proof enough that the name was accepted; N leaves the title file
      // as it was.
      d.type("N");
    } else {
      ASSERT_TRUE(d.expect("No batch file is changed from a remote call (see tarnwick.conf)."));
    }
    quit(d);
    EXPECT_EQ(sub_on_disk(1).location.trimmed(),
              allowed ? "C:\\TWBBS\\BATCH\\" : "C:\\TWBBS\\MSGS\\");
  }
}

TEST_F(SubUtilityTest, MovingBetweenRecordsWraps) {
  Dialogue d = utility();
  ASSERT_TRUE(d.expect("(#1)"));
  // With three subs, one step back from 1 lands on 3, and one step on from 3 lands on 1.
  d.type("-");
  ASSERT_TRUE(d.expect("(#3)"));
  d.type("]");
  ASSERT_TRUE(d.expect("(#1)"));
  d.type("2\r");
  ASSERT_TRUE(d.expect("(#2)"));
  EXPECT_EQ(board.message_base.sub_position, 2);
  quit(d);
}

TEST_F(SubUtilityTest, InsertingAfterTheLastAndRemovingIt) {
  {
    // The block ends before the section opens, so these store objects are gone when the utility
    // works on the same sub.
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 3);
    // The last field, true here, puts the text in a file of its own, M101, which must disappear
    // when sub 3 is removed.
    store::NewMessage m{"In a file", store::kUploadedMessage, false,
                        1,           "A  (#1)\rdate\r\rx\r",  true};
    ASSERT_TRUE(sub.post(m, author_of(board)));
  }
  ASSERT_TRUE(test_pc.file_exists("C:\\TWBBS\\MSGS\\M101"));
  Dialogue d = utility();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("3\r");
  ASSERT_TRUE(d.expect("(#3)"));
  d.type("I");
  ASSERT_TRUE(d.expect("Insert a sub-board AFTER this one? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Current sub  -->  An Awesome Sub Board! (ABSSub=4)  \xC4  (#4)"));
  EXPECT_TRUE(test_pc.file_exists("C:\\TWBBS\\MSGS\\TTL.4"));
  EXPECT_TRUE(test_pc.file_exists("C:\\TWBBS\\MSGS\\SUB.4"));
  EXPECT_EQ(store::parse_system_counters(test_pc.read_file(kCounters)).sub_count, 4);
  // K is followed by two confirmations, both typed ahead.
  d.type("KYY");
  ASSERT_TRUE(d.expect("That sub board has been removed from the system."));
  ASSERT_TRUE(d.expect("(#3)")) << "the current sub moves back";
  d.type("KYY");
  ASSERT_TRUE(d.expect("That sub board has been removed from the system."));
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\MSGS\\TTL.3"));
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\MSGS\\SUB.3"));
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\MSGS\\M101"));
  // The third removal takes the count from 2 to 1, so the next K must be refused.
  d.type("KYY");
  d.type("K");
  ASSERT_TRUE(d.expect("You must have at least one sub-board.."));
  quit(d);
  const store::SystemCounters c = store::parse_system_counters(test_pc.read_file(kCounters));
  EXPECT_EQ(c.sub_count, 1);
  // Removing subs lowers the count but not this counter: it stays at 4, the number given to the
  // inserted sub.
  EXPECT_EQ(c.sub_id_counter, 4);
  EXPECT_EQ(sub_on_disk(1).abs_number, 1);
}

TEST_F(SubUtilityTest, TheListOfAllSubs) {
  Dialogue d = utility();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("*");
  ASSERT_TRUE(
      d.expect(" #     Sub-Board name       SLevel  Post  Max  Anon  Type  Rest  Uploads  Net#"));
  // The name is cut to 24 characters, and numbers are padded with zeros: 50 prints as 050 and 3780
  // as 03780.
  ASSERT_TRUE(
      d.expect("02  An Awesome Sub Board! (A  10     20   050   No    M    [ ]    03780   None"));
  quit(d);
}

}  // namespace
}  // namespace tw::msgbase
