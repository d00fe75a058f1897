// The modem's messages on the wait screen: collecting, meaning and connect speeds.
#include "lifecycle/modem_messages.h"

#include <gtest/gtest.h>

namespace tw::lifecycle {
namespace {

TEST(ModemMessages, ConnectSpeeds) {
  struct Case {
    const char* message;
    int16_t speed;
    bool logged;  // the call's activity record begins with the message
  };
  const Case cases[] = {
      {"\r\nCONNECT\r", 300, false},
      {"\r\nCONNECT 300\r", 300, false},
      {"\r\nCONNECT 1200/REL\r", 1200, false},
      {"\r\nCONNECT 2400\r", 2400, false},
      {"\r\nCONNECT 9600\r", 9600, true},
      {"\r\nCONNECT 14400/ARQ\r", 14400, true},
      {"\r\nCONNECT 28800/V34\r", 28800, true},
      // Beyond the 16-bit speed: the most it holds.
      {"\r\nCONNECT 33600\r", 32767, true},
      {"\r\nCONNECT 57600\r", 32767, true},
      // No digits where the speed belongs: still a remote call, at the lowest speed.
      {"\r\nCONNECT FAST 0\r", 300, true},
      {"\r\nRING\r\nCONNECT 9600\r", 9600, true},
  };
  for (const Case& c : cases) {
    const ConnectSpeed s = connect_speed(c.message);
    EXPECT_EQ(s.speed, c.speed) << c.message;
    EXPECT_EQ(!s.logged_text.empty(), c.logged) << c.message;
  }
  EXPECT_EQ(connect_speed("\r\nCONNECT 9600\r").logged_text, "CONNECT 9600\r");
}

TEST(ModemMessages, Classification) {
  struct Case {
    const char* message;
    ModemMessage meaning;
  };
  const Case cases[] = {
      {"\r\nCONNECT 2400\r", ModemMessage::kConnect},
      {"\r\nRING\r\nCONNECT 2400\r", ModemMessage::kConnect},  // both: a connection
      {"\r\nRING\r", ModemMessage::kRing},
      {"\r\nOK\r\n", ModemMessage::kIgnored},
      {"ATE0V1S0=0\r", ModemMessage::kIgnored},  // the init string's echo
      {"\r\n", ModemMessage::kIgnored},          // three characters or fewer
      {"\r\nNO CARRIER\r", ModemMessage::kUnexpected},
      {"\r\nERROR\r", ModemMessage::kUnexpected},
  };
  for (const Case& c : cases)
    EXPECT_EQ(classify_modem_message(c.message, "ate0v1s0=0"), c.meaning) << c.message;
  EXPECT_EQ(classify_modem_message("\r\nERROR\r", ""), ModemMessage::kUnexpected)
      << "an empty init string matches nothing";
}

TEST(ModemMessages, ACarriageReturnEndsAMessageFromItsSeventhCharacterOn) {
  ModemMessageCollector early;
  for (const char c : std::string("RING\r\n"))
    EXPECT_FALSE(early.add(c));
  ModemMessageCollector full;
  bool complete = false;
  for (const char c : std::string("\r\nring\r"))
    complete = full.add(c);
  EXPECT_TRUE(complete);
  EXPECT_EQ(full.text(), "\r\nRING\r");
}

}  // namespace
}  // namespace tw::lifecycle
