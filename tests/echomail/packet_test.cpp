// Packets and echomail texts: what the writer makes reads back the same, hand-made header bytes
// decode as the format says, and every kind of damaged packet is a fault with no message lost
// before it and none made up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/echomail/echo_text.h"
#include "store/echomail/ftn_date.h"
#include "store/echomail/packet.h"

namespace tw::echomail {
namespace {

// The password is in lower case so that the writer's upper-casing shows, and the recipient has a
// point so that the point field is not zero. Each call builds an equal header, which lets a test
// compare against a fresh one.
store::PacketHeader header() {
  store::PacketHeader h;
  h.from = *store::FtnAddress::parse("21:1/100");
  h.to = *store::FtnAddress::parse("21:1/200.3");
  // The month counts from 0 here, while FtnDate further down counts from 1.
  h.time = {2027, 0, 4, 3, 45, 12};
  h.password = "secret";
  return h;
}

// Only the text varies between messages; the other fields are fixed, so the tests can compare them
// with literals.
store::PackedMessage message(std::string text) {
  store::PackedMessage m;
  m.from_net = 1;
  m.from_node = 100;
  m.to_net = 1;
  m.to_node = 200;
  m.date = "04 Jan 27  03:45:12";
  m.to = "All";
  m.from = "Joe Bloggs";
  m.subject = "Hello";
  m.text = std::move(text);
  return m;
}

TEST(Packet, WrittenPacketReadsBackWithTwoPlusAddresses) {
  // 65,536 bytes is one more than a 16-bit length can hold, so a reader or writer that counted
  // text that way would cut it.
  const std::string big(64 * 1024, 'x');
  const std::string bytes =
      store::encode_packet(header(), {message("AREA:T\rone\r"), message(big)});
  // The header's fixed places: version 2, the password in upper case, the capability word and
  // its byte-swapped copy, the zones and the point.
  EXPECT_EQ(bytes[18], 2);
  // The field is eight bytes wide, so six letters leave two NULs. The explicit length keeps those
  // NULs in the expected string, which would otherwise end at the first one.
  EXPECT_EQ(bytes.substr(26, 8), std::string("SECRET\0\0", 8));
  // Words in the packet are little-endian: 00 01 here reads as 256, which is the 1 at offset 44
  // with its bytes swapped.
  EXPECT_EQ(static_cast<unsigned char>(bytes[40]), 0);
  EXPECT_EQ(static_cast<unsigned char>(bytes[41]), 1);
  EXPECT_EQ(bytes[44], 1);
  EXPECT_EQ(bytes[46], 21);
  // The point of the recipient, 21:1/200.3.
  EXPECT_EQ(bytes[52], 3);
  // A zero word stands where the next message's type would be and marks the end of the packet.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));

  const store::PacketRead read = store::read_packet(bytes);
  // Must stop the test on failure, since the header is dereferenced next.
  ASSERT_TRUE(read.sound()) << read.fault;
  EXPECT_EQ(read.header->from, header().from);
  EXPECT_EQ(read.header->to, header().to);
  EXPECT_EQ(read.header->password, "SECRET");
  ASSERT_EQ(read.messages.size(), 2u);
  EXPECT_EQ(read.messages[0].from, "Joe Bloggs");
  EXPECT_EQ(read.messages[0].date, "04 Jan 27  03:45:12");
  EXPECT_EQ(read.messages[1].text, big);
}

// The damaged packets are made by cutting or altering a good one with a single message, so the
// number of messages that should survive is known for each.
TEST(Packet, DamageIsAFaultAfterTheSoundMessages) {
  const std::string one = store::encode_message(message("first\r"));
  const std::string good = store::encode_header(header()) + one + std::string(2, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    // How many whole messages come before the damage; the reader must still hand these over
    // although the packet is unsound.
    size_t messages_before;
  };
  std::string wrong_version = good;
  wrong_version[18] = 1;
  std::string no_nul = store::encode_header(header()) + one + std::string(2, '\x02') +
                       std::string(12, '\0') + std::string(19, 'D') + '\0' +
                       std::string(40, 'n');  // a recipient with no NUL within 36 bytes
  // Cutting two bytes from the good packet removes its closing zero word, and cutting one byte
  // from the encoded message removes the NUL that ends its text. In that last case the damage lies
  // inside the first message, so none is expected, while damage after it leaves one.
  const std::vector<Case> cases = {
      {"shorter than a header", good.substr(0, 40), 0},
      {"wrong version", wrong_version, 0},
      {"no end of packet", good.substr(0, good.size() - 2), 1},
      {"cut inside the second message", good.substr(0, good.size() - 2) + one.substr(0, 30), 1},
      {"no NUL ending a field", no_nul + std::string(2, '\0'), 1},
      {"unknown message type", store::encode_header(header()) + one + "\x07" + '\0', 1},
      {"text without an end", store::encode_header(header()) + one.substr(0, one.size() - 1), 0},
  };
  for (const Case& c : cases) {
    const store::PacketRead read = store::read_packet(c.bytes);
    EXPECT_FALSE(read.sound()) << c.what;
    // Being unsound is not enough: the reader must also say what was wrong.
    EXPECT_FALSE(read.fault.empty()) << c.what;
    EXPECT_EQ(read.messages.size(), c.messages_before) << c.what;
  }
}

TEST(EchoTextTest, KludgesSeenByAndPathComeApartAndGoBackTogether) {
  store::EchoText e;
  e.area = "TW.TEST";
  e.msgid = "21:1/100 0000002a";
  e.reply = "21:1/200 00000001";
  e.kludges = {"CHRS: CP437 2"};
  e.body = {"Hello there.", "--- Tarnwick BBS", " * Origin: Here (21:1/100)"};
  // Odd nodes go in net 2 and even ones in net 1, so the net changes at every step: 2/1, 1/2, 2/3
  // and so on. The node numbers alone take 111 characters, so the list cannot fit on one line of
  // under 80.
  for (uint16_t node = 1; node <= 40; ++node)
    e.seen_by.push_back({static_cast<uint16_t>(node % 2 == 0 ? 1 : 2), node});
  e.path = {{1, 200}, {1, 100}};
  const std::string text = store::compose_echo_text(e);
  // The area line must come first: "AREA:TW.TEST" is 12 characters and the CR makes 13.
  EXPECT_EQ(text.substr(0, 13), "AREA:TW.TEST\r");
  for (const std::string& line : store::seen_by_lines(e.seen_by))
    EXPECT_LT(line.size(), 80u) << line;

  const store::EchoText back = store::parse_echo_text(text);
  EXPECT_EQ(back.area, "TW.TEST");
  EXPECT_EQ(back.msgid, e.msgid);
  EXPECT_EQ(back.reply, e.reply);
  EXPECT_EQ(back.kludges, e.kludges);
  // The tear and origin lines stay in the body when a text is taken apart, which is why the origin
  // address can be looked up there below.
  EXPECT_EQ(back.body, e.body);
  // Only the number is compared, so the test does not depend on the order in which the SEEN-BY
  // lines list the nodes.
  EXPECT_EQ(back.seen_by.size(), 40u);
  EXPECT_EQ(back.path, e.path);
  EXPECT_EQ(store::origin_address(back.body), store::FtnAddress::parse("21:1/100"));
}

// The full reading serves as the reference, so this shows that the two ways of reading agree, not
// that either is right; the test above checks values.
TEST(EchoTextTest, ReadingWithoutTheBodyFindsWhatAWholeReadingFinds) {
  const char* texts[] = {
      "AREA:TW.TEST\r\x01MSGID: 21:1/1 1\r\x01REPLY: 21:1/2 2\rBody\r\rmore\r"
      "SEEN-BY: 1/1 2\r\x01PATH: 1/2\r",
      // CR LF line ends, a kludge after the PATH and no CR after the last line.
      "AREA:tw.test\r\n\x01MSGID: 21:1/1 1\r\nBody\r\nSEEN-BY: 1/1\r\n\x01PATH: 1/1\r\n"
      "\x01Via 1/1",
      // No body, no AREA line (netmail), a body only.
      "\x01MSGID: 21:1/1 3\r\x01CHRS: CP437 2\rSEEN-BY: 1/5\r",
      "Just a body\rof two lines\r",
      "",
      "\r\r\r",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const store::EchoText whole = store::parse_echo_text(text);
    // False leaves the body out; everything around it must still be found, including control lines
    // that come after the body.
    const store::EchoText head = store::parse_echo_text(text, false);
    EXPECT_EQ(head.area, whole.area);
    EXPECT_EQ(head.msgid, whole.msgid);
    EXPECT_EQ(head.reply, whole.reply);
    EXPECT_EQ(head.kludges, whole.kludges);
    EXPECT_EQ(head.seen_by, whole.seen_by);
    EXPECT_EQ(head.path, whole.path);
    EXPECT_TRUE(head.body.empty());
  }
}

// A two-digit year gets its century from its value, 27 giving 2027 and 99 giving 1999, while four
// digits are taken as they are. A leading weekday is passed over, the month's case does not matter
// and missing seconds become 0. A day, month or hour out of range gives no date at all instead of
// a corrected one.
TEST(FtnDateTest, FormsFoundInTheWild) {
  struct Case {
    const char* text;
    std::optional<store::FtnDate> date;
  };
  const std::vector<Case> cases = {
      {"04 Jan 27  03:45:12", store::FtnDate{2027, 1, 4, 3, 45, 12}},
      {"4 jan 1995 3:45:00", store::FtnDate{1995, 1, 4, 3, 45, 0}},
      {"Mon  4 Jan 27 03:45", store::FtnDate{2027, 1, 4, 3, 45, 0}},
      {"31 Dec 99  23:59:59", store::FtnDate{1999, 12, 31, 23, 59, 59}},
      {"", std::nullopt},
      {"32 Jan 27  03:45:12", std::nullopt},
      {"04 Foo 27  03:45:12", std::nullopt},
      {"04 Jan 27  25:00:00", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(store::parse_ftn_date(c.text), c.date) << c.text;
  // Many forms are read but one is written: a two-digit day and year, with two spaces before the
  // time.
  EXPECT_EQ(store::format_ftn_date({2027, 1, 4, 3, 45, 12}), "04 Jan 27  03:45:12");
}

}  // namespace
}  // namespace tw::echomail
