/*
 * Checks the record that carries a call and its activity log through a door: one line of nine
 * comma-separated items, then the log's bytes up to and including the end marker. A call is turned
 * into a record, formatted to bytes, parsed and applied to a fresh call, and has to come back
 * equal. The remaining tests feed the parser damaged bytes and expect a RuntimeError.
 */
#include "board/unload_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/runtime_error.h"

namespace tw::board {
namespace {

// The marker as a string, so it can be joined to the literals below.
const std::string kEndMarker(1, ActivityLog::kEndMarker);

TEST(UnloadRecord, ReadsLineOneAndTheLogBytesAfterIt) {
  // The log starts with a CR of its own right after line 1's CR LF, and holds commas, quotes
  // and a colour code; bytes after the marker are not part of it.
  const std::string log =
      "\rCONNECT 2400,M,\x03"
      "4\"Time\"\x03"
      "0," +
      kEndMarker;
  // The eight numbers all differ, so two fields read in swapped order would show up.
  const std::string bytes =
      "7,1,2400,0,300,1500,-20,54000,\"Aug 05, 1992 03:07 PM\"\r\n" + log + "junk";
  const UnloadRecord r = parse_unload_record(bytes);
  EXPECT_EQ(r.account_number, 7);
  EXPECT_EQ(r.index_rebuild_due, 1);
  EXPECT_EQ(r.connect_speed, 2400);
  EXPECT_EQ(r.detached_speed, 0);
  EXPECT_EQ(r.bonus_seconds, 300);
  EXPECT_EQ(r.message_mark, 1500);
  EXPECT_EQ(r.file_mark, -20);
  EXPECT_EQ(r.logon_time, 54000);
  EXPECT_EQ(r.logon_stamp, "Aug 05, 1992 03:07 PM");
  EXPECT_EQ(r.activity, log);
  EXPECT_EQ(format_unload_record(r), bytes.substr(0, bytes.size() - 4));
}

TEST(UnloadRecord, CarriesTheCallAndItsLogThroughADoor) {
  CallState call;
  call.account_number = 12;
  call.remote_speed = 14400;
  call.detached_caller_speed = 2400;
  call.bonus_seconds = 600;
  call.message_mark = 99;
  call.file_mark = 98;
  // The last second of a day, a value too large for 16 bits.
  call.logon_time = 86399;
  call.logon_stamp = "Dec 31, 1999 11:59 PM";
  call.index_rebuild_due = 2;
  ActivityLog log;
  log.append("M");
  log.append(
      "\r\x03"
      "4Time expired!\x03"
      "0");

  // Both start out fresh, so the values compared below have to come from the record.
  CallState back;
  ActivityLog back_log;
  apply_unload_record(parse_unload_record(format_unload_record(make_unload_record(call, log))),
                      back, back_log);
  EXPECT_EQ(back.account_number, 12);
  EXPECT_EQ(back.remote_speed, 14400);
  EXPECT_EQ(back.detached_caller_speed, 2400);
  EXPECT_EQ(back.bonus_seconds, 600);
  EXPECT_EQ(back.message_mark, 99);
  EXPECT_EQ(back.file_mark, 98);
  EXPECT_EQ(back.logon_time, 86399);
  EXPECT_EQ(back.logon_stamp, call.logon_stamp);
  EXPECT_EQ(back.index_rebuild_due, 2);
  // Compares the log's bytes and not just its text, so the marker's place counts too.
  EXPECT_EQ(back_log.bytes(), log.bytes());
}

// The file holds 0 where the call has no speed: a local logon, and no caller detached (or a
// caller detached, the call itself without one). Each comes back as it went.
TEST(UnloadRecord, ASpeedTheCallDoesNotHaveIsWrittenAsZeroAndComesBackAbsent) {
  const struct {
    std::optional<int16_t> remote, detached;
    const char* speeds;  // the two speed items of line 1, between their commas
  } cases[] = {
      {std::nullopt, std::nullopt, ",0,0,"},
      {std::nullopt, 9600, ",0,9600,"},
      {2400, std::nullopt, ",2400,0,"},
  };
  for (const auto& c : cases) {
    CallState call;
    call.account_number = 3;
    call.remote_speed = c.remote;
    call.detached_caller_speed = c.detached;
    const std::string bytes = format_unload_record(make_unload_record(call, ActivityLog()));
    // The offset of 3 relies on a one-digit account number; a longer one would shift the speeds.
    EXPECT_EQ(bytes.substr(3, std::string_view(c.speeds).size()), c.speeds);  // after "3,0"
    CallState back;
    ActivityLog back_log;
    apply_unload_record(parse_unload_record(bytes), back, back_log);
    EXPECT_EQ(back.remote_speed, c.remote) << c.speeds;
    EXPECT_EQ(back.detached_caller_speed, c.detached) << c.speeds;
    // A written 0 has to come back as an absent speed, not a speed of 0, or a local call would
    // look remote.
    EXPECT_EQ(back.remote(), c.remote.has_value()) << c.speeds;
  }
}

TEST(UnloadRecord, ALineOneThatCannotBeReadIsAnError) {
  for (const std::string& bytes : {
           // Among the rows, 99999 is beyond the 32767 an int16_t speed can hold, "extra" is a
           // tenth item, and the last row breaks the line after its third item.
           std::string(""),
           std::string("garbage"),
           std::string("1,2,3\r\n"),
           std::string("1,0,2400,0,0,0,0,x,\"stamp\"\r\n"),
           std::string("1,0,99999,0,0,0,0,0,\"stamp\"\r\n"),
           std::string("1,0,2400,0,0,0,0,0,\"stamp\",extra\r\n"),
           std::string("1,0,2400\r\n0,0,0,0,0,\"stamp\"\r\n"),
       }) {
    EXPECT_THROW((void)parse_unload_record(bytes), platform::RuntimeError) << bytes;
  }
}

TEST(UnloadRecord, ABadSpeedOrALogWithoutItsMarkerIsAnError) {
  // A speed of 299 is refused although 0 is accepted as "no speed". The last row has kSize bytes
  // before its marker, one more than fits.
  for (const std::string& bytes : {
           "1,0,-2400,0,0,0,0,0,\"s\"\r\nM," + kEndMarker,
           "1,0,0,299,0,0,0,0,\"s\"\r\nM," + kEndMarker,
           std::string("1,0,0,0,0,0,0,0,\"s\"\r\nM,F,"),
           "1,0,0,0,0,0,0,0,\"s\"\r\n" + std::string(ActivityLog::kSize, 'x') + kEndMarker,
       }) {
    EXPECT_THROW((void)parse_unload_record(bytes), platform::RuntimeError) << bytes;
  }
  // The boundary itself: kSize - 1 bytes and the marker fill the log exactly and are accepted.
  const std::string full = std::string(ActivityLog::kSize - 1, 'x') + kEndMarker;
  EXPECT_EQ(parse_unload_record("1,0,0,0,0,0,0,0,\"s\"\r\n" + full).activity, full);
}

}  // namespace
}  // namespace tw::board
