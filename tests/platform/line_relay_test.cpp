#include "platform/child/line_relay.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/bare_pc.h"
#include "support/host_line.h"

namespace tw::platform {
namespace {

using testing::child_end;
using testing::pump;
using testing::spawn_on;

// The caller's side, played by the test.
class TestChannel final : public CallerChannel {
 public:
  void to_caller(std::string_view bytes) override { received.append(bytes); }
  [[nodiscard]] bool caller_ready() const override { return ready; }
  [[nodiscard]] std::string take_from_caller(size_t max) override {
    std::string bytes = typed.substr(0, max);
    typed.erase(0, bytes.size());
    return bytes;
  }
  [[nodiscard]] bool carrier() const override { return connected; }

  std::string typed;
  std::string received;
  bool ready = true;
  bool connected = true;
};

class LineRelayTest : public ::testing::Test {
 protected:
  Pc& pc() { return bench_.pc(); }
  int start(const std::vector<std::string>& argv) {
    const int fd = relay_.lend();
    EXPECT_GE(fd, 0);
    const int pid = spawn_on(fd, argv);
    relay_.child_started(pid);
    return pid;
  }

  testing::BarePc bench_;
  TestChannel caller_;
  PtyRelay relay_{bench_.pc().events(), bench_.pc().clock(), caller_};
};

// Every byte value goes through the child and back unchanged (the pty is raw: no signals from
// ^C, no flow control from ^S, no CR translation), in both directions with backpressure.
TEST_F(LineRelayTest, BytesFromTheCallerReachTheChildAndComeBack) {
  const int pid = start({"cat"});
  std::string bulk;
  for (int i = 0; i < 20000; ++i)
    bulk.push_back(static_cast<char>(i % 256));
  caller_.typed = bulk;
  relay_.caller_changed();
  ASSERT_TRUE(pump(pc(), [&] { return caller_.received.size() >= bulk.size(); }));
  EXPECT_EQ(caller_.received, bulk);

  caller_.ready = false;
  caller_.typed = "held";
  relay_.caller_changed();
  pump(
      pc(), [] { return false; }, 200);
  EXPECT_EQ(caller_.received.size(), bulk.size()) << "nothing read while the caller is full";
  caller_.ready = true;
  relay_.caller_changed();
  EXPECT_TRUE(pump(pc(), [&] { return caller_.received.ends_with("held"); }));

  ::kill(pid, SIGTERM);
  child_end(pid, true);
  relay_.take_back();
  EXPECT_FALSE(relay_.lent());
}

TEST_F(LineRelayTest, WhatTheChildWroteBeforeEndingIsPassedOn) {
  const int pid = start({"echo", "bye"});
  EXPECT_EQ(child_end(pid, true), 0);
  relay_.take_back();
  EXPECT_EQ(caller_.received, "bye\n");  // raw: no CR added
}

// The PC's console is shown what the child writes, as the caller gets it (its ANSI drawn, and
// what is still in the pty at the end too), while the lender's own caller gets every byte; once
// the carrier has gone neither is given anything more.
TEST_F(LineRelayTest, TheConsoleShowsWhatTheChildWritesForTheCaller) {
  pc().set_line_lender(&relay_);
  const int pid = start({"sh", "-c",
                         "printf '\\033[2J\\033[3;5HDOOR \\033[1;33mSCREEN'; read x; "
                         "printf '\\033[4;1Hlast'"});
  ASSERT_TRUE(pump(pc(), [&] { return caller_.received.find("SCREEN") != std::string::npos; }));
  EXPECT_EQ(pc().screen().row_text(3).substr(4, 11), "DOOR SCREEN");
  EXPECT_EQ(pc().screen().cell(3, 10).attr, make_attribute(14, 0));
  caller_.typed = "\n";
  relay_.caller_changed();
  EXPECT_EQ(child_end(pid, true), 0);
  relay_.take_back();
  EXPECT_EQ(pc().screen().row_text(4).substr(0, 4), "last");
  EXPECT_TRUE(caller_.received.ends_with("last"));

  // After the carrier has gone the console, like the caller, is given nothing.
  const int late = start({"sh", "-c", "read x; printf '\\033[5;1Hgone'"});
  caller_.connected = false;
  relay_.caller_changed();
  pc().events().wait(0);
  EXPECT_EQ(child_end(late, true), SIGHUP);
  relay_.take_back();
  EXPECT_EQ(pc().screen().row_text(5).substr(0, 4), "    ");
  pc().set_line_lender(nullptr);
}

// A carrier drop ends a child that ignores its input: SIGHUP at once, SIGTERM and SIGKILL later
// for one that ignores those too.
TEST_F(LineRelayTest, CarrierLossEndsTheChild) {
  struct Case {
    const char* script;
    int signal;
    int64_t after_ms;
  };
  for (const Case c :
       {Case{"echo ready; exec sleep 1000", SIGHUP, 0},
        Case{"trap '' HUP; echo ready; exec sleep 1000", SIGTERM, ChildHangup::kTermAfterMs},
        Case{"trap '' HUP TERM; echo ready; exec sleep 1000", SIGKILL,
             ChildHangup::kKillAfterMs}}) {
    caller_ = TestChannel{};
    const int pid = start({"sh", "-c", c.script});
    ASSERT_TRUE(pump(pc(), [&] { return caller_.received.find("ready") != std::string::npos; }));
    const int64_t dropped_at = bench_.clock().monotonic_ms();
    caller_.connected = false;
    relay_.caller_changed();
    pc().events().wait(0);
    if (c.after_ms > 0) {
      bench_.clock().advance_ms(c.after_ms - 1);
      pc().events().wait(0);
      EXPECT_EQ(child_end(pid, false), -1) << c.script;
      bench_.clock().advance_ms(dropped_at + c.after_ms - bench_.clock().monotonic_ms());
      pc().events().wait(0);
    }
    EXPECT_EQ(child_end(pid, true), c.signal) << c.script;
    relay_.take_back();
  }
  EXPECT_EQ(relay_.lend(), -1) << "no carrier, no line to lend";
}

// With an idle limit, a child that moves no byte either way for that long is hung up while the
// call goes on; a byte in either direction starts the limit again.
TEST_F(LineRelayTest, AChildThatMovesNothingForTheIdleLimitIsHungUp) {
  constexpr int64_t kLimit = 180'000;
  relay_.set_idle_limit(kLimit);
  const int pid = start({"sh", "-c", "echo ready; exec cat"});
  ASSERT_TRUE(pump(pc(), [&] { return caller_.received.find("ready") != std::string::npos; }));

  bench_.clock().advance_ms(kLimit - 1000);
  pc().events().wait(0);
  caller_.typed = "x";
  relay_.caller_changed();
  ASSERT_TRUE(pump(
      pc(), [&] { return caller_.received.ends_with("x"); }, 500));
  const int64_t moved_at = bench_.clock().monotonic_ms();
  bench_.clock().advance_ms(kLimit - 1000);
  pc().events().wait(0);
  EXPECT_EQ(child_end(pid, false), -1) << "a byte either way starts the limit again";

  bench_.clock().advance_ms(moved_at + kLimit - bench_.clock().monotonic_ms());
  int ended = -1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ended == -1 && std::chrono::steady_clock::now() < give_up) {
    pc().events().wait(10);
    ended = child_end(pid, false);
  }
  if (ended == -1) {
    ::kill(pid, SIGKILL);
    child_end(pid, true);
  }
  EXPECT_EQ(ended, SIGHUP);
  EXPECT_TRUE(caller_.connected);
  relay_.take_back();
}

}  // namespace
}  // namespace tw::platform
