// The PC's one wait: what passes the time is the PC's wait policy, whatever its clock.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"

namespace tw::platform {
namespace {

// A policy that only records the limits it was asked to wait for.
class RecordedWaits final : public WaitPolicy {
 public:
  explicit RecordedWaits(std::vector<int>& limits) : limits_(limits) {}
  void wait(EventLoop&, int timeout_ms) override { limits_.push_back(timeout_ms); }

 private:
  std::vector<int>& limits_;
};

TEST(PcWait, ThePolicyPassesTheTimeNotTheKindOfClock) {
  // A virtual clock and no policy: the wait blocks in poll() as the host's does, and the clock
  // stays where it is (nothing but a policy moves it).
  {
    Pc::Devices devices;
    devices.clock = std::make_unique<VirtualClock>();
    Pc pc(std::move(devices));
    const int64_t before = pc.clock().monotonic_ms();
    pc.wait(1);
    EXPECT_EQ(pc.clock().monotonic_ms(), before);
  }
  // The policy gets the wait's own limit.
  {
    std::vector<int> limits;
    Pc::Devices devices;
    devices.clock = std::make_unique<VirtualClock>();
    devices.waits = std::make_unique<RecordedWaits>(limits);
    Pc pc(std::move(devices));
    pc.wait(250);
    pc.wait(-1);
    EXPECT_EQ(limits, (std::vector<int>{250, -1}));
  }
  // The scripted wait without a handler moves its clock to the limit, and refuses a wait that
  // nothing will ever end.
  {
    Pc::Devices devices;
    ScriptedWait& scripted = simulate_time(devices);
    Pc pc(std::move(devices));
    const int64_t before = scripted.clock().monotonic_ms();
    pc.wait(300);
    EXPECT_EQ(scripted.clock().monotonic_ms() - before, 300);
    EXPECT_THROW(pc.wait(-1), std::logic_error);
  }
}

}  // namespace
}  // namespace tw::platform
