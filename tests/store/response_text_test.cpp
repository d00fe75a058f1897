/*
 * Reads response texts back by number from a record file on the simulated PC. Each test writes the
 * bytes, opens them through make_file as the board's response file, and then asks ResponseText. A
 * blank record gives an empty text, while a number without a record gives a message naming it.
 */
#include "store/system/response_text.h"

#include <gtest/gtest.h>

#include "board/store_access.h"
#include "store/system/response_source.h"
#include "store_fixture.h"

namespace tw::store {
namespace {

class ResponseTextTest : public StoreTest {
 protected:
  void make_file(const std::string& bytes) {
    pc.write_file(kResponse, bytes);
    // The base fixture opens only the user and index files, so the response file is opened here,
    // after its bytes are written.
    board.open.response = pc.dos().open(kResponse, platform::OpenMode::kRandom, 99);
  }
};

TEST_F(ResponseTextTest, ReadsRecordsAndSaysWhenOneIsNotThere) {
  make_file(build_response_file({{1, "first"},
                                 {12,
                                  "  twelve, \x03"
                                  "4red\x03"
                                  "0"}}));
  EXPECT_EQ(ResponseText(board, 1), "first");
  EXPECT_EQ(ResponseText(board, 12),
            "  twelve, \x03"
            "4red\x03"
            "0");
  EXPECT_EQ(ResponseText(board, 2), "");
  EXPECT_EQ(ResponseText(board, 304), "");  // the last record of a 30096-byte file
  EXPECT_EQ(ResponseText(board, 305), "RESPONSE # 305 NOT AVAILABLE!");
  EXPECT_EQ(ResponseText(board, 0), "RESPONSE # 0 NOT AVAILABLE!");
  EXPECT_EQ(ResponseText(board, -4), "RESPONSE #-4 NOT AVAILABLE!");
  // The offset for this number, about 198 thousand million, does not fit in 32 bits.
  EXPECT_EQ(ResponseText(board, 2'000'000'000), "RESPONSE # 2000000000 NOT AVAILABLE!");
}

TEST_F(ResponseTextTest, AShortLastRecordStillCounts) {
  // 30000 bytes: record 304 holds the last three bytes only.
  std::string bytes(30000, ' ');
  // Record 304 starts at byte 303 * 99 = 29997, three bytes before the end.
  bytes.replace(303 * 99, 3, "end");
  make_file(bytes);
  EXPECT_EQ(ResponseText(board, 304), "end");
  EXPECT_EQ(ResponseText(board, 305), "RESPONSE # 305 NOT AVAILABLE!");
  board.open.response.close();
  // Record 1 was there a moment ago; with the file closed it is reported like a missing number.
  EXPECT_EQ(ResponseText(board, 1), "RESPONSE # 1 NOT AVAILABLE!");
}

}  // namespace
}  // namespace tw::store
