#pragma once
// The virtual modem on TCP: what lies beyond the UART's pins when a COM port's line is
// "telnet:HOST:PORT", "ssh:HOST:PORT", "ws:HOST:PORT" or any of them together. Telnet, SSH and
// web callers are incoming calls on the same line, and meet the same modem: one call at a time, the
// same arrival checks, the same busy text. A new caller first meets the arrival checks (the
// connection limiter, then a prompt to press ESC twice or RETURN); then the modem rings until the
// board answers with ATA (or by itself after S0 rings), and the caller is the call until either
// side hangs up. A caller closing the connection is a hang-up then and there: the carrier drops at
// once and what they sent that the board has not read goes with it, as it does in a real modem's
// buffer.
//
// The arrival gate has kMaxVisitors places, at most kMaxVisitorsPerAddress of them for one
// address. A new arrival always gets a place: when its address holds its share, or the gate is
// full, the visitor (of that address, or of any) who has gone longest without typing is let go,
// so connections that never type cannot keep a person out. A caller who arrives while the line is
// in use, while the modem is off hook or while DTR is low hears the busy text and is let go at
// once; the call in progress never sees their bytes.
//
// The line belongs to the PC, not to the board program: the listener, the modem's settings and
// the call live on across the board's restarts and its exits for doors.
//
// An SSH caller (see ssh_connection.h) goes through the handshake at the arrival checks: the
// gate's prompt reaches them once their session has begun, and a connection whose session has
// not begun within the gate's time (esc_gate_seconds, whether the gate is on or not) is let go.
// A caller who finds the line busy hears the busy text once their session has begun, or is let
// go without it after kDepartureMs.
//
// The line lends the call to child programs (transfer protocols, doors) through a pty relay
// (LineLender; attached to the PC, the line becomes the PC's line lender). While lent, what the
// caller types goes to the child instead of the modem, and bytes pass unchanged both ways apart
// from telnet's escaping (no charset, no line-end folding; SSH needs no escaping), so binary
// transfers arrive intact. The modem stays online underneath, and the caller leaving still
// drops the carrier (and so hangs the child up).
//
// The web side (see ws_server.h) serves the page a browser loads; its requests are not callers.
// A browser whose page opens the call's WebSocket arrives then, and from there on is a caller
// like any other. Its end cannot run a file transfer (caller_carries_files).
//
// Before the terminal type is known the caller gets code page 437 bytes unchanged. The modem
// rings only once the client has named its terminal type or refused to, or 2 seconds after it
// connected, so with CharsetMode::kAuto the charset is settled before the board's first byte.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/child/child_launcher.h"
#include "platform/child/line_relay.h"
#include "platform/core/clock.h"
#include "platform/line/line_backend.h"
#include "platform/modem/caller_connection.h"
#include "platform/modem/caller_gate.h"
#include "platform/modem/hayes_modem.h"
#include "platform/modem/modem_settings.h"
#include "platform/modem/ssh_server.h"
#include "platform/modem/tcp_listener.h"
#include "platform/modem/ws_server.h"

namespace tw::platform {

class ModemLine final : public LineBackend,
                        public LineLender,
                        public CallerChannel,
                        private ModemPhone {
 public:
  static constexpr int64_t kTerminalTypeWaitMs = 2000;
  static constexpr int64_t kDepartureMs = 5000;  // the longest a closing socket is kept
  static constexpr size_t kMaxVisitors = 32;     // callers at the arrival checks at once
  static constexpr size_t kMaxVisitorsPerAddress = 4;
  static constexpr size_t kMaxDepartures = 64;
  // The call's socket is always read, so that the caller hanging up is seen at once even behind
  // a long paste (TCP delivers the end of the stream only after every byte before it). What the
  // board has no room for yet is held by the line, up to kCallerBuffer bytes; past that the
  // caller's bytes are lost, as a modem's buffer overruns. The modem is given them in pieces,
  // holding at most kReadBelow for the board at a time.
  static constexpr size_t kReadBelow = 4096;
  static constexpr size_t kCallerBuffer = 1 << 20;
  // The most read from one socket in one wait, so a flood cannot keep the board from running.
  static constexpr size_t kReadPerWait = 64 * 1024;
  // The UART is told to wait while this much output is queued for the caller.
  static constexpr size_t kTransmitHighWater = 16 * 1024;
  // The modem's output is handed to the caller's connection in runs of at most this many bytes.
  static constexpr size_t kCallerRun = 4096;

  // Opens the telnet listener (unless settings.telnet is off) and takes the SSH and web
  // servers, if any, as the line's SSH and web sides. The message says why it could not (the
  // board then runs without the line).
  [[nodiscard]] static std::variant<std::unique_ptr<ModemLine>, std::string> open(
      const ModemSettings& settings, const Clock& clock, std::unique_ptr<SshServer> ssh = nullptr,
      std::unique_ptr<WsServer> web = nullptr);
  ~ModemLine() override;

  // LineBackend.
  void set_line(int32_t, uint8_t) override {}
  void set_modem_control(bool dtr, bool rts) override;
  // (Also the caller channel's carrier.)
  [[nodiscard]] bool carrier() const override { return modem_.carrier(); }
  [[nodiscard]] bool clear_to_send() const override { return can_transmit(); }
  [[nodiscard]] bool data_set_ready() const override { return true; }
  [[nodiscard]] bool ring_indicator() const override { return modem_.ring_indicator(); }
  void transmit(uint8_t byte) override { modem_.from_terminal(byte); }
  [[nodiscard]] bool can_transmit() const override;
  [[nodiscard]] std::optional<uint8_t> receive() override { return modem_.to_terminal(); }
  [[nodiscard]] bool has_received() const override { return modem_.pending_for_terminal() > 0; }
  // "idle on telnet 127.0.0.1:2323", "ringing for 10.0.0.5 on ...", "call from 10.0.0.5 on
  // ..."; with SSH "... on telnet 127.0.0.1:2323 ssh 127.0.0.1:2222", and an SSH caller's
  // "10.0.0.5 over ssh as NAME" (the name they logged in with).
  [[nodiscard]] std::string describe() const override;
  [[nodiscard]] std::string caller_terminal_type() const override {
    return call_ ? std::string(call_->terminal_type()) : std::string();
  }
  [[nodiscard]] bool caller_carries_files() const override {
    return !call_ || call_->carries_files();
  }

  // EventSource.
  void prepare(PollSet& set) override;
  bool dispatch(const PollSet& set) override;

  // The port the telnet listener bound (the one chosen when the settings asked for port 0), and
  // the SSH listener's (0 without SSH).
  [[nodiscard]] int port() const { return listener_.port(); }
  [[nodiscard]] int ssh_port() const { return ssh_ ? ssh_->port() : 0; }
  [[nodiscard]] int web_port() const { return web_ ? web_->port() : 0; }
  // The page requests being served (not callers).
  [[nodiscard]] size_t web_requests() const { return web_ ? web_->requests() : 0; }
  // The SSH host key's fingerprint, "" without SSH.
  [[nodiscard]] std::string ssh_fingerprint() const override {
    return ssh_ ? ssh_->fingerprint() : "";
  }
  [[nodiscard]] const HayesModem& modem() const { return modem_; }
  // The call's connection while a caller is answered, else null (for lending the line to a
  // child program).
  [[nodiscard]] CallerConnection* call() { return call_.get(); }
  // Bytes for the caller not yet written to the call's socket.
  [[nodiscard]] size_t output_queued() const {
    return for_caller_.size() + (call_ ? call_->pending_output() : 0);
  }
  // What the caller sent that the modem has not been given yet.
  [[nodiscard]] size_t held_for_board() const { return held_.size() - held_from_; }
  // Callers at the arrival checks, and sockets being closed.
  [[nodiscard]] size_t visitors() const { return visitors_.size(); }
  [[nodiscard]] size_t departures() const { return departures_.size(); }
  // LineLender: the pty the relay gives the child, -1 when no call is on the line.
  int lend() override;
  void child_started(int pid) override;
  void take_back() override;
  void set_idle_limit(std::optional<int64_t> limit_ms) override { relay_.set_idle_limit(limit_ms); }
  void watch_lent_output(std::function<void(std::string_view)> watcher) override {
    relay_.watch_lent_output(std::move(watcher));
  }
  [[nodiscard]] bool lending() const { return lending_; }

  // CallerChannel, for the relay.
  void to_caller(std::string_view bytes) override;
  [[nodiscard]] bool caller_ready() const override;
  [[nodiscard]] std::string take_from_caller(size_t max) override;

  // Told describe()'s new text whenever it changes.
  void set_status_listener(std::function<void(const std::string&)> listener) {
    status_listener_ = std::move(listener);
  }

 private:
  struct Visitor {
    std::unique_ptr<CallerConnection> connection;
    int64_t arrived_ms = 0;
    int64_t last_key_ms = 0;  // when the visitor last typed, or arrived
    EscGate gate;
  };
  struct Departure {
    std::unique_ptr<CallerConnection> connection;
    int64_t deadline_ms = 0;
  };
  enum class Side : uint8_t { kTelnet, kSsh, kWeb };
  // A listening socket in this wait.
  struct Listening {
    int fd = -1;
    Side side = Side::kTelnet;
    long poll_index = -1;
  };

  ModemLine(const ModemSettings& settings, const Clock& clock, TcpListener listener,
            std::unique_ptr<SshServer> ssh, std::unique_ptr<WsServer> web);

  // ModemPhone.
  void answer() override;
  void hang_up(HangUpReason reason) override;
  void send_to_caller(std::string_view bytes) override;
  void rang_unanswered() override;
  // Hands what the modem sent for the caller to the call's connection.
  void pass_to_caller();
  // What the caller typed, held until the modem has room for it; and handing it on.
  void hold_for_board(std::string_view bytes);
  void pass_to_board();
  void drop_held() {
    held_ = std::string();  // a paste's megabyte is given back, not kept for the next call
    held_from_ = 0;
  }

  [[nodiscard]] int64_t now() const { return clock_.monotonic_ms(); }
  // What the wait found on a connection's socket (0 when it was not asked about).
  [[nodiscard]] short events_of(const PollSet& set, CallerConnection& connection);
  // True (and the round counts as active) when the connection has work of its own that the
  // socket does not announce (see CallerConnection::needs_service).
  [[nodiscard]] bool serviced(const CallerConnection& connection, bool read);
  void accept_from(const Listening& listening);
  void arrive(TcpListener::Accepted accepted, Side side);
  // A new caller meets the arrival checks.
  void admit(std::unique_ptr<CallerConnection> connection);
  // Lets the visitor go who has waited longest without a key, when the new arrival from
  // `address` would otherwise find no place.
  void make_room_for(const std::string& address);
  void depart(std::unique_ptr<CallerConnection> connection, std::string_view text);
  void serve_visitors(const PollSet& set);
  void ring_for_ready_visitor();
  void serve_ringing(const PollSet& set);
  void serve_call(const PollSet& set);
  void serve_departures(const PollSet& set);
  void begin_lending();
  void end_lending();
  [[nodiscard]] bool ready_to_ring(const Visitor& visitor) const;
  [[nodiscard]] int64_t gate_ms() const { return int64_t{settings_.esc_gate_seconds} * 1000; }
  // Whether the call's typing is read now (while lent, only as far as the child takes it), and
  // how much room the child's side has.
  [[nodiscard]] bool reads_call() const { return !lending_ || from_caller_.size() < kReadBelow; }
  [[nodiscard]] size_t lent_room() const {
    return from_caller_.size() < kReadBelow ? kReadBelow - from_caller_.size() : 0;
  }
  [[nodiscard]] bool output_has_room() const;
  [[nodiscard]] std::optional<int64_t> visitor_deadline(const Visitor& visitor) const;

  ModemSettings settings_;
  const Clock& clock_;
  TcpListener listener_;  // no sockets on a line without telnet
  std::unique_ptr<SshServer> ssh_;
  std::unique_ptr<WsServer> web_;  // outlives every connection below, which it serves
  HayesModem modem_;
  ConnectionLimiter limiter_;

  std::vector<Listening> listening_;
  int64_t listen_paused_until_ = -1;  // after running out of descriptors
  std::vector<std::unique_ptr<Visitor>> visitors_;
  std::unique_ptr<CallerConnection> ringing_;
  std::unique_ptr<CallerConnection> call_;
  std::string for_caller_;  // the modem's output not yet handed to the call's connection
  std::string held_;        // the caller's bytes from held_from_ on are not yet the modem's
  size_t held_from_ = 0;
  std::vector<Departure> departures_;

  // Set when the UART was told to wait; it is told again once it may go on.
  mutable bool told_to_wait_ = false;
  bool active_ = false;  // this dispatch handled a socket

  bool lending_ = false;
  std::string from_caller_;  // typed while lent, not yet taken
  PtyRelay relay_;           // served from this line's own prepare() and dispatch()
  // What the host line shows, and what it depends on: it is described again only when one of
  // these changes, not on every wait.
  struct StatusKey {
    HayesModem::LineState state = HayesModem::LineState::kIdle;
    bool off_hook = false;
    bool dtr = false;
    const CallerConnection* party = nullptr;
    bool operator==(const StatusKey&) const = default;
  };
  [[nodiscard]] StatusKey status_key() const;
  StatusKey status_key_;
  std::string status_;
  std::function<void(const std::string&)> status_listener_;
};

}  // namespace tw::platform
