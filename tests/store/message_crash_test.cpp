// The store killed at each of its file changes in turn (a traced child, SIGKILL as it is about
// to make its n-th change): a post into a sub with room and into a full one, a post kept in a
// file, a kill, edits, a vote, a sub inserted and a sub removed. Afterwards the board's own
// readers find every other message whole, the one being written whole or absent, no serial or
// absolute number handed out twice, no sub record that says its newest message is older than
// one it lists, and a further post that overwrites nothing and gets a serial above every other.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "board/store_access.h"
#include "msgbase/author.h"
#include "msgbase/msgbase_fixture.h"
#include "store/kit/slot_file.h"
#include "store/messages/sub_files.h"
#include "store/messages/vote_block.h"
#include "store/system/system_counters.h"
#include "support/crash_points.h"

namespace tw::msgbase {
namespace {

struct Stored {
  int abs_number = 0;
  std::string title;
  std::string text;  // CR-separated, as stored in a block (without its padding)
  bool operator==(const Stored&) const = default;
};
using Store = std::map<int32_t, Stored>;  // by serial

// A text as the board reads it back, in the block form whatever it was kept in.
std::string text_of(const store::StoredText& t) {
  if (!t.in_file) return t.bytes.substr(0, t.bytes.rfind('\r') + 1);
  std::string text;
  for (const std::string& line : store::file_lines(t.bytes))
    text += line + '\r';
  return text;
}

class StoreCrashTest : public MessageBaseTest {
 protected:
  // Two subs: sub 1 with four messages (one kept in a file, one a voting topic), full at five;
  // sub 2 with one.
  void lay_down() {
    for (const auto& entry :
         std::filesystem::directory_iterator(test_pc.drive_c() / "TWBBS" / "MSGS"))
      std::filesystem::remove(entry.path());
    board.counters.message_serial = 100;
    make_subs(2);
    edit_sub(1, [](store::SubRecord& r) { r.max_messages = 5; });
    log_on(2, "JOHN SMITH", 30);
    post(1, "First", {"one"});
    post(1, "Second", {"two", "lines"});
    {
      store::SubTable table(stores(board));
      store::OpenSub sub(stores(board), table, 1);
      ASSERT_TRUE(
          sub.post({"Filed", store::kUploadedMessage, false, 1, "A  (#2)\rdate\r\rfiled\r", true},
                   author_of(board)));
      store::VoteBlock v = store::VoteBlock::create("A  (#2)", "date");
      v.set_category(1, "Yes");
      v.set_category(2, "No");
      v.set_categories(2);
      ASSERT_TRUE(
          sub.post({"Topic", store::kVotingTopic, false, 2, v.bytes(), false}, author_of(board)));
    }
    post(2, "Elsewhere", {"other sub"});
    // The next start: what the disk says.
    board.counters = store::parse_system_counters(test_pc.read_file(kCounters));
  }

  // Everything the readers find, checking on the way what must hold after any crash.
  Store read_back(int n) {
    board.counters = store::parse_system_counters(test_pc.read_file(kCounters));
    Store found;
    std::set<int> abs_numbers;
    store::SubTable table(stores(board));
    for (int r = 1; r <= table.total(); ++r) {
      // The newscan and the sub list judge a sub by its record alone, unopened.
      const int32_t recorded_newest = table.read(r).highest_serial;
      store::OpenSub sub(stores(board), table, r);
      EXPECT_TRUE(sub.usable()) << "killed at " << n;
      const int abs = sub.sub().abs_number;
      EXPECT_TRUE(abs_numbers.insert(abs).second) << "abs " << abs << " twice, killed at " << n;
      EXPECT_LE(abs, board.counters.sub_id_counter) << "killed at " << n;
      std::set<int32_t> slots;
      for (const store::MessageHeader& h : sub.headers()) {
        const store::StoredText t = sub.text(h);
        EXPECT_EQ(t.state, store::StoredText::State::kFound)
            << h.title.trimmed() << ", killed at " << n;
        EXPECT_LE(h.serial, board.counters.message_serial) << "killed at " << n;
        EXPECT_FALSE(found.contains(h.serial)) << "serial twice, killed at " << n;
        if (!h.kept_in_file()) {
          const int32_t slot = store::slot_of(h.position);
          EXPECT_TRUE(slots.insert(slot).second) << "a slot listed twice, killed at " << n;
        }
        found[h.serial] = {abs, h.title.trimmed(), text_of(t)};
        EXPECT_GE(recorded_newest, h.serial)
            << h.title.trimmed() << " newer than the record says, killed at " << n;
      }
      if (sub.count() > 0) {
        EXPECT_EQ(sub.sub().highest_serial, sub.headers().back().serial);
      }
    }
    return found;
  }

  // Runs `change` killed at each point. `allowed(before, after)` judges each outcome.
  void kill_everywhere(const std::function<void()>& change,
                       const std::function<void(const Store&, const Store&, int)>& allowed,
                       int at_least) {
    int points = 0;
    for (int n = 1;; ++n) {
      lay_down();
      const Store before = read_back(0);
      const bool killed = testing::run_killed_at_change(n, change);
      const Store after = read_back(n);
      allowed(before, after, n);
      // The board goes on: a further post (with room, so nothing is purged) overwrites nothing
      // that survived.
      if (store::SubTable(stores(board)).total() >= 1) {
        store::SubRecord first = sub_on_disk(1);
        first.max_messages = 50;
        put_sub(1, first);
        const int32_t next = post(1, "Afterwards", {"later"}).serial;
        if (!after.empty()) {
          EXPECT_GT(next, after.rbegin()->first) << "killed at " << n;
        }
        const Store later = read_back(n);
        for (const auto& [serial, message] : after) {
          ASSERT_TRUE(later.contains(serial)) << "killed at " << n;
          EXPECT_EQ(later.at(serial), message) << "killed at " << n;
        }
      }
      if (!killed) break;
      ++points;
    }
    EXPECT_GE(points, at_least);
  }

  // The outcome of changing one message: all others as they were; `serial` as it was, absent
  // (when it may go) or with the new text.
  static void one_changed(const Store& before, const Store& after, int n, int32_t serial,
                          const std::optional<Stored>& changed) {
    for (const auto& [s, message] : before) {
      if (s == serial) continue;
      ASSERT_TRUE(after.contains(s)) << message.title << " lost, killed at " << n;
      EXPECT_EQ(after.at(s), message) << "killed at " << n;
    }
    for (const auto& [s, message] : after) {
      if (before.contains(s) && s != serial) continue;
      const bool as_was = before.contains(s) && before.at(s) == message;
      const bool as_changed = changed && s == serial && message == *changed;
      EXPECT_TRUE(as_was || as_changed) << message.title << " damaged, killed at " << n;
    }
  }

  store::NewMessage typed(std::string_view title, std::string_view text_line) {
    store::NewMessage m;
    m.title = title;
    m.line_count = 1;
    m.text = store::message_text(store::message_head("JOHN SMITH  (#2)", "date"),
                                 {std::string(text_line)});
    return m;
  }
};

TEST_F(StoreCrashTest, APostIntoASubWithRoom) {
  const store::NewMessage m = typed("New", "new text");
  kill_everywhere(
      [&] {
        store::SubTable table(stores(board));
        store::OpenSub sub(stores(board), table, 2);
        (void)sub.post(m, author_of(board));
      },
      [&](const Store& before, const Store& after, int n) {
        one_changed(before, after, n, 106, Stored{2, "New", m.text});
      },
      3);
}

TEST_F(StoreCrashTest, APostIntoAFullSubPurgesMessageTwo) {
  post(1, "Fifth");
  store::NewMessage in_slot = typed("Sixth", "six");
  store::NewMessage in_file = in_slot;
  in_file.kind = store::kUploadedMessage;
  in_file.in_file = true;
  for (const store::NewMessage* m : {&in_slot, &in_file}) {
    kill_everywhere(
        [&] {
          post(1, "Fifth");  // full at five
          store::SubTable table(stores(board));
          store::OpenSub sub(stores(board), table, 1);
          (void)sub.post(*m, author_of(board));
        },
        [&](const Store& before, const Store& after, int n) {
          // Fifth (106) may be in or not; Second (102) goes only with Sixth (107) in its place.
          Store b = before;
          Store a = after;
          a.erase(106);
          const bool purged = !after.contains(102);
          EXPECT_EQ(purged, after.contains(107)) << "killed at " << n;
          if (purged) {
            EXPECT_EQ(after.at(107).text, m->text) << "killed at " << n;
          }
          a.erase(107);
          b.erase(102);
          a.erase(102);
          EXPECT_EQ(a, b) << "killed at " << n;
        },
        6);
  }
}

TEST_F(StoreCrashTest, APostKeptInAFile) {
  store::NewMessage m = typed("Upload", "uploaded");
  m.kind = store::kUploadedMessage;
  m.in_file = true;
  kill_everywhere(
      [&] {
        store::SubTable table(stores(board));
        store::OpenSub sub(stores(board), table, 2);
        (void)sub.post(m, author_of(board));
      },
      [&](const Store& before, const Store& after, int n) {
        one_changed(before, after, n, 106, Stored{2, "Upload", m.text});
      },
      3);
}

TEST_F(StoreCrashTest, KillsOfASlotMessageAndOfAFiledOne) {
  for (const int32_t serial : {102, 103}) {
    kill_everywhere(
        [&] {
          store::SubTable table(stores(board));
          store::OpenSub sub(stores(board), table, 1);
          sub.kill(sub.index_of(serial));
        },
        [&](const Store& before, const Store& after, int n) {
          one_changed(before, after, n, serial, std::nullopt);
        },
        2);
  }
}

TEST_F(StoreCrashTest, EditsInPlaceAndIntoAFile) {
  std::string coloured;
  for (int i = 0; i < 20; ++i)
    coloured +=
        "\x03"
        "1xxx";
  const std::string small =
      store::message_text(store::message_head("JOHN SMITH  (#2)", "edited"), {"short"});
  const std::string large = store::message_text(store::message_head("JOHN SMITH  (#2)", "edited"),
                                                std::vector<std::string>(45, coloured));
  for (const std::string* text : {&small, &large}) {
    kill_everywhere(
        [&] {
          store::SubTable table(stores(board));
          store::OpenSub sub(stores(board), table, 1);
          (void)sub.replace_text(2, *text);
        },
        [&](const Store& before, const Store& after, int n) {
          one_changed(before, after, n, 102, Stored{1, "Second", *text});
        },
        1);
  }
}

TEST_F(StoreCrashTest, AVote) {
  kill_everywhere(
      [&] {
        store::SubTable table(stores(board));
        store::OpenSub sub(stores(board), table, 1);
        store::VoteBlock v(sub.text(sub.header(4)).bytes);
        v.cast(2, 1);
        (void)sub.write_block(4, v.bytes());
      },
      [&](const Store& before, const Store& after, int n) {
        store::VoteBlock v(before.at(104).text);
        v.cast(2, 1);
        const std::string voted = v.bytes().substr(0, v.bytes().rfind('\r') + 1);
        one_changed(before, after, n, 104, Stored{1, "Topic", voted});
      },
      1);
}

TEST_F(StoreCrashTest, ASubInsertedAndASubRemoved) {
  kill_everywhere(
      [&] {
        store::SubTable table(stores(board));
        (void)table.insert_after(1);
      },
      [&](const Store& before, const Store& after, int n) {
        EXPECT_EQ(after, before) << "killed at " << n;
        store::SubTable table(stores(board));
        EXPECT_TRUE(table.total() == 2 || table.total() == 3) << "killed at " << n;
      },
      3);
  kill_everywhere(
      [&] {
        store::SubTable table(stores(board));
        store::remove_sub(stores(board), table, 1);
      },
      [&](const Store& before, const Store& after, int n) {
        // Sub 1's messages are all there or all gone; sub 2's stay.
        size_t kept = 0;
        for (const auto& [serial, message] : before) {
          if (message.abs_number == 2) {
            EXPECT_EQ(after.at(serial), message) << "killed at " << n;
          } else if (after.contains(serial)) {
            ++kept;
          }
        }
        EXPECT_TRUE(kept == 0 || kept == 4) << "killed at " << n;
      },
      3);
}

}  // namespace
}  // namespace tw::msgbase
