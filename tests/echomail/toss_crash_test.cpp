// A toss killed at each of its file changes in turn (a traced child, SIGKILL as it is about to
// make its n-th change), then the board's next start: the journal settled and the inbound tossed
// again. Whatever the point, every stored message is whole, each message of the packet is in its
// sub exactly once, the packet is gone from the inbound, the echo's other uplink has been sent
// each message at least once, and the message for an echo the board does not carry is kept.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "echo_board.h"
#include "support/crash_points.h"

namespace tw::echomail::testing {
namespace {

class TossCrash : public EchoBoard {
 protected:
  // What the subs hold, by title, each text read whole; a title twice is a failure.
  std::map<std::string, int> held(int n) {
    std::map<std::string, int> out;
    std::set<int32_t> serials;
    for (int record = 1; record <= 2; ++record) {
      store::SubTable table(store());
      store::OpenSub sub(store(), table, record);
      EXPECT_TRUE(sub.usable()) << "killed at " << n;
      for (const store::MessageHeader& h : sub.headers()) {
        EXPECT_EQ(sub.text(h).state, store::StoredText::State::kFound)
            << h.title.trimmed() << ", killed at " << n;
        EXPECT_TRUE(serials.insert(h.serial).second) << "killed at " << n;
        EXPECT_LE(h.serial, counters.message_serial) << "killed at " << n;
        ++out[h.title.trimmed()];
      }
      if (sub.count() > 0) {
        EXPECT_EQ(sub.sub().highest_serial, sub.headers().back().serial);
      }
    }
    return out;
  }

  // The MSGIDs of the packets queued for 21:1/300.
  std::set<std::string> sent_to_300() {
    std::set<std::string> out;
    for (const store::PacketRead& read : queued_for(settings, "0001012c")) {
      EXPECT_TRUE(read.sound()) << read.fault;
      for (const store::PackedMessage& m : read.messages)
        out.insert(store::parse_echo_text(m.text).msgid);
    }
    return out;
  }
};

TEST_F(TossCrash, AKilledTossLeavesEveryMessageWholeAndIsTossedAgainWithoutDuplicates) {
  std::vector<EchoMessage> messages;
  std::map<std::string, int> expected;
  for (int i = 1; i <= 6; ++i) {
    EchoMessage m;
    m.area = i % 3 == 0 ? "TW.TECH" : "TW.CHAT";
    m.msgid = "21:1/200 " + std::to_string(i);
    m.subject = "Message " + std::to_string(i);
    if (i == 4) m.body.assign(200, std::string(60, 'y'));  // kept in a file of its own
    messages.push_back(m);
    expected[m.subject] = 1;
  }
  EchoMessage stranger;
  stranger.area = "NO.SUCH";
  stranger.msgid = "21:1/200 99";
  messages.insert(messages.begin() + 2, stranger);

  int points = 0;
  for (int n = 1;; ++n) {
    lay_down();
    arrive("0000a001.pkt", header_from("21:1/200", "SECRET"), messages);
    // The first toss, killed at its n-th change.
    const bool killed = tw::testing::run_killed_at_change(n, [&] { (void)toss(); });
    reread_counters();
    held(n);  // whole, whatever was reached
    // The next start.
    (void)toss();
    reread_counters();
    EXPECT_EQ(held(n), expected) << "killed at " << n;
    EXPECT_TRUE(files_in(settings.inbound()).empty()) << "killed at " << n;
    EXPECT_EQ(sent_to_300(),
              (std::set<std::string>{"21:1/200 1", "21:1/200 2", "21:1/200 4", "21:1/200 5"}))
        << "killed at " << n;
    EXPECT_FALSE(files_in(settings.unknown()).empty()) << "killed at " << n;
    if (!killed) break;
    ++points;
  }
  EXPECT_GE(points, 10);
}

}  // namespace
}  // namespace tw::echomail::testing
