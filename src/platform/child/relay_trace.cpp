/*
 * Keeps the latest runs of bytes and named events in a fixed ring and appends them to a file as
 * text. bytes() and event() both store through keep(), text() formats the ring from oldest to
 * newest, and write_out() appends that text and empties the ring for the next loan.
 */
#include "platform/child/relay_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tw::platform {

std::unique_ptr<RelayTrace> RelayTrace::from_environment() {
  const char* path = std::getenv("TW_RELAY_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  return std::make_unique<RelayTrace>(path);
}

void RelayTrace::keep(Entry entry) {
  ring_[next_] = std::move(entry);
  next_ = (next_ + 1) % kKeep;
  if (kept_ < kKeep) ++kept_;
}

void RelayTrace::bytes(int64_t ms, Way way, std::string_view moved) {
  const size_t from = moved.size() > kTailBytes ? moved.size() - kTailBytes : 0;
  keep(Entry{ms, way, moved.size(), std::string(moved.substr(from))});
}

void RelayTrace::event(int64_t ms, std::string_view what) {
  keep(Entry{ms, Way::kEvent, 0, std::string(what)});
}

std::string RelayTrace::text() const {
  std::string out = "loan " + std::to_string(loan_ + 1) + "\n";
  for (size_t i = 0; i < kept_; ++i) {
    // Starts at the oldest entry: with next_ at 3, a full ring begins at slot 3 and one holding 3
    // entries at slot 0. Adding kKeep first keeps the unsigned subtraction from wrapping.
    const Entry& e = ring_[(next_ + kKeep - kept_ + i) % kKeep];
    char head[64];
    if (e.way == Way::kEvent) {
      std::snprintf(head, sizeof head, "%10lld --  ", static_cast<long long>(e.ms));
      out += head + e.tail + "\n";
      continue;
    }
    std::snprintf(head, sizeof head, "%10lld %s %6zu", static_cast<long long>(e.ms),
                  e.way == Way::kToCaller ? "<-" : "->", e.count);
    out += head;
    // Two dots mark a run longer than its stored tail, such as 100 bytes of which the last 40
    // follow.
    if (e.tail.size() < e.count) out += " ..";
    for (const char c : e.tail) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
      out += hex;
    }
    out += "\n";
  }
  return out;
}

void RelayTrace::write_out() {
  const std::string out = text();
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // One write, so loans traced by two boards at once do not interleave.
    (void)!::write(fd, out.data(), out.size());
    ::close(fd);
  }
  // The loan is counted and the ring emptied even when the file could not be opened.
  ++loan_;
  kept_ = 0;
  next_ = 0;
}

}  // namespace tw::platform
