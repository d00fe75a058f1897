#pragma once
// Lending a caller's connection to a child program through a pseudo-terminal.
//
// A line that is a network connection (the telnet modem) cannot hand its socket to a transfer
// protocol or a door: the child expects a terminal, and the connection's own protocol (telnet's
// IAC escapes) must go on being spoken. The relay gives the child the slave side of a fresh pty
// in raw mode (80 x 24) and moves bytes between the master side and the connection, which it
// reaches through CallerChannel:
//
//   child -> pty -> relay -> CallerChannel::to_caller()        (the channel escapes for its wire)
//   caller -> CallerChannel::take_from_caller() -> relay -> pty -> child  (already unescaped)
//
// Both directions keep their backpressure: the relay reads the child only while the channel is
// ready for more, and takes from the channel only what the pty accepts. When the child has
// ended, take_back() passes on whatever it wrote that is still in the pty, then closes it. When
// the carrier goes while the child runs, the child is hung up (ChildHangup) and its output is
// dropped. With an idle limit set, a child that moves no byte either way for that long is hung
// up the same way (the call goes on).
//
// The relay is an event source of the loop while the line is lent; the channel calls
// caller_changed() when the caller typed something, when its output has room again, or when
// the carrier changed. A watcher (watch_lent_output) is handed the same bytes as the caller, and
// nothing once the carrier has gone. With TW_RELAY_TRACE set, the end of each loan is traced
// (relay_trace.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/child/child_hangup.h"
#include "platform/child/child_launcher.h"
#include "platform/child/relay_trace.h"
#include "platform/core/clock.h"
#include "platform/core/event_loop.h"

namespace tw::platform {

// The caller's connection as the relay sees it. A telnet channel doubles IAC bytes in
// to_caller() and hands over in take_from_caller() what the caller typed with telnet commands
// removed and doubled IACs made single.
class CallerChannel {
 public:
  virtual ~CallerChannel() = default;
  // Bytes the child wrote, for the caller.
  virtual void to_caller(std::string_view bytes) = 0;
  // False while the channel holds as much unsent output as it wants; the relay then leaves the
  // child's output in the pty (and the child's writes wait).
  [[nodiscard]] virtual bool caller_ready() const = 0;
  // Up to `max` bytes the caller typed, removed from the channel; "" when there are none.
  [[nodiscard]] virtual std::string take_from_caller(size_t max) = 0;
  // True while the caller is connected.
  [[nodiscard]] virtual bool carrier() const = 0;
};

class PtyRelay final : public EventSource, public LineLender {
 public:
  static constexpr size_t kChunk = 4096;

  PtyRelay(EventLoop& events, const Clock& clock, CallerChannel& caller);
  // For an owner that is an event source itself (a line that lends its own call): the relay
  // joins no loop, and the owner passes prepare() and dispatch() on while lent().
  PtyRelay(const Clock& clock, CallerChannel& caller);
  ~PtyRelay() override;
  PtyRelay(const PtyRelay&) = delete;
  PtyRelay& operator=(const PtyRelay&) = delete;

  // LineLender. lend() gives the pty's slave side (-1 without carrier) and throws RuntimeError
  // when the host has no pty to give. The descriptor stays the relay's: the launcher duplicates
  // it onto the child's stdin, stdout and stderr and leaves it open; the relay closes its copy in
  // child_started() (or take_back()).
  int lend() override;
  void child_started(int pid) override;
  void take_back() override;
  void set_idle_limit(std::optional<int64_t> limit_ms) override { idle_limit_ms_ = limit_ms; }
  void watch_lent_output(std::function<void(std::string_view)> watcher) override {
    watcher_ = std::move(watcher);
  }

  void caller_changed();
  [[nodiscard]] bool lent() const { return lent_; }

  // EventSource
  void prepare(PollSet& set) override;
  bool dispatch(const PollSet& set) override;

 private:
  bool read_child(bool to_the_end);
  bool feed_child();
  void lose_carrier();
  void close_slave();
  // Hangs the child up once it has moved nothing for the idle limit; true when it did now.
  bool idle_too_long();

  EventLoop* events_;  // null when the owner serves the relay
  const Clock& clock_;
  CallerChannel& caller_;
  ChildHangup hangup_;
  bool lent_ = false;
  int master_ = -1;
  int slave_ = -1;
  long master_index_ = -1;
  bool child_closed_ = false;  // no one holds the slave side any more
  bool carrier_lost_ = false;
  int child_pid_ = 0;
  std::string to_child_;
  std::optional<int64_t> idle_limit_ms_;
  int64_t last_moved_ms_ = 0;  // when a byte last went either way
  bool idle_ended_ = false;
  std::unique_ptr<RelayTrace> trace_;              // null unless the environment asks for one
  std::function<void(std::string_view)> watcher_;  // told what the caller is given
};

}  // namespace tw::platform
