#include "platform/modem/modem_line.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/modem/telnet_connection.h"

namespace tw::platform {

namespace {

constexpr std::string_view kGatePrompt = "\r\nPress ESC twice or RETURN to reach the board...\r\n";
constexpr std::string_view kGateTimeout = "\r\nNo key was pressed. Goodbye.\r\n";
constexpr std::string_view kLimited =
    "Too many calls from your address. Please try again later.\r\n";
constexpr std::string_view kNoAnswer = "\r\nNo answer. Please call again later.\r\n";
constexpr int kAcceptsPerWait = 16;
constexpr int64_t kListenPauseMs = 1000;

bool readable(short revents) {
  return (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// The caller has closed the connection (or it failed): whatever it still holds is not read.
bool hung_up(short revents) {
  return (revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

std::variant<std::unique_ptr<ModemLine>, std::string> ModemLine::open(
    const ModemSettings& settings, const Clock& clock, std::unique_ptr<SshServer> ssh,
    std::unique_ptr<WsServer> web) {
  TcpListener listener;
  if (settings.telnet) {
    auto opened = TcpListener::open(settings.host, settings.port);
    if (auto* error = std::get_if<std::string>(&opened)) return *error;
    listener = std::move(std::get<TcpListener>(opened));
  } else if (!ssh && !web) {
    return std::string("the line listens for no callers: neither telnet, SSH nor web");
  }
  return std::unique_ptr<ModemLine>(
      new ModemLine(settings, clock, std::move(listener), std::move(ssh), std::move(web)));
}

ModemLine::ModemLine(const ModemSettings& settings, const Clock& clock, TcpListener listener,
                     std::unique_ptr<SshServer> ssh, std::unique_ptr<WsServer> web)
    : settings_(settings),
      clock_(clock),
      listener_(std::move(listener)),
      ssh_(std::move(ssh)),
      web_(std::move(web)),
      modem_(clock, *this, settings.connect_speed),
      limiter_(ConnectionLimiter::Rule{settings.limit_calls,
                                       int64_t{settings.limit_window_seconds} * 1000,
                                       int64_t{settings.limit_block_seconds} * 1000}),
      relay_(clock, *this) {
  status_key_ = status_key();
  status_ = describe();
}

ModemLine::~ModemLine() = default;

// --- The UART side.

void ModemLine::set_modem_control(bool dtr, bool) {
  modem_.set_dtr(dtr);
}

bool ModemLine::output_has_room() const {
  return !modem_.online() || !call_ ||
         call_->pending_output() + for_caller_.size() < kTransmitHighWater;
}

void ModemLine::pass_to_caller() {
  if (for_caller_.empty()) return;
  if (call_) call_->send(for_caller_);
  for_caller_.clear();
}

bool ModemLine::can_transmit() const {
  const bool room = output_has_room();
  if (!room) told_to_wait_ = true;
  return room;
}

ModemLine::StatusKey ModemLine::status_key() const {
  const HayesModem::LineState state = modem_.line_state();
  const CallerConnection* party = state == HayesModem::LineState::kConnected ? call_.get()
                                  : state == HayesModem::LineState::kRinging ? ringing_.get()
                                                                             : nullptr;
  return {state, modem_.off_hook(), modem_.dtr(), party};
}

namespace {

// "10.0.0.5", or "10.0.0.5 over ssh as NAME".
std::string party_text(const CallerConnection* party) {
  if (!party) return "?";
  std::string text = party->address();
  if (party->protocol() != "telnet") text += " over " + std::string(party->protocol());
  if (!party->user_name().empty()) text += " as " + std::string(party->user_name());
  return text;
}

}  // namespace

std::string ModemLine::describe() const {
  // The state first: a narrow host line cuts the end, and the sysop must see who is calling.
  std::string state;
  switch (modem_.line_state()) {
    case HayesModem::LineState::kConnected:
      state = "call from " + party_text(call_.get());
      break;
    case HayesModem::LineState::kRinging:
      state = "ringing for " + party_text(ringing_.get());
      break;
    case HayesModem::LineState::kIdle:
      state = modem_.off_hook() ? "off hook" : modem_.dtr() ? "idle" : "idle (DTR low)";
      break;
  }
  std::string text = state + " on";
  if (settings_.telnet) text += " telnet " + listener_.describe();
  if (ssh_) text += " ssh " + ssh_->listener().describe();
  if (web_) text += " web " + web_->listener().describe();
  return text;
}

// --- The telephone side, as the modem drives it.

void ModemLine::answer() {
  call_ = std::move(ringing_);
  if (!call_) return;
  call_->set_data_handler([this](std::string_view bytes) { hold_for_board(bytes); });
}

void ModemLine::hang_up(HangUpReason reason) {
  pass_to_caller();
  switch (reason) {
    case HangUpReason::kHangUp:
      // The board has said its goodbye; what it sent still goes out before the socket closes.
      // What the caller sent and the board did not read ends with the call.
      drop_held();
      if (call_) depart(std::move(call_), {});
      if (ringing_) depart(std::move(ringing_), {});
      break;
    case HangUpReason::kBusy:
      if (ringing_) depart(std::move(ringing_), "\r\n" + settings_.busy_text + "\r\n");
      break;
    case HangUpReason::kNoAnswer:
      if (ringing_) depart(std::move(ringing_), kNoAnswer);
      break;
  }
}

void ModemLine::rang_unanswered() {
  // The caller hears the line ring, as on a telephone, rather than silence until the modem
  // gives up.
  if (ringing_ && !settings_.ring_text.empty()) ringing_->send_text(settings_.ring_text + "\r\n");
}

void ModemLine::hold_for_board(std::string_view bytes) {
  if (held_from_ > 0 && held_from_ >= held_.size() / 2) {
    held_.erase(0, held_from_);
    held_from_ = 0;
  }
  held_.append(bytes.substr(0, kCallerBuffer - std::min(kCallerBuffer, held_for_board())));
  pass_to_board();
}

void ModemLine::pass_to_board() {
  // Topped up once the board has read half of what it was given, not after every byte it reads.
  const size_t waiting = modem_.pending_for_terminal();
  if (held_for_board() == 0 || waiting >= kReadBelow / 2) return;
  const size_t n = std::min(held_for_board(), kReadBelow - waiting);
  modem_.from_caller(std::string_view(held_).substr(held_from_, n));
  held_from_ += n;
  if (held_from_ == held_.size()) {
    held_.clear();
    held_from_ = 0;
  }
}

void ModemLine::send_to_caller(std::string_view bytes) {
  // The modem hands over its output a byte at a time; it reaches the caller's connection in
  // runs, before the next wait or once a run is long.
  if (!call_) return;
  for_caller_.append(bytes);
  if (for_caller_.size() >= kCallerRun) pass_to_caller();
}

// --- The call lent to a child program.

void ModemLine::begin_lending() {
  if (lending_) return;
  pass_to_caller();  // what the board sent goes out as the board's, before the child's
  lending_ = true;
  from_caller_.clear();
  if (!call_) return;
  call_->set_transparent(true);
  call_->set_data_handler([this](std::string_view bytes) { from_caller_.append(bytes); });
}

void ModemLine::end_lending() {
  if (!lending_) return;
  pass_to_caller();
  lending_ = false;
  from_caller_.clear();
  if (!call_) return;
  call_->set_transparent(false);
  call_->set_data_handler([this](std::string_view bytes) { hold_for_board(bytes); });
}

int ModemLine::lend() {
  if (relay_.lent()) return relay_.lend();
  if (!call_) return -1;
  begin_lending();
  try {
    const int fd = relay_.lend();
    if (fd < 0) end_lending();
    return fd;
  } catch (...) {
    end_lending();
    throw;
  }
}

void ModemLine::child_started(int pid) {
  relay_.child_started(pid);
}

void ModemLine::take_back() {
  relay_.take_back();
  end_lending();
}

void ModemLine::to_caller(std::string_view bytes) {
  pass_to_caller();
  if (call_) call_->send(bytes);
}

bool ModemLine::caller_ready() const {
  return call_ && call_->pending_output() + for_caller_.size() < kTransmitHighWater;
}

std::string ModemLine::take_from_caller(size_t max) {
  std::string bytes = from_caller_.substr(0, max);
  from_caller_.erase(0, bytes.size());
  return bytes;
}

// --- Arrivals.

void ModemLine::arrive(TcpListener::Accepted accepted, Side side) {
  std::unique_ptr<CallerConnection> connection;
  switch (side) {
    case Side::kSsh:
      connection = ssh_->connect(accepted.fd, accepted.address, settings_.charset);
      if (!connection) return;
      break;
    case Side::kTelnet:
      connection =
          std::make_unique<TelnetConnection>(accepted.fd, accepted.address, settings_.charset);
      break;
    case Side::kWeb:
      // The page's requests first; the call, if it comes, arrives from the web side.
      web_->adopt(std::move(accepted), now());
      return;
  }
  admit(std::move(connection));
}

void ModemLine::admit(std::unique_ptr<CallerConnection> connection) {
  const std::string address = connection->address();
  const bool limited =
      settings_.limit && (settings_.limit_loopback || !is_loopback_address(address));
  if (limited && !limiter_.admit(address, now())) {
    depart(std::move(connection), kLimited);
    return;
  }
  if (!modem_.accepting_calls()) {
    depart(std::move(connection), settings_.busy_text + "\r\n");
    return;
  }
  make_room_for(connection->address());
  auto visitor = std::make_unique<Visitor>();
  visitor->connection = std::move(connection);
  visitor->arrived_ms = now();
  visitor->last_key_ms = visitor->arrived_ms;
  Visitor* v = visitor.get();
  v->connection->set_data_handler([this, v](std::string_view bytes) {
    if (!bytes.empty()) v->last_key_ms = now();
    for (char c : bytes)
      v->gate.feed(static_cast<uint8_t>(c));
  });
  v->connection->start();
  if (settings_.esc_gate) v->connection->send_text(kGatePrompt);
  visitors_.push_back(std::move(visitor));
}

void ModemLine::make_room_for(const std::string& address) {
  const auto of_address = [&](const std::unique_ptr<Visitor>& v) {
    return v->connection->address() == address;
  };
  const bool address_full =
      static_cast<size_t>(std::count_if(visitors_.begin(), visitors_.end(), of_address)) >=
      kMaxVisitorsPerAddress;
  if (!address_full && visitors_.size() < kMaxVisitors) return;
  // The one who has waited longest without a key: a person at the prompt types within seconds,
  // a program that never types is the first to go.
  auto quietest = visitors_.end();
  for (auto it = visitors_.begin(); it != visitors_.end(); ++it) {
    if (address_full && !of_address(*it)) continue;
    if (quietest == visitors_.end() || (*it)->last_key_ms < (*quietest)->last_key_ms) {
      quietest = it;
    }
  }
  // An SSH visitor still in the handshake could not hear the goodbye yet: it just goes.
  if ((*quietest)->connection->established()) {
    depart(std::move((*quietest)->connection), kGateTimeout);
  }
  visitors_.erase(quietest);
}

bool ModemLine::ready_to_ring(const Visitor& visitor) const {
  if (!visitor.connection->established()) return false;
  if (settings_.esc_gate && !visitor.gate.passed()) return false;
  return visitor.connection->terminal_type_settled() ||
         now() - visitor.arrived_ms >= kTerminalTypeWaitMs;
}

std::optional<int64_t> ModemLine::visitor_deadline(const Visitor& visitor) const {
  // Before the gate only its own time-out can change anything: the wait for the terminal type
  // runs out while the caller sits at the prompt, and a deadline already past would wake every
  // wait at once until the caller types or is let go. The same time bounds an SSH handshake.
  if (!visitor.connection->established() || (settings_.esc_gate && !visitor.gate.passed())) {
    return visitor.arrived_ms + gate_ms();
  }
  if (!visitor.connection->terminal_type_settled()) {
    return visitor.arrived_ms + kTerminalTypeWaitMs;
  }
  return std::nullopt;
}

void ModemLine::serve_visitors(const PollSet& set) {
  for (size_t i = 0; i < visitors_.size();) {
    Visitor& v = *visitors_[i];
    CallerConnection& c = *v.connection;
    bool gone = false;
    const short revents = events_of(set, c);
    if (hung_up(revents)) {
      gone = true;
    } else if (readable(revents) || serviced(c, true)) {
      gone = !c.read_some(kReadBelow);
    }
    if (!gone && (revents & POLLOUT)) gone = !c.flush();
    const bool overdue = now() - v.arrived_ms >= gate_ms();
    // A handshake that has not ended within the gate's time ends here, without a word.
    if (gone || (overdue && !c.established())) {
      visitors_.erase(visitors_.begin() + static_cast<long>(i));
      continue;
    }
    if (settings_.esc_gate && !v.gate.passed() && overdue) {
      depart(std::move(v.connection), kGateTimeout);
      visitors_.erase(visitors_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
  ring_for_ready_visitor();
}

void ModemLine::ring_for_ready_visitor() {
  for (size_t i = 0; i < visitors_.size();) {
    Visitor& v = *visitors_[i];
    if (!ready_to_ring(v)) {
      ++i;
      continue;
    }
    std::unique_ptr<CallerConnection> connection = std::move(v.connection);
    visitors_.erase(visitors_.begin() + static_cast<long>(i));
    if (!ringing_ && modem_.incoming_call()) {
      ringing_ = std::move(connection);
      // Until the board answers, what the caller types goes nowhere.
      ringing_->set_data_handler([](std::string_view) {});
    } else {
      depart(std::move(connection), settings_.busy_text + "\r\n");
    }
  }
}

// --- The ringing caller and the call.

void ModemLine::serve_ringing(const PollSet& set) {
  if (!ringing_) return;
  const short revents = events_of(set, *ringing_);
  bool gone = hung_up(revents) || ((readable(revents) || serviced(*ringing_, true)) &&
                                   !ringing_->read_some(kReadBelow));
  if (!gone && (revents & POLLOUT)) gone = !ringing_->flush();
  if (gone) {
    ringing_.reset();
    modem_.caller_left();
  }
}

void ModemLine::serve_call(const PollSet& set) {
  if (!call_) return;
  const short revents = events_of(set, *call_);
  bool gone = false;
  if (revents & POLLOUT) gone = !call_->flush();
  if (!gone && hung_up(revents)) {
    // The caller has hung up: the carrier drops now, and what they sent that the board has not
    // read (in the socket and in the modem) is lost with the call, as in a modem's buffer.
    // Reading it first would hold the only line for as long as the board takes to read it.
    gone = true;
  } else if (!gone && ((revents & POLLIN) || serviced(*call_, reads_call()))) {
    gone = !call_->read_some(lending_ ? lent_room() : kReadPerWait);
  }
  if (gone) {
    call_.reset();
    for_caller_.clear();
    drop_held();
    modem_.caller_left();
    // A child on this call hears of it now: later in this round the modem may already have
    // answered the next caller (S0), whose carrier the relay would take for this call's.
    relay_.caller_changed();
  }
}

// --- Departures: the last text goes out, then a FIN; the socket closes when the caller has
// closed too or the time is up.

void ModemLine::depart(std::unique_ptr<CallerConnection> connection, std::string_view text) {
  if (!text.empty()) connection->send_text(text);
  connection->shut_output();
  connection->set_data_handler({});
  if (departures_.size() >= kMaxDepartures) departures_.erase(departures_.begin());
  departures_.push_back(Departure{std::move(connection), now() + kDepartureMs});
}

void ModemLine::serve_departures(const PollSet& set) {
  std::erase_if(departures_, [&](Departure& d) {
    CallerConnection& c = *d.connection;
    if (now() >= d.deadline_ms) return true;
    const short revents = events_of(set, c);
    if ((revents & POLLOUT) && !c.flush()) return true;
    if ((readable(revents) || serviced(c, true)) && !c.read_some(kReadBelow)) return true;
    return false;
  });
}

// --- The wait.

short ModemLine::events_of(const PollSet& set, CallerConnection& connection) {
  if (connection.poll_index < 0) return 0;
  const short revents = set.revents(static_cast<size_t>(connection.poll_index));
  connection.poll_index = -1;  // seen once: the round's other steps find nothing new
  if (revents != 0) {
    active_ = true;
    connection.polled(revents);
  }
  return revents;
}

bool ModemLine::serviced(const CallerConnection& connection, bool read) {
  if (!connection.needs_service(read)) return false;
  active_ = true;
  return true;
}

void ModemLine::prepare(PollSet& set) {
  listening_.clear();
  if (listen_paused_until_ < 0 || now() >= listen_paused_until_) {
    for (int fd : listener_.fds())
      listening_.push_back({fd, Side::kTelnet, static_cast<long>(set.add(fd, POLLIN))});
    if (ssh_) {
      for (int fd : ssh_->listener().fds())
        listening_.push_back({fd, Side::kSsh, static_cast<long>(set.add(fd, POLLIN))});
    }
    if (web_) {
      for (int fd : web_->listener().fds())
        listening_.push_back({fd, Side::kWeb, static_cast<long>(set.add(fd, POLLIN))});
    }
  } else {
    set.wake_at(listen_paused_until_);
  }

  if (web_) web_->prepare(set, now());
  pass_to_caller();
  auto watch = [this, &set](CallerConnection& c, bool read) {
    // What is waiting is written now, before the wait: waiting for the socket to say it has
    // room first would cost a wake-up for every echo. A socket that failed is asked about
    // again, and the wait then finds it gone.
    const bool failed = c.pending_output() > 0 && !c.flush();
    // A hang-up is seen even while nothing is read.
    short events = static_cast<short>(POLLRDHUP | c.poll_events(read));
    if (failed) events |= POLLOUT;
    c.poll_index = static_cast<long>(set.add(c.fd(), events));
    // What the connection already holds is served without waiting for the socket.
    if (c.needs_service(read)) set.wake_at(now());
  };
  for (auto& v : visitors_) {
    watch(*v->connection, true);
    if (const auto at = visitor_deadline(*v)) set.wake_at(*at);
  }
  if (ringing_) watch(*ringing_, true);
  if (call_) {
    pass_to_board();
    watch(*call_, reads_call());
  }
  for (Departure& d : departures_) {
    watch(*d.connection, true);
    set.wake_at(d.deadline_ms);
  }
  if (const auto at = modem_.next_deadline()) set.wake_at(*at);
  if (relay_.lent()) relay_.prepare(set);
  // Something the UART did (a command, DTR) changed what it should see: come back at once.
  if (modem_.changed() || (told_to_wait_ && output_has_room())) {
    set.wake_at(now());
  }
}

void ModemLine::accept_from(const Listening& listening) {
  for (int n = 0; n < kAcceptsPerWait; ++n) {
    TcpListener::Accepted accepted = TcpListener::accept_from(listening.fd);
    if (accepted.fd >= 0) {
      active_ = true;
      arrive(std::move(accepted), listening.side);
      continue;
    }
    if (accepted.error == EMFILE || accepted.error == ENFILE || accepted.error == ENOBUFS ||
        accepted.error == ENOMEM) {
      // Out of descriptors: the waiting caller stays queued; look again in a while rather than
      // wake for them over and over.
      listen_paused_until_ = now() + kListenPauseMs;
    }
    break;
  }
}

bool ModemLine::dispatch(const PollSet& set) {
  for (const Listening& listening : listening_) {
    if (set.revents(static_cast<size_t>(listening.poll_index)) & POLLIN) accept_from(listening);
  }
  listening_.clear();
  if (web_) {
    active_ = web_->dispatch(set, now()) || active_;
    for (auto& caller : web_->take_callers())
      admit(std::move(caller));
  }

  serve_call(set);
  serve_ringing(set);
  serve_visitors(set);
  serve_departures(set);
  modem_.run_timers();
  ring_for_ready_visitor();  // a caller who became ready while the line was being freed

  // Descriptors added since prepare() are not in this wait's set.
  for (auto& v : visitors_)
    v->connection->poll_index = -1;
  if (ringing_) ringing_->poll_index = -1;
  if (call_) call_->poll_index = -1;
  for (Departure& d : departures_)
    d.connection->poll_index = -1;

  if (relay_.lent()) {
    relay_.caller_changed();
    active_ = relay_.dispatch(set) || active_;
  }
  const bool may_go_on = told_to_wait_ && output_has_room();
  if (may_go_on) told_to_wait_ = false;
  const bool changed = modem_.take_changed() || may_go_on;
  if (changed) notify_changed();
  bool status_changed = false;
  if (const StatusKey key = status_key(); !(key == status_key_)) {
    status_key_ = key;
    std::string status = describe();
    status_changed = status != status_;
    status_ = std::move(status);
    if (status_changed && status_listener_) status_listener_(status_);
  }
  const bool did = active_ || changed || status_changed;
  active_ = false;
  return did;
}

}  // namespace tw::platform
