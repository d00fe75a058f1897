#pragma once
// A record of what crossed the pty relay, for finding a transfer that ends late or short.
//
// Off unless the environment names a file in TW_RELAY_TRACE. While on, the relay notes every
// run of bytes it moves (when, which way, how many, and the last kTailBytes of them) and the
// points of a loan (lent, child started, child side closed, taken back); it keeps the last
// kKeep of them and, when the line is taken back, appends them to the file as text, one loan
// after another. The end of a transfer is what matters (the protocol's closing frames), so
// nothing is kept from earlier and the cost is one copy of a few bytes per run moved.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tw::platform {

class RelayTrace {
 public:
  static constexpr size_t kKeep = 64;
  static constexpr size_t kTailBytes = 40;

  enum class Way : uint8_t { kToCaller, kToChild, kEvent };

  // The trace the environment asks for, or null when it asks for none.
  [[nodiscard]] static std::unique_ptr<RelayTrace> from_environment();
  explicit RelayTrace(std::string path) : path_(std::move(path)) {}

  void bytes(int64_t ms, Way way, std::string_view moved);
  void event(int64_t ms, std::string_view what);
  // Appends what is kept to the file and starts afresh.
  void write_out();

  // What is kept, as write_out() would write it.
  [[nodiscard]] std::string text() const;

 private:
  struct Entry {
    int64_t ms = 0;
    Way way = Way::kEvent;
    size_t count = 0;  // bytes moved (for an event, 0)
    std::string tail;  // the last bytes moved, or the event's name
  };
  void keep(Entry entry);

  std::string path_;
  std::array<Entry, kKeep> ring_{};
  size_t next_ = 0;
  size_t kept_ = 0;
  uint64_t loan_ = 0;
};

}  // namespace tw::platform
