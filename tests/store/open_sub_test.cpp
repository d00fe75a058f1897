// An open sub: the repairs at opening, posting, the purge of a full sub, kills and edits, and
// the slots a damaged file must never have written.
#include "store/messages/open_sub.h"
#include "board/store_access.h"
#include "msgbase/author.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "store/kit/record_layout.h"

#include "msgbase/msgbase_fixture.h"
#include "store/kit/slot_file.h"
#include "store/messages/sub_files.h"
#include "store/system/system_counters.h"

namespace tw::msgbase {
namespace {

// Two subs exist and JOHN SMITH is logged on as account 2. The first message posted in a test gets
// serial 101, which is why the serials expected below count up from there.
class OpenSubTest : public MessageBaseTest {
 protected:
  OpenSubTest() {
    make_subs(2);
    log_on(2, "JOHN SMITH", 30);
  }
  static constexpr const char* kText1 = "C:\\TWBBS\\MSGS\\SUB.1";
  static constexpr const char* kTitles1 = "C:\\TWBBS\\MSGS\\TTL.1";
  // The first 3780 bytes of the text file are the slot map, one character for each slot: slot n is
  // at index n - 1, '1' when taken and '0' when free.
  [[nodiscard]] std::string map() { return test_pc.read_file(kText1).substr(0, 3780); }
};

// Opening reduces a stored title file name to its last part and writes the result back to the sub
// record. "..\..\ETC" becomes "ETC", while a name that cannot be used, such as "..", the device
// NUL or one with an 11-character base, is replaced by TTL.1.
TEST_F(OpenSubTest, TitleFileNamesStayInTheMessageDirectory) {
  const struct {
    const char* stored;
    const char* used;
  } cases[] = {
      {"C:\\OLD\\CHESS.TTL", "CHESS.TTL"},
      {"..\\..\\ETC", "ETC"},
      {"..", "TTL.1"},
      {"A/B.TTL", "B.TTL"},
      {"TOOLONGNAME.X", "TTL.1"},
      {"", "TTL.1"},
      {"NUL", "TTL.1"},
  };
  for (const auto& c : cases) {
    store::SubRecord r = sub_on_disk(1);
    r.title_file = c.stored;
    put_sub(1, r);
    // The record must be on disk before the table is built, because the name is repaired from what
    // the table reads.
    store::SubTable table(stores(board));
    const store::OpenSub sub(stores(board), table, 1);
    EXPECT_EQ(sub_on_disk(1).title_file.trimmed(), c.used) << c.stored;
    EXPECT_TRUE(sub.usable());
    EXPECT_TRUE(test_pc.file_exists(std::string(kMessages) + c.used)) << c.stored;
  }
}

// The headers in the title file decide, not the sub record: a count of 7 over two headers becomes
// 2, and the false highest serial 999 is worked out again as 102, the serial of "Two".
TEST_F(OpenSubTest, ACountAboveTheHeadersHeldIsAdjusted) {
  post(1, "One");
  post(1, "Two");
  store::SubRecord r = sub_on_disk(1);
  r.message_count = 7;
  r.highest_serial = 999;
  put_sub(1, r);
  store::SubTable table(stores(board));
  const store::OpenSub sub(stores(board), table, 1);
  EXPECT_TRUE(sub.repair().count);
  EXPECT_EQ(sub_on_disk(1).message_count, 2);
  EXPECT_EQ(sub_on_disk(1).highest_serial, 102);
}

TEST_F(OpenSubTest, ATitleFileCutInsideAHeaderCountsOnlyWholeOnes) {
  for (const char* t : {"One", "Two", "Three"})
    post(1, t);
  // Leaves 306 bytes: two whole headers of 128 and 50 bytes of the third. The remainder is not
  // counted, and the next post must land at header 3 instead of after the stray bytes.
  test_pc.write_file(kTitles1, test_pc.read_file(kTitles1).substr(0, 2 * 128 + 50));
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  EXPECT_TRUE(sub.repair().count);
  EXPECT_EQ(sub.count(), 2);
  EXPECT_EQ(sub_on_disk(1).highest_serial, 102);
  const std::optional<store::Posted> p = sub.post(
      store::NewMessage{"Four", store::kTypedMessage, false, 1, "x\r", false}, author_of(board));
  ASSERT_TRUE(p);
  EXPECT_EQ(titles(1), (std::vector<std::string>{"One", "Two", "Four"}));
}

// With no messages in the sub, whatever the text file holds is worthless, so the first post must
// replace a map that claims every slot is taken. Otherwise no slot would be free for it.
TEST_F(OpenSubTest, TheFirstPostWritesAFreshMapAndSerialsAreSavedFirst) {
  test_pc.write_file(kText1, std::string(3780, '1') + "junk");
  const store::Posted p = post(1, "Hello world");
  EXPECT_EQ(p.serial, 101);
  EXPECT_EQ(store::parse_system_counters(test_pc.read_file(kCounters)).message_serial, 101);
  EXPECT_EQ(map(), "1" + std::string(3779, '0'));
  const std::vector<store::MessageHeader> h = headers(1);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].title.trimmed(), "Hello world");
  EXPECT_EQ(h[0].author.trimmed(), "JOHN SMITH");
  EXPECT_EQ(h[0].author_number, 2);
  // Positions count from one, so the first slot begins at 3781, right after the map. The substr
  // below counts from zero and uses 3780 for the same byte.
  EXPECT_EQ(h[0].position, 3781);
  EXPECT_EQ(h[0].serial, 101);
  EXPECT_EQ(sub_on_disk(1).highest_serial, 101);
  EXPECT_EQ(test_pc.read_file(kText1).substr(3780, 17), "JOHN SMITH  (#2)\r");
}

// A post to a sub at its limit removes message 2 to make room and leaves message 1 alone. The
// count stays 5 and the title file stays five headers long.
TEST_F(OpenSubTest, AFullSubPurgesMessageTwoAndKeepsMessageOne) {
  store::SubRecord r = sub_on_disk(1);
  r.max_messages = 5;
  put_sub(1, r);
  for (const char* t : {"M1", "M2", "M3", "M4", "M5"})
    post(1, t);
  // The slot has to be noted before the sixth post, since the purge takes away the header that
  // names it.
  const int32_t slot_of_m2 = store::slot_of(headers(1)[1].position);
  const store::Posted p = post(1, "M6");
  EXPECT_TRUE(p.purged);
  EXPECT_EQ(titles(1), (std::vector<std::string>{"M1", "M3", "M4", "M5", "M6"}));
  EXPECT_EQ(sub_on_disk(1).message_count, 5);
  EXPECT_EQ(test_pc.read_file(kTitles1).size(), 5u * 128);
  // The new text went into a slot no header listed; message 2's slot is free once it is gone.
  EXPECT_EQ(map()[static_cast<size_t>(slot_of_m2 - 1)], '0');
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  // The headers move up when one is removed, so this checks that the remaining ones still lead to
  // a text and that their slots are still marked as taken.
  for (const store::MessageHeader& h : sub.headers()) {
    const store::StoredText t = sub.text(h);
    ASSERT_EQ(t.state, store::StoredText::State::kFound);
    EXPECT_EQ(map()[static_cast<size_t>(store::slot_of(h.position) - 1)], '1');
  }
}

// After a kill the highest serial is taken from the messages left: 102 falls to 101, then to 0
// when the sub is empty. The freed slot goes back to '0' in the map and the title file shrinks to
// nothing.
TEST_F(OpenSubTest, KillsLowerTheHighestSerialAndFreeWhatTheyHeld) {
  post(1, "Old");
  post(1, "New");
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  sub.kill(2);
  EXPECT_EQ(sub_on_disk(1).highest_serial, 101);
  EXPECT_EQ(map()[1], '0');
  sub.kill(1);
  EXPECT_EQ(sub_on_disk(1).highest_serial, 0);
  EXPECT_EQ(sub_on_disk(1).message_count, 0);
  EXPECT_EQ(test_pc.read_file(kTitles1), "");
}

TEST_F(OpenSubTest, TextTooLongForABlockIsKeptInAFileNotCut) {
  // 79 visible characters and colour codes: 45 such lines outgrow a block.
  std::string coloured;
  // The literal is split because a hex escape takes in following hex digits: "\x031" would be a
  // single escape. Twenty rounds give 100 bytes with 60 visible characters; the 19 added next make
  // it 119 bytes and 79 visible.
  for (int i = 0; i < 20; ++i)
    coloured +=
        "\x03"
        "1xxx";
  coloured += std::string(19, 'x');
  std::vector<std::string> lines(45, coloured);
  post(1, "Long");
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  store::NewMessage m;
  m.title = "Longer";
  m.text = store::message_text(store::message_head("A  (#2)", "date", "[A reply title]"), lines);
  // The 45 lines alone take 45 * 119 bytes plus a line end each, 5400 in all, well over one block.
  ASSERT_GT(m.text.size(), 3780u);
  const std::optional<store::Posted> p = sub.post(m, author_of(board));
  ASSERT_TRUE(p);
  const store::MessageHeader h = sub.header(2);
  EXPECT_TRUE(h.kept_in_file());
  // A text kept in a file has no slot, so its position is 0 and the file is found by serial
  // instead: message 102 is in M102.
  EXPECT_EQ(h.position, 0);
  const store::StoredText t = sub.text(h);
  EXPECT_EQ(t.path, "C:\\TWBBS\\MSGS\\M102");
  EXPECT_EQ(store::parse_file(t.bytes).body.back(), coloured);
  // The 3 are the head lines left in the body: a blank, "Regarding:" and another blank.
  EXPECT_EQ(store::parse_file(t.bytes).body.size(), 3u + 45u);

  // An edit that outgrows the block of message 1 moves it to a file and frees its slot.
  EXPECT_TRUE(sub.replace_text(1, m.text));
  EXPECT_TRUE(sub.header(1).kept_in_file());
  EXPECT_EQ(map()[0], '0');
  EXPECT_EQ(sub.text(sub.header(1)).state, store::StoredText::State::kFound);
}

// A damaged position must not turn into a write. Only header 2 is changed, at bytes 128 to 255 of
// the title file, and after each refused write the whole text file, map included, is compared with
// its first state.
TEST_F(OpenSubTest, HeadersNamingNoSlotAreNeverWrittenThrough) {
  post(1, "Good");
  post(1, "Bad");
  const std::string before = test_pc.read_file(kText1);
  // Position 0 would be the slot map; 3782 lies inside slot 1; a kept-in-file topic has no
  // file.
  for (const int32_t position : {0, 1, 3782, -7}) {
    std::string titles = test_pc.read_file(kTitles1);
    store::MessageHeader h = store::decode_record<store::MessageHeader>(titles.substr(128, 128));
    h.position = position;
    titles.replace(128, 128, store::encode_record(h));
    test_pc.write_file(kTitles1, titles);
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 1);
    EXPECT_EQ(sub.text(sub.header(2)).state, store::StoredText::State::kDamaged) << position;
    EXPECT_FALSE(sub.write_block(2, "x")) << position;
    EXPECT_FALSE(sub.replace_text(2, "x")) << position;
    EXPECT_EQ(test_pc.read_file(kText1), before) << position;
  }
  // The title file still holds -7 from the last round. The kill removes the header but leaves the
  // map alone, so the slot that "Bad" once used stays marked as taken.
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  sub.kill(2);
  EXPECT_EQ(test_pc.read_file(kText1), before) << "a kill frees no slot it cannot name";
}

TEST_F(OpenSubTest, ATextFileShorterThanAPositionReadsAsDamaged) {
  post(1, "One");
  post(1, "Two");
  // Keeps the map, the whole of slot 1 and 100 bytes of slot 2. Position 7561 still lies inside
  // the file, but the block there is incomplete, so it must not be read as found.
  test_pc.write_file(kText1, test_pc.read_file(kText1).substr(0, 3780 * 2 + 100));
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  EXPECT_EQ(sub.text(sub.header(1)).state, store::StoredText::State::kFound);
  EXPECT_EQ(sub.text(sub.header(2)).state, store::StoredText::State::kDamaged);
}

// A map of nothing but '1' would block posting for good although only two slots are in use. The
// post builds it again from the headers, which name slots 1 and 2, and takes slot 3, at 3 * 3780 +
// 1 = 11341.
TEST_F(OpenSubTest, AMapWithNoFreeSlotIsRebuiltFromTheHeaders) {
  post(1, "One");
  post(1, "Two");
  std::string text = test_pc.read_file(kText1);
  text.replace(0, 3780, std::string(3780, '1'));
  test_pc.write_file(kText1, text);
  const store::Posted p = post(1, "Three");
  EXPECT_EQ(headers(1)[2].position, store::slot_position(3));
  EXPECT_EQ(map(), "111" + std::string(3777, '0'));
  EXPECT_EQ(p.serial, 103);
}

// The constructor must not throw for a location it cannot reach. It leaves an object whose
// usable() is false, whose post returns no value and whose header list is empty.
TEST_F(OpenSubTest, ABadLocationLeavesTheSubUnusableNotTheCallEnded) {
  store::SubRecord r = sub_on_disk(2);
  r.location = "Q:\\NOWHERE\\";
  put_sub(2, r);
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 2);
  EXPECT_FALSE(sub.usable());
  EXPECT_FALSE(sub.post(store::NewMessage{}, author_of(board)).has_value());
  EXPECT_TRUE(sub.headers().empty());
}

// Sub 1 keeps its files in MSGS and sub 2 is moved to SUBS, so the cleaning has to follow the
// location of each sub record. A finished message file beside a temporary must survive with its
// content.
TEST_F(OpenSubTest, StaleTemporariesGoFromEveryLocationAndBadLocationsArePassedOver) {
  // What a rewrite killed halfway leaves: the target's name, ".tw", the writer's pid and a count.
  const std::string stale = ".tw" + std::to_string(::getpid()) + "-7";
  const std::filesystem::path twbbs = test_pc.drive_c() / "TWBBS";
  store::SubRecord r = sub_on_disk(2);
  r.location = "C:\\TWBBS\\SUBS\\";
  put_sub(2, r);
  test_pc.write_file("C:\\TWBBS\\SUBS\\M101", "whole");
  for (const std::filesystem::path& left :
       {twbbs / "MSGS" / ("TTL.1" + stale), twbbs / "SUBS" / ("M101" + stale)})
    std::ofstream(left) << "half";
  store::remove_stale_message_temporaries(stores(board));
  EXPECT_FALSE(std::filesystem::exists(twbbs / "MSGS" / ("TTL.1" + stale)));
  EXPECT_FALSE(std::filesystem::exists(twbbs / "SUBS" / ("M101" + stale)));
  EXPECT_EQ(test_pc.read_file("C:\\TWBBS\\SUBS\\M101"), "whole");

  // The three locations fail in different ways: a drive that is not there, a path that goes
  // through the file M101 and a missing directory. None may stop the cleaning with an exception.
  for (const char* location : {"Q:\\NOWHERE\\", "C:\\TWBBS\\SUBS\\M101\\", "C:\\NONE\\"}) {
    r.location = location;
    put_sub(2, r);
    EXPECT_NO_THROW(store::remove_stale_message_temporaries(stores(board))) << location;
  }
}

}  // namespace
}  // namespace tw::msgbase
