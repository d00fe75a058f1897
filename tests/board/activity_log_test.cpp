#include "board/activity_log.h"

#include <gtest/gtest.h>

namespace tw::board {
namespace {

constexpr char kMarker = ActivityLog::kEndMarker;

TEST(ActivityLog, StartsEmptyAndCollectsEntriesWithTheirCommas) {
  ActivityLog log;
  EXPECT_EQ(log.bytes()[0], kMarker);
  EXPECT_EQ(log.bytes()[1], ' ');
  EXPECT_EQ(log.end_position(), 1U);
  EXPECT_EQ(log.activity_text(), "");

  for (const char* ignored : {"", " ", "\r", "\x01"})
    log.append(ignored);
  EXPECT_EQ(log.end_position(), 1U);

  log.append("M");
  log.append("!");  // 33: the first code that is logged
  log.append(
      "\r\x03"
      "4Time expired!\x03"
      "0");
  EXPECT_EQ(log.text(),
            "M,!,\r\x03"
            "4Time expired!\x03"
            "0,");
  EXPECT_EQ(log.activity_text(),
            "M,!,\r\x03"
            "4Time expired!\x03"
            "0");
  EXPECT_EQ(log.through_marker(), log.text() + kMarker);
  EXPECT_TRUE(log.contains("Time expired"));
  EXPECT_FALSE(log.contains(std::string(1, kMarker)));
}

TEST(ActivityLog, BreaksLinesThatWouldGrowPastSeventyFiveCharacters) {
  ActivityLog log;
  for (int i = 0; i < 37; ++i)
    log.append("K");  // 74 characters, the marker at 75
  log.append("K");    // p = 75: not above 75 yet
  EXPECT_EQ(log.text().find('\r'), std::string::npos);
  log.append("X");  // p = 77: a CR first
  EXPECT_EQ(log.text().substr(76), "\rX,");

  // An event brings its own CR, and a CR in the last 75 positions means no new one.
  ActivityLog events;
  events.set(std::string(80, 'K'));
  events.append("\rEvent");
  EXPECT_EQ(events.text().substr(80), "\rEvent,");
  events.append("Y");
  EXPECT_EQ(events.text().substr(80), "\rEvent,Y,");
}

TEST(ActivityLog, AFullLogDropsEntriesAndKeepsItsMarker) {
  ActivityLog log;
  std::string text;
  while (log.end_position() < ActivityLog::kFullAt)
    log.append("\rline of an event that is quite long");
  const std::string full = log.text();
  log.append("M");
  EXPECT_EQ(log.text(), full);
  EXPECT_EQ(log.through_marker().back(), kMarker);
}

TEST(ActivityLog, ALongEntryIsCutSoTheMarkerEndsInTheLastPosition) {
  // Fill to p = 3553 with entries of two bytes ("K,") after lines of CRs.
  for (const size_t start : {size_t{1}, size_t{3000}, size_t{3553}}) {
    ActivityLog log;
    log.set(std::string(start - 1, '\r'));
    ASSERT_EQ(log.end_position(), start);
    const std::string entry = "\r" + std::string(5000, 'e');
    log.append(entry);
    EXPECT_EQ(log.end_position(), ActivityLog::kSize) << start;
    EXPECT_EQ(log.bytes()[ActivityLog::kSize - 2], ',');
    EXPECT_EQ(log.text().substr(start - 1, 2), "\re");
  }
  // A colour code split by the cut is not left half there.
  ActivityLog log;
  log.set(std::string(3500, '\r'));
  log.append("\r" + std::string(80, 'x') +
             "\x03"
             "4more");  // the cut falls after the byte 3
  EXPECT_EQ(log.end_position(), ActivityLog::kSize);
  EXPECT_EQ(log.bytes()[ActivityLog::kSize - 3], ' ');
  EXPECT_EQ(log.text().find('\x03'), std::string::npos);
}

TEST(ActivityLog, SetPutsBackTheBytesAndOneMarker) {
  ActivityLog log;
  log.append("M");
  log.set(std::string("CONNECT 2400") + kMarker + "after");
  EXPECT_EQ(log.text(), "CONNECT 2400");
  EXPECT_EQ(log.bytes()[13], ' ');
  log.set(std::string(9999, 'z'));
  EXPECT_EQ(log.end_position(), ActivityLog::kSize);
}

}  // namespace
}  // namespace tw::board
