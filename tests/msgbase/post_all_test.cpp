// A batch posted in one go leaves the sub exactly as the same messages posted one after another
// would: the same headers in the same order, the same texts, the same purges of a full sub
// (including messages of the batch itself), the same counters; and a batch the sub cannot take
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/store_access.h"
#include "msgbase/author.h"
#include "msgbase_fixture.h"
#include "store/kit/slot_file.h"
#include "store/system/system_counters.h"

namespace tw::msgbase {
namespace {

struct Seen {
  int32_t serial;
  std::string title;
  std::string author;
  int16_t anonymous;
  bool in_file;
  std::string text;
  bool operator==(const Seen&) const = default;
};

class PostAllTest : public MessageBaseTest {
 protected:
  // Sub 1 with `held` messages by the caller, keeping at most `limit`.
  void lay_down(int held, int16_t limit) {
    for (const auto& entry :
         std::filesystem::directory_iterator(test_pc.drive_c() / "TWBBS" / "MSGS"))
      std::filesystem::remove(entry.path());
    board.counters.message_serial = 100;
    make_subs(1);
    edit_sub(1, [&](store::SubRecord& r) { r.max_messages = limit; });
    log_on(2, "JOHN SMITH", 30);
    for (int i = 1; i <= held; ++i)
      post(1, "Old " + std::to_string(i), {"old text " + std::to_string(i)});
  }

  std::vector<Seen> seen() {
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 1);
    std::vector<Seen> out;
    for (const store::MessageHeader& h : sub.headers()) {
      const store::StoredText t = sub.text(h);
      EXPECT_EQ(t.state, store::StoredText::State::kFound) << h.title.trimmed();
      out.push_back({h.serial, h.title.trimmed(), h.author.trimmed(), h.anonymous, t.in_file,
                     t.in_file ? t.bytes : t.bytes.substr(0, t.bytes.rfind('\r') + 1)});
    }
    EXPECT_EQ(sub.sub().highest_serial, out.empty() ? 0 : out.back().serial);
    return out;
  }

  // Every file of the message directory, and the counters.
  std::map<std::string, std::string> snapshot_of_messages() {
    std::map<std::string, std::string> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(test_pc.drive_c() / "TWBBS" / "MSGS"))
      out[entry.path().filename().string()] =
          test_pc.read_file(std::string(kMessages) + entry.path().filename().string());
    out["counters"] = test_pc.read_file(kCounters);
    out["subs"] = test_pc.read_file(kSubData);
    return out;
  }

  static std::vector<store::Posting> batch(int n) {
    std::vector<store::Posting> out;
    for (int i = 1; i <= n; ++i) {
      store::Posting p;
      p.message.title = "New " + std::to_string(i);
      p.message.anonymous = i == 2;
      p.message.line_count = 1;
      // The third one is longer than a block: it goes to a file of its own.
      p.message.text = i == 3 ? "head\r" + std::string(5000, 'x') + "\r"
                              : "head\rnew text " + std::to_string(i) + "\r";
      p.author = {i % 2 ? "FAR AWAY" : "ELSEWHERE", 0};
      out.push_back(std::move(p));
    }
    return out;
  }
};

TEST_F(PostAllTest, BatchLeavesWhatOnePostAfterAnotherLeaves) {
  const struct {
    const char* what;
    int held;
    int16_t limit;
    int batch;
  } cases[] = {
      {"an empty sub", 0, 50, 4},         {"room for all", 3, 50, 4},
      {"full before the batch", 5, 5, 4}, {"the batch purges itself", 2, 3, 6},
      {"the smallest sub", 2, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<store::Posting> messages = batch(c.batch);

    lay_down(c.held, c.limit);
    std::vector<store::Posted> one_by_one;
    {
      store::SubTable table(stores(board));
      store::OpenSub sub(stores(board), table, 1);
      for (const store::Posting& p : messages)
        one_by_one.push_back(sub.post(p.message, p.author).value());
    }
    const std::vector<Seen> expected = seen();
    const int32_t expected_serial = board.counters.message_serial;

    lay_down(c.held, c.limit);
    std::optional<std::vector<store::Posted>> together;
    {
      store::SubTable table(stores(board));
      store::OpenSub sub(stores(board), table, 1);
      together = sub.post_all(messages);
    }
    ASSERT_TRUE(together.has_value());
    EXPECT_EQ(seen(), expected);
    ASSERT_EQ(together->size(), one_by_one.size());
    for (size_t i = 0; i < one_by_one.size(); ++i) {
      EXPECT_EQ((*together)[i].serial, one_by_one[i].serial) << i;
      EXPECT_EQ((*together)[i].purged, one_by_one[i].purged) << i;
    }
    EXPECT_EQ(store::parse_system_counters(test_pc.read_file(kCounters)).message_serial,
              expected_serial);
    // The slots a purged message held are free again: another batch as large fits after it.
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 1);
    ASSERT_TRUE(sub.post_all(messages).has_value());
  }
}

TEST_F(PostAllTest, BatchTheSubCannotTakeChangesNothing) {
  lay_down(2, 50);
  const auto before = snapshot_of_messages();
  std::vector<store::Posting> messages = batch(2);
  messages[1].message.kind = store::kVotingTopic;
  messages[1].message.text = std::string(store::kTextBlockSize + 1, 'v');
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  EXPECT_FALSE(sub.post_all(messages).has_value());
  EXPECT_EQ(snapshot_of_messages(), before);
  EXPECT_TRUE(sub.post_all({}).value().empty());
  EXPECT_EQ(snapshot_of_messages(), before);
}

}  // namespace
}  // namespace tw::msgbase
