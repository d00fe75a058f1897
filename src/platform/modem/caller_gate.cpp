#include "platform/modem/caller_gate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/key_codes.h"

namespace tw::platform {

namespace {
using key::kEsc;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kLineFeed = 10;
}  // namespace

bool EscGate::feed(uint8_t byte) {
  if (passed_) return true;
  if (byte == kReturn || byte == kLineFeed || (byte == kEsc && saw_esc_)) {
    passed_ = true;
  } else {
    saw_esc_ = byte == kEsc;
  }
  return passed_;
}

bool ConnectionLimiter::admit(const std::string& address, int64_t now_ms) {
  if (rule_.calls <= 0) return true;
  auto found = table_.find(address);
  if (found == table_.end()) {
    if (table_.size() >= kMaxAddresses) forget_quiet(now_ms);
    found = table_.emplace(address, Entry{}).first;
  }
  Entry& entry = found->second;
  entry.last_seen = now_ms;
  if (entry.blocked_until >= 0) {
    if (now_ms < entry.blocked_until) return false;
    entry.blocked_until = -1;
    entry.arrivals.clear();
  }
  while (!entry.arrivals.empty() && now_ms - entry.arrivals.front() >= rule_.window_ms)
    entry.arrivals.pop_front();
  entry.arrivals.push_back(now_ms);
  if (static_cast<int>(entry.arrivals.size()) < rule_.calls) return true;
  entry.blocked_until = now_ms + rule_.block_ms;
  entry.arrivals.clear();
  return false;
}

void ConnectionLimiter::forget_quiet(int64_t now_ms) {
  // First every address that is neither blocked nor seen within the window.
  std::erase_if(table_, [&](const auto& item) {
    const Entry& e = item.second;
    return e.blocked_until < now_ms && now_ms - e.last_seen >= rule_.window_ms;
  });
  // Under a flood of fresh addresses, the quarter seen longest ago goes at once, so the cost
  // of the sort is shared by the arrivals that fill the room again.
  if (table_.size() < kMaxAddresses) return;
  std::vector<std::pair<int64_t, std::string>> by_age;
  by_age.reserve(table_.size());
  for (const auto& [address, entry] : table_)
    by_age.emplace_back(entry.last_seen, address);
  const size_t evict = table_.size() - kMaxAddresses * 3 / 4;
  std::nth_element(by_age.begin(), by_age.begin() + static_cast<long>(evict), by_age.end());
  for (size_t i = 0; i < evict; ++i)
    table_.erase(by_age[i].second);
}

}  // namespace tw::platform
