/*
 * Wires the clock, console, speaker, ports, serial lines and child launcher into one PC and moves
 * control between them in its wait. Devices hang on events_ as event sources: prepare() tells the
 * poll set what to watch, and dispatch() takes what came and says whether it changed anything. A
 * UART's interrupt request goes through update_irq to cpu_, which hands it over at the deliver()
 * calls around a wait. events_ and io_ hold plain pointers, so the order of attaching and
 * detaching matters.
 */
#include "platform/pc/pc.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/console/console_chords.h"

namespace tw::platform {

// The console's keys as an event source: when the terminal has bytes, decode them and pass them
// through the function keys' second bindings into the keyboard buffer; a held Esc whose chord
// did not come is let through at its deadline.
class Pc::ConsoleKeys final : public EventSource {
 public:
  ConsoleKeys(ConsoleRenderer& renderer, KeyBuffer& keys, const Clock& clock)
      : renderer_(renderer), keys_(keys), clock_(clock) {}
  void prepare(PollSet& set) override {
    const int fd = renderer_.key_fd();
    // Index -1 means the keys are not polled this round, because there is no descriptor or a child
    // has the terminal; dispatch() then leaves the terminal unread.
    index_ = fd >= 0 && !paused_ ? static_cast<long>(set.add(fd, POLLIN)) : -1;
    if (chords_.due_ms() >= 0) set.wake_at(chords_.due_ms());
  }
  bool dispatch(const PollSet& set) override {
    const size_t before = keys_.size();
    const bool lock_before = keys_.scroll_lock();
    const int64_t now = clock_.monotonic_ms();
    if (index_ >= 0 && (set.revents(static_cast<size_t>(index_)) & (POLLIN | POLLHUP))) {
      renderer_.read_keys(typed_);
      while (!typed_.empty())
        chords_.take(typed_.inkey(), now, keys_);
    }
    // Comes after the new keys, so a key that completes a chord is matched with the held Esc
    // before its deadline is tested.
    chords_.expire(now, keys_);
    return keys_.size() != before || keys_.scroll_lock() != lock_before;
  }
  // While a child owns the terminal its keys are not ours.
  void set_paused(bool paused) { paused_ = paused; }

 private:
  ConsoleRenderer& renderer_;
  KeyBuffer& keys_;
  const Clock& clock_;
  KeyBuffer typed_;  // as the terminal gave them, before the chords
  ConsoleChords chords_;
  long index_ = -1;
  bool paused_ = false;
};

class Pc::StopSignal final : public EventSource {
 public:
  StopSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);  // taken by the descriptor, never by a handler
    // SIGTERM must already be blocked here, or its default action would end the process before the
    // descriptor could be read.
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  }
  ~StopSignal() override {
    if (fd_ >= 0) ::close(fd_);
  }
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  void prepare(PollSet& set) override {
    // Once a stop is requested the descriptor is no longer polled, so dispatch() reports it once
    // and requested() keeps the answer.
    index_ = fd_ >= 0 && !requested_ ? static_cast<long>(set.add(fd_, POLLIN)) : -1;
  }
  bool dispatch(const PollSet& set) override {
    if (index_ < 0 || !(set.revents(static_cast<size_t>(index_)) & POLLIN)) return false;
    signalfd_siginfo info{};
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
      requested_ = true;
    return requested_;
  }
  [[nodiscard]] bool requested() const { return requested_; }

 private:
  int fd_ = -1;
  long index_ = -1;
  bool requested_ = false;
};

namespace {

// The 8259's two ports.
class PicPorts final : public IoDevice {
 public:
  explicit PicPorts(InterruptController& cpu) : cpu_(cpu) {}
  uint8_t in(uint16_t port) override { return port == 0x21 ? cpu_.mask() : 0; }
  void out(uint16_t port, uint8_t value) override {
    if (port == 0x21) {
      cpu_.set_mask(value);
    } else if (value == 0x20) {
      cpu_.end_of_interrupt();
    }
  }

 private:
  InterruptController& cpu_;
};

}  // namespace

// Members are built in the order the class declares them, and later ones lean on earlier ones: the
// speaker and events_ use the clock, command_ takes dos_ and the launcher, console_keys_ takes the
// renderer and keys_. Moving a member in the class can hand a constructor something not yet built.
Pc::Pc(Devices devices)
    : clock_(std::move(devices.clock)),
      waits_(std::move(devices.waits)),
      renderer_(devices.renderer ? std::move(devices.renderer)
                                 : std::make_unique<HeadlessRenderer>()),
      headless_(devices.headless),
      screen_(devices.rows),
      cons_(screen_),
      speaker_(devices.speaker
                   ? std::move(devices.speaker)
                   : std::make_unique<BellSpeaker>([this] { renderer_->bell(); }, *clock_)),
      io_(cpu_),
      events_(*clock_),
      launcher_(devices.launcher ? std::move(devices.launcher) : nullptr),
      command_(dos_, *this->launcher_or_host()),
      console_keys_(std::make_unique<ConsoleKeys>(*renderer_, keys_, *clock_)) {
  if (!clock_) throw std::invalid_argument("a PC needs a clock");
  pic_ = std::make_unique<PicPorts>(cpu_);
  io_.attach(0x20, 0x21, pic_.get());
  screen_.set_bell([this] { speaker_->sound(800, 4); });
  events_.add(console_keys_.get());
}

// Sources leave events_ while it is still alive: lines_, console_keys_ and stop_signal_ are
// declared after it, so they are destroyed before it and would leave dangling pointers behind.
Pc::~Pc() {
  close_console();
  for (int com = 1; com <= 4; ++com)
    detach_line(com);
  events_.remove(console_keys_.get());
  if (stop_signal_) events_.remove(stop_signal_.get());
}

namespace {
struct ComPort {
  uint16_t base;
  int irq;
};
constexpr std::array<ComPort, 4> kComPorts{{{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};
}  // namespace

// The range is checked before anything changes, and a null backend just empties the port. The
// backend goes into lines_ before the UART is made, because the UART is built on a reference to
// it.
void Pc::attach_line(int com, std::unique_ptr<LineBackend> backend) {
  if (com < 1 || com > 4) throw std::out_of_range("COM ports are 1 to 4");
  detach_line(com);
  if (!backend) return;
  const ComPort port = kComPorts[static_cast<size_t>(com - 1)];
  SerialLine& line = lines_[static_cast<size_t>(com - 1)];
  line.backend = std::move(backend);
  line.uart = std::make_unique<Uart8250>(port.base, *clock_, *line.backend,
                                         [this, irq = port.irq] { update_irq(irq); });
  io_.attach(port.base, static_cast<uint16_t>(port.base + 6), line.uart.get());
  events_.add(line.backend.get());
  events_.add(line.uart.get());
  if (auto* lender = dynamic_cast<LineLender*>(line.backend.get())) set_line_lender(lender);
  update_irq(port.irq);
}

// Expects com in 1 to 4; both callers see to that. Ports and events let go first, then the UART
// goes before the backend it refers to, and the IRQ is recomputed last so that a request from the
// departed UART does not stay asserted.
void Pc::detach_line(int com) {
  SerialLine& line = lines_[static_cast<size_t>(com - 1)];
  if (!line.backend) return;
  if (line_lender_ && line_lender_ == dynamic_cast<LineLender*>(line.backend.get())) {
    line_lender_ = nullptr;
  }
  io_.detach(line.uart.get());
  events_.remove(line.uart.get());
  events_.remove(line.backend.get());
  line.uart.reset();
  line.backend.reset();
  update_irq(kComPorts[static_cast<size_t>(com - 1)].irq);
}

void Pc::set_line_lender(LineLender* lender) {
  line_lender_ = lender;
  // While a door or a transfer holds the line, the console shows what the caller sees.
  if (lender) lender->watch_lent_output([this](std::string_view bytes) { cons_.write(bytes); });
}

LineBackend* Pc::line(int com) {
  if (com < 1 || com > 4) return nullptr;
  return lines_[static_cast<size_t>(com - 1)].backend.get();
}

Uart8250* Pc::uart(int com) {
  if (com < 1 || com > 4) return nullptr;
  return lines_[static_cast<size_t>(com - 1)].uart.get();
}

// COM1 and COM3 (and COM2 and COM4) share an IRQ line: it is asserted while either drives it.
void Pc::update_irq(int irq) {
  // Worked out from scratch over the four lines: when COM1 drops its request while COM3 still
  // drives IRQ 4, the line stays asserted.
  bool asserted = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (kComPorts[i].irq == irq && lines_[i].uart && lines_[i].uart->irq_asserted()) {
      asserted = true;
    }
  }
  cpu_.set_irq(irq, asserted);
}

// Runs inside the constructor's initializer list, so make_host_launcher gets a PC still being
// built: events_ and dos_ exist, command_ and the members declared after it do not.
ChildLauncher* Pc::launcher_or_host() {
  if (!launcher_) launcher_ = make_host_launcher(*this);
  return launcher_.get();
}

void Pc::present() {
  host_status_.scroll_lock = keys_.scroll_lock();
  renderer_->present(screen_, host_status_);
}

void Pc::close_console() {
  renderer_->close(screen_);
}

void Pc::watch_stop_signal() {
  if (stop_signal_) return;
  stop_signal_ = std::make_unique<StopSignal>();
  events_.add(stop_signal_.get());
}

bool Pc::stop_requested() const {
  return stop_signal_ && stop_signal_->requested();
}

void Pc::pause_console_keys(bool paused) {
  console_keys_->set_paused(paused);
}

// Interrupts are delivered before drawing so that what their handlers put on the screen is shown
// during the wait, and again afterwards for those raised by the devices while waiting.
void Pc::wait(int timeout_ms) {
  if (!waits_) {
    wait_in_real_time(timeout_ms);
    return;
  }
  cpu_.deliver();
  present();
  waits_->wait(events_, timeout_ms);
  cpu_.deliver();
}

void Pc::wait_in_real_time(int timeout_ms) {
  cpu_.deliver();
  present();
  events_.wait(timeout_ms);
  cpu_.deliver();
}

int64_t Pc::free_memory() const {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  // freeram counts in blocks of mem_unit bytes, so 1000 blocks of 4096 make 4096000 bytes;
  // widening first keeps the product in 64 bits.
  return static_cast<int64_t>(info.freeram) * static_cast<int64_t>(info.mem_unit);
}

void Pc::run_dos_shell() {
  const char* env_shell = std::getenv("SHELL");
  const std::string shell = env_shell && *env_shell ? env_shell : "/bin/sh";
  const std::string name = shell.substr(shell.find_last_of('/') + 1);

  // A start-up file that adds EXIT as a second way out, after the sysop's own settings. It and
  // its directory go when the shell ends, or when an error ends the run.
  struct StartUpFile {
    std::string dir;   // empty when none could be made
    std::string path;  // in dir
    StartUpFile() = default;
    StartUpFile(const StartUpFile&) = delete;
    StartUpFile& operator=(const StartUpFile&) = delete;
    ~StartUpFile() {
      if (dir.empty()) return;
      ::unlink(path.c_str());
      ::rmdir(dir.c_str());
    }
  } start_up;
  char dir_template[] = "/tmp/tarnwick-shell-XXXXXX";
  if (const char* made = mkdtemp(dir_template)) {
    start_up.dir = made;
    start_up.path = start_up.dir + (name == "zsh" ? "/.zshrc" : "/rc");
  }
  const char* dir = start_up.dir.empty() ? nullptr : start_up.dir.c_str();
  const std::string& rc_path = start_up.path;
  ChildSpec child_spec;
  child_spec.terminal = ChildTerminal::kConsole;
  // The sysop's own shell, at the sysop's console: the sysop's environment, and what the sysop
  // starts there in the background may go on after it.
  child_spec.keeps_sysop_environment = true;
  child_spec.ends_descendants = false;
  if (auto cwd = dos_.try_resolve(dos_.current_path())) {
    child_spec.working_directory = *cwd;
  }
  // The block closes the stream, so the file is written out before the shell reads it. The sysop's
  // own file is read in from here because --rcfile and ZDOTDIR take its place.
  if (dir) {
    std::ofstream rc(rc_path);
    if (name == "bash") rc << "[ -f ~/.bashrc ] && . ~/.bashrc\n";
    if (name == "zsh") rc << "[ -f ~/.zshrc ] && . ~/.zshrc\n";
    rc << "alias EXIT=exit\n";
  }
  child_spec.argv = {shell};
  if (name == "bash" && dir) {
    child_spec.argv.insert(child_spec.argv.end(), {"--rcfile", rc_path, "-i"});
  } else if (name == "zsh" && dir) {
    child_spec.environment.emplace_back("ZDOTDIR", dir);
    child_spec.argv.push_back("-i");
  } else {
    if (dir) child_spec.environment.emplace_back("ENV", rc_path);
    child_spec.argv.push_back("-i");
  }
  const ChildResult result = launcher_->run(child_spec);
  // Falls back only when the shell could not be started, not when it ran and returned an error,
  // and not when /bin/sh itself was the one that failed.
  if (!result.started && shell != "/bin/sh") {
    child_spec.argv = {"/bin/sh", "-i"};
    launcher_->run(child_spec);
  }
}

}  // namespace tw::platform
