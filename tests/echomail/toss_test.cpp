// Tossing and scanning on a board in a temporary directory: messages stored in their subs by echo
// tag as if posted here and new for the newscan, passed on to the echo's other uplinks;
// duplicates dropped; packets from a stranger, with a wrong password or damaged set aside whole
// with a line for the log; messages for an echo the board does not carry kept aside; a full sub
// purging as a local post does; and the messages posted here sent out once, with what an
// outside reader needs.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "echo_board.h"
#include "lifecycle/echomail_rounds.h"
#include "store/echomail/ftn_date.h"
#include "store/messages/message_text.h"

namespace tw::echomail::testing {
namespace {

using store::MessageHeader;

// A local post in a sub, as a caller's post stores it.
int32_t post_here(const store::StoreView& store, int record, const std::string& title,
                  bool anonymous = false, int16_t kind = store::kTypedMessage) {
  store::SubTable table(store);
  store::OpenSub sub(store, table, record);
  store::NewMessage m;
  m.title = title;
  m.kind = kind;
  m.anonymous = anonymous;
  m.line_count = 1;
  m.text = store::message_text(
      store::message_head(store::author_line("JOHN SMITH", 2), "Jan 04, 2027 09:00 AM"),
      {"Posted \x03"
       "3here."});
  return sub.post(m, {"JOHN SMITH", 2}).value().serial;
}

TEST_F(EchoBoard, TossedMessagesAreStoredByTagAsIfPostedHereAndPassedOn) {
  const int32_t mark = sub_record(1).highest_serial;  // the caller's newscan mark
  EchoMessage big;
  big.area = "TW.TECH";
  big.msgid = "21:1/200 3";
  big.subject = "Long one";
  big.date = "Tue 04 Jan 27 03:45";  // another form found in the wild
  big.body.assign(1000, std::string(64, 'x'));
  EchoMessage plain;
  plain.msgid = "21:1/200 1";
  plain.to = "John Smith";
  plain.body = {"Line \x02with\x01 controls", "second line"};
  EchoMessage undated;
  undated.msgid = "21:1/200 2";
  undated.subject = "";
  undated.date = "someday";
  const fs::path packet =
      arrive("0000a001.pkt", header_from("21:1/200", "secret"), {plain, big, undated});

  const store::ExchangeReport report = toss();
  EXPECT_EQ(report.tossed, 3);
  EXPECT_EQ(report.bad_packets, 0);
  EXPECT_FALSE(fs::exists(packet));

  ASSERT_EQ(titles(1), (std::vector<std::string>{"Hello", "(no subject)"}));
  ASSERT_EQ(titles(2), (std::vector<std::string>{"Long one"}));
  const std::vector<MessageHeader> one = headers(1);
  EXPECT_EQ(one[0].author.trimmed(), "Ann Other");
  for (const MessageHeader& h : one)
    EXPECT_GT(h.serial, mark);
  EXPECT_EQ(sub_record(1).highest_serial, one.back().serial);  // the newscan sees them
  const store::MessageParts first = store::parse_block(text_of(1, 1));
  EXPECT_EQ(first.author, "Ann Other  (21:1/200)");
  EXPECT_EQ(first.date, "Jan 04, 2027 03:45 AM");
  EXPECT_EQ(first.body.at(1), "To: John Smith");
  EXPECT_EQ(first.body.at(2), "Line with controls");  // control characters never reach a reader
  // A date nobody can read: the packet's own.
  EXPECT_EQ(store::parse_block(text_of(1, 2)).date, "Jan 04, 2027 03:45 AM");
  // 64 KB of text in a file of its own, whole.
  EXPECT_EQ(headers(2)[0].in_file, 1);
  const store::MessageParts long_one = store::parse_file(text_of(2, 1));
  EXPECT_EQ(long_one.date, "Jan 04, 2027 03:45 AM");
  EXPECT_EQ(std::count(long_one.body.begin(), long_one.body.end(), std::string(64, 'x')), 1000);

  // TW.CHAT goes on to 21:1/300 (not back to where it came from), with this board on its path;
  // TW.TECH has no other uplink.
  EXPECT_EQ(report.forwarded, 2);
  EXPECT_FALSE(fs::exists(settings.outbound() / "000100c8.flo"));
  const std::vector<store::PacketRead> onward = queued_for(settings, "0001012c");
  ASSERT_EQ(onward.size(), 1u);
  ASSERT_TRUE(onward[0].sound());
  EXPECT_EQ(onward[0].header->to.text(), "21:1/300");
  EXPECT_EQ(onward[0].header->password, "OTHER");
  ASSERT_EQ(onward[0].messages.size(), 2u);
  const store::EchoText on = store::parse_echo_text(onward[0].messages[0].text);
  EXPECT_EQ(on.msgid, "21:1/200 1");
  EXPECT_EQ(on.path, (std::vector<store::NetNode>{{1, 200}, {1, 100}}));
  EXPECT_EQ(on.seen_by, (std::vector<store::NetNode>{{1, 100}, {1, 200}, {1, 300}}));
}

TEST_F(EchoBoard, TossedTextsPassTheUploadFilter) {
  EchoMessage m;
  m.msgid = "21:1/200 1";
  m.body = {"Colour \x1B[1;31mred\x1B[0m stays, a bell\x07 shows",
            "A report request\x1B[6n and a title\x1B]0;owned\x07 go",
            "Keys \x1B[0;65;\"rm -rf\";13p redefined", "Clean line"};
  arrive("0000a001.pkt", header_from("21:1/200", "SECRET"), {m});
  store::EchoJournal journal(settings.journal());
  ASSERT_EQ(
      store::toss_inbound(store(), settings, journal, lifecycle::filter_tossed_text, clock).tossed,
      1);
  EXPECT_EQ(headers(1)[0].kind, store::kUploadedMessage);  // it carries ANSI colour
  const std::vector<std::string> body = store::parse_block(text_of(1, 1)).body;
  ASSERT_GE(body.size(), 6u);
  EXPECT_EQ(body[2], "Colour \x1B[1;31mred\x1B[0m stays, a bell! shows");
  EXPECT_EQ(body[3], "A report request and a title go");
  EXPECT_EQ(body[4], "\x1B[41;37;5;1m AN ANSI BOMB WAS DEFUSED HERE! \x1B[0m");
  EXPECT_EQ(body[5], "Clean line");
}

TEST_F(EchoBoard, DuplicatesAreDropped) {
  EchoMessage a;
  a.msgid = "21:1/200 1";
  EchoMessage no_msgid;
  no_msgid.subject = "No MSGID";
  const store::PacketHeader h = header_from("21:1/200", "SECRET");
  arrive("0000a001.pkt", h, {a, a, no_msgid});
  EXPECT_EQ(toss().tossed, 2);
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Hello", "No MSGID"}));
  const int32_t serial = sub_record(1).highest_serial;

  // The same messages again, from another uplink too: nothing changes, nothing goes on.
  arrive("0000a002.pkt", h, {a, no_msgid});
  arrive("0000a003.pkt", header_from("21:1/300", "OTHER"), {a});
  const store::ExchangeReport again = toss();
  EXPECT_EQ(again.tossed, 0);
  EXPECT_EQ(again.duplicates, 3);
  EXPECT_EQ(again.forwarded, 0);
  EXPECT_EQ(titles(1).size(), 2u);
  EXPECT_EQ(sub_record(1).highest_serial, serial);
  EXPECT_TRUE(files_in(settings.inbound()).empty());
}

TEST_F(EchoBoard, PacketsThatFailTheirChecksGoToBadWholeWithALogLine) {
  EchoMessage a;
  a.msgid = "21:1/200 1";
  const std::string good = store::encode_packet(header_from("21:1/200", "SECRET"), {packed(a)});
  std::string wrong_version = good;
  wrong_version[18] = 1;
  std::string no_nul = good;
  no_nul.replace(store::kPacketHeaderSize + 14, 20, std::string(20, 'D'));  // the date runs on
  const struct {
    const char* what;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"wrong password", store::encode_packet(header_from("21:1/200", "GUESS"), {packed(a)}),
       "wrong password"},
      {"a stranger", store::encode_packet(header_from("21:9/9", "SECRET"), {packed(a)}),
       "no uplink of this board"},
      {"truncated", good.substr(0, good.size() - 30), "Bad packet"},
      {"a bare header", good.substr(0, 40), "Bad packet"},
      {"wrong version", wrong_version, "Bad packet"},
      {"no NUL in a field", no_nul, "Bad packet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lay_down();
    arrive_bytes("0000b001.pkt", c.bytes);
    const store::ExchangeReport report = toss();
    EXPECT_EQ(report.bad_packets, 1);
    EXPECT_EQ(report.tossed, 0);
    EXPECT_TRUE(headers(1).empty());
    EXPECT_TRUE(files_in(settings.inbound()).empty());
    const std::vector<fs::path> bad = files_in(settings.bad());
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(file_bytes(bad[0]), c.bytes);
    ASSERT_EQ(report.log.size(), 1u);
    EXPECT_NE(report.log[0].find(c.logged), std::string::npos) << report.log[0];
    EXPECT_NE(report.log[0].find("0000b001.pkt"), std::string::npos) << report.log[0];
  }
}

TEST_F(EchoBoard, MessagesForAnEchoTheBoardDoesNotCarryAreKeptAside) {
  EchoMessage known;
  known.msgid = "21:1/200 1";
  EchoMessage stranger = known;
  stranger.area = "NO.SUCH";
  stranger.msgid = "21:1/200 2";
  stranger.subject = "Lost";
  arrive("0000a001.pkt", header_from("21:1/200", "SECRET"), {stranger, known});
  const store::ExchangeReport report = toss();
  EXPECT_EQ(report.tossed, 1);
  EXPECT_EQ(report.unknown, 1);
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Hello"}));
  const std::vector<fs::path> kept = files_in(settings.unknown());
  ASSERT_EQ(kept.size(), 1u);
  const store::PacketRead read = store::read_packet(file_bytes(kept[0]));
  ASSERT_TRUE(read.sound());
  ASSERT_EQ(read.messages.size(), 1u);
  EXPECT_EQ(read.messages[0].subject, "Lost");
  EXPECT_EQ(read.messages[0].text, packed(stranger).text);
  ASSERT_EQ(report.log.size(), 1u);
  EXPECT_NE(report.log[0].find("NO.SUCH"), std::string::npos) << report.log[0];
}

TEST_F(EchoBoard, AFullSubPurgesAsALocalPostDoes) {
  {
    store::SubTable table(store());
    store::SubRecord sub = table.read(1);
    sub.max_messages = 3;
    table.write(1, sub);
  }
  for (const char* title : {"Old 1", "Old 2", "Old 3"})
    post_here(store(), 1, title);
  EchoMessage a, b;
  a.msgid = "21:1/200 1";
  a.subject = "New 1";
  b.msgid = "21:1/200 2";
  b.subject = "New 2";
  arrive("0000a001.pkt", header_from("21:1/200", "SECRET"), {a, b});
  EXPECT_EQ(toss().tossed, 2);
  // Message 1 stays; message 2 makes room for each new one.
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Old 1", "New 1", "New 2"}));
}

TEST_F(EchoBoard, MessagesPostedHereGoOutOnceToTheirUplinks) {
  post_here(store(), 1, "Before the network");
  round();  // the first scan: what the sub held stays here
  EXPECT_TRUE(files_in(settings.packets()).empty());

  // A packet a kill left half written is never sent, and goes at the next scan.
  const fs::path torn = settings.packets() / "0badf00d.pkt.tmp";
  std::ofstream(torn) << "half a packet";
  ASSERT_TRUE(fs::exists(torn));
  const int32_t mine = post_here(store(), 1, "Mine");
  post_here(store(), 1, "Secret", true);
  post_here(store(), 1, "A poll", false, store::kVotingTopic);
  EchoMessage tossed;
  tossed.msgid = "21:1/200 1";
  arrive("0000a001.pkt", header_from("21:1/200", "SECRET"), {tossed});
  const store::ExchangeReport report = round();
  EXPECT_EQ(report.exported, 4);  // two messages to two uplinks; the poll and the tossed one stay

  for (const char* node : {"000100c8", "0001012c"}) {
    SCOPED_TRACE(node);
    const std::vector<store::PacketRead> out = queued_for(settings, node);
    ASSERT_EQ(out.size(), node == std::string("000100c8") ? 1u : 2u);  // 300 got the tossed one
    const store::PacketRead& p = out.back();
    ASSERT_TRUE(p.sound()) << p.fault;
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].from, "John Smith");
    EXPECT_EQ(p.messages[0].subject, "Mine");
    EXPECT_TRUE(store::parse_ftn_date(p.messages[0].date).has_value()) << p.messages[0].date;
    EXPECT_EQ(p.messages[1].from, "Anonymous");
    const store::EchoText e = store::parse_echo_text(p.messages[0].text);
    EXPECT_EQ(e.area, "TW.CHAT");
    EXPECT_EQ(e.msgid, store::own_msgid(*settings.address, mine));
    EXPECT_NE(std::find(e.kludges.begin(), e.kludges.end(), "CHRS: CP437 2"), e.kludges.end());
    ASSERT_GE(e.body.size(), 3u);
    EXPECT_EQ(e.body[e.body.size() - 3], "Posted here.");  // the colour code is dropped
    EXPECT_TRUE(e.body[e.body.size() - 2].starts_with("--- "));
    EXPECT_EQ(e.body.back(), " * Origin: Test board (21:1/100)");
    EXPECT_EQ(e.seen_by, (std::vector<store::NetNode>{{1, 100}, {1, 200}, {1, 300}}));
    EXPECT_EQ(e.path, (std::vector<store::NetNode>{{1, 100}}));
  }
  EXPECT_FALSE(fs::exists(torn));
  // Nothing goes twice.
  EXPECT_EQ(round().exported, 0);
}

TEST_F(EchoBoard, RepliesThreadBothWays) {
  (void)round();
  EchoMessage theirs;
  theirs.msgid = "21:1/200 1";
  theirs.subject = "Their topic";
  arrive("0000a001.pkt", header_from("21:1/200", "SECRET"), {theirs});
  const int32_t mine = post_here(store(), 1, "My topic");
  (void)round();
  // A reply here to their message: the board's reply form names the title it answers.
  {
    store::SubTable table(store());
    store::OpenSub sub(store(), table, 1);
    store::NewMessage m;
    m.title = "Their topic";
    m.line_count = 1;
    m.text = store::message_text(store::message_head(store::author_line("JOHN SMITH", 2),
                                                     "Jan 04, 2027 09:05 AM", "[Their topic]"),
                                 {"I agree."});
    ASSERT_TRUE(sub.post(m, {"JOHN SMITH", 2}).has_value());
  }
  // And their reply to my message.
  EchoMessage answer;
  answer.msgid = "21:1/200 2";
  answer.reply = store::own_msgid(*settings.address, mine);
  answer.subject = "My topic";
  arrive("0000a002.pkt", header_from("21:1/200", "SECRET"), {answer});
  (void)round();

  const store::PacketRead out = queued_for(settings, "000100c8").back();
  ASSERT_TRUE(out.sound());
  ASSERT_EQ(out.messages.size(), 1u);
  EXPECT_EQ(store::parse_echo_text(out.messages[0].text).reply, "21:1/200 1");
  EXPECT_EQ(out.messages[0].to, "Ann Other");
  EXPECT_EQ(store::parse_echo_text(out.messages[0].text).body.front(), "I agree.");
  const std::vector<std::string> body = store::parse_block(text_of(1, 4)).body;
  ASSERT_GE(body.size(), 2u);
  EXPECT_EQ(body[1], "Regarding:  [My topic]");
}

}  // namespace
}  // namespace tw::echomail::testing
