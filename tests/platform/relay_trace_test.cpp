#include "platform/child/relay_trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Each loan is appended as the last kKeep runs and points, oldest first, with the tail of each
// run in hex; what came before them is gone, and the next loan starts afresh.
TEST(RelayTraceTest, AppendsTheEndOfEachLoan) {
  const testing::TempDir dir;
  const auto path = dir.path() / "relay.trace";
  RelayTrace trace(path.string());
  trace.event(1, "lent");
  for (int i = 0; i < 100; ++i)
    trace.bytes(10 + i, RelayTrace::Way::kToCaller, std::string(4096, static_cast<char>(i)));
  trace.bytes(200, RelayTrace::Way::kToChild,
              std::string("**\x18"
                          "B0800000000022d\r\x8a",
                          20));
  trace.bytes(201, RelayTrace::Way::kToCaller, "OO");
  trace.event(202, "taken back");
  trace.write_out();
  trace.event(300, "lent");
  trace.write_out();

  const std::vector<std::string> lines = lines_of(testing::read_host_file(path));
  ASSERT_EQ(lines.size(), 1 + RelayTrace::kKeep + 2);
  EXPECT_EQ(lines[0], "loan 1");
  // 104 entries went in: the first 40 (the loan's start and runs 0 to 38) are gone.
  EXPECT_EQ(lines[1].substr(0, 23), "        49 <-   4096 ..");
  EXPECT_EQ(lines[1].size(), 23 + 3 * RelayTrace::kTailBytes) << "the last 40 bytes of 4096";
  EXPECT_TRUE(lines[1].ends_with(" 27 27")) << "run 39 is the oldest kept";
  EXPECT_EQ(lines[RelayTrace::kKeep - 2],
            "       200 ->     20 2a 2a 18 42 30 38 30 30 30 30 30 30 30 30 30 32 32 64 0d 8a");
  EXPECT_EQ(lines[RelayTrace::kKeep - 1], "       201 <-      2 4f 4f");
  EXPECT_EQ(lines[RelayTrace::kKeep], "       202 --  taken back");
  EXPECT_EQ(lines[RelayTrace::kKeep + 1], "loan 2");
  EXPECT_EQ(lines[RelayTrace::kKeep + 2], "       300 --  lent");
}

}  // namespace
}  // namespace tw::platform
