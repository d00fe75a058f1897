/*
 * Runs a host serial device from an event loop and recovers by itself when the device hangs up.
 * prepare() says what to poll for, and dispatch() acts on the result: it moves bytes between the
 * device and the two buffers and, on a timer, either polls the modem lines or reopens a closed
 * device. A read or write that fails for good leads to hung_up(), which closes fd_, so code that
 * follows one has to test fd_ again. Speed, framing, DTR and RTS are kept in members and put back
 * at each open and after a loan.
 */
#include "platform/line/tty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/core/runtime_error.h"

namespace tw::platform {

namespace {

struct HostBaud {
  int32_t bits_per_second;
  speed_t constant;
};
constexpr std::array<HostBaud, 17> kHostBauds{{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
}};

speed_t speed_constant(int32_t bits_per_second) {
  for (const HostBaud& b : kHostBauds) {
    if (b.bits_per_second == bits_per_second) return b.constant;
  }
  return B9600;
}

void set_blocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// Only these two errors mean that the device has no modem lines at all; read_modem_lines() treats
// EIO apart, as a hang-up.
bool no_modem_lines(int err) {
  return err == EINVAL || err == ENOTTY;
}

}  // namespace

int32_t nearest_host_baud(int32_t bits_per_second) {
  // Zero and negative rates end here too, which keeps them away from the division by
  // bits_per_second below.
  if (bits_per_second <= kHostBauds.front().bits_per_second) {
    return kHostBauds.front().bits_per_second;
  }
  // Nearest by ratio, so that 16457 (divisor 7) becomes 19200 and 134 stays 134.
  int32_t best = kHostBauds.back().bits_per_second;
  double best_ratio = 1e9;
  for (const HostBaud& b : kHostBauds) {
    const double a = b.bits_per_second;
    // The larger over the smaller, so too fast counts like too slow: for 3600, 2400 gives 1.5 and
    // 4800 gives 1.33, so 4800 wins.
    const double ratio = a > bits_per_second ? a / bits_per_second : bits_per_second / a;
    if (ratio < best_ratio) {
      best_ratio = ratio;
      best = b.bits_per_second;
    }
  }
  return best;
}

unsigned termios_framing(uint8_t line_control) {
  static constexpr std::array<unsigned, 4> kSizes{CS5, CS6, CS7, CS8};
  // Bits 0-1 pick 5 to 8 data bits. For example, 1Ah has 2 there, parity on (08h) and even (10h),
  // which gives CS7 | PARENB.
  unsigned flags = kSizes[line_control & 0x03];
  if (line_control & 0x04) flags |= CSTOPB;
  if (line_control & 0x08) {
    flags |= PARENB;
    // Even parity select clear: odd (or, with stick parity, mark).
    if (!(line_control & 0x10)) flags |= PARODD;
    if (line_control & 0x20) flags |= CMSPAR;
  }
  return flags;
}

TtyLine::TtyLine(const Clock& clock, std::string device, Options options)
    : clock_(clock), device_(std::move(device)), options_(options), hangup_(clock) {
  if (!open_device()) {
    const int err = errno;
    throw RuntimeError(err == ENOENT ? ErrorNumber::kPathNotFound : ErrorNumber::kDeviceUnavailable,
                       "cannot open " + device_ + ": " + std::strerror(err));
  }
}

TtyLine::~TtyLine() {
  if (lent_fd_ >= 0) ::close(lent_fd_);
  close_device();
}

bool TtyLine::open_device() {
  // With O_NONBLOCK the open does not wait for a carrier, as it otherwise would on a device with
  // CLOCAL off.
  const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!::isatty(fd)) {
    ::close(fd);
    // Set by hand after close(), which may overwrite errno; the constructor reports this value.
    errno = ENOTTY;
    return false;
  }
  fd_ = fd;
  hung_up_ = false;
  write_blocked_ = false;
  apply_termios();
  modem_status_ = 0;
  // Comes before apply_modem_control(), which does nothing while modem_lines_ is false; a
  // successful read here turns it on again after a reopen.
  read_modem_lines();
  apply_modem_control();
  next_poll_ms_ = clock_.monotonic_ms() + kModemPollMs;
  return true;
}

void TtyLine::close_device() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TtyLine::apply_termios() {
  termios t{};
  if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) return;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CLOCAL | CRTSCTS);
  t.c_cflag |= CREAD | HUPCL | termios_framing(line_control_);
  if (options_.hardware_flow_control) t.c_cflag |= CRTSCTS;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // A read with nothing waiting must fail with EAGAIN; with VMIN 0 it could return 0, which
  // read_some() takes for a hang-up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const speed_t speed = speed_constant(nearest_host_baud(bits_per_second_));
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  ::tcsetattr(fd_, TCSANOW, &t);  // a device that refuses a setting keeps its old one
}

void TtyLine::apply_modem_control() {
  if (fd_ < 0 || !modem_lines_) return;
  // Each line goes into one of two masks, and the ioctls touch only the bits they are given: DTR
  // on with RTS off puts TIOCM_DTR in set and TIOCM_RTS in clear.
  int set = 0;
  int clear = 0;
  (dtr_ ? set : clear) |= TIOCM_DTR;
  if (!options_.hardware_flow_control) (rts_ ? set : clear) |= TIOCM_RTS;
  if ((set && ::ioctl(fd_, TIOCMBIS, &set) != 0 && no_modem_lines(errno)) ||
      (clear && ::ioctl(fd_, TIOCMBIC, &clear) != 0 && no_modem_lines(errno))) {
    modem_lines_ = false;
  }
}

void TtyLine::read_modem_lines() {
  if (fd_ < 0) return;
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) == 0) {
    modem_lines_ = true;
    modem_status_ = bits;
  } else if (no_modem_lines(errno)) {
    modem_lines_ = false;
  } else if (errno == EIO) {
    hung_up();
  }
  if (lent_ && child_pid_ > 0 && !carrier()) hangup_.start(child_pid_);
}

// The kernel hung the device up (the carrier dropped) or it went away. The descriptor is dead:
// close it and reopen at the next poll, so the next call finds the line working.
void TtyLine::hung_up() {
  // dispatch() can come here twice for one hang-up, through read_some() and then directly; the
  // second call has nothing left to do.
  if (hung_up_) return;
  hung_up_ = true;
  modem_status_ = 0;
  // Bytes meant for the lost call must not go out in the next one. read_buffer_ is kept, so what
  // had already arrived can still be received.
  write_buffer_.clear();
  close_device();
  next_poll_ms_ = clock_.monotonic_ms() + kModemPollMs;
  if (lent_ && child_pid_ > 0) hangup_.start(child_pid_);
}

void TtyLine::set_line(int32_t bits_per_second, uint8_t line_control) {
  bits_per_second_ = bits_per_second;
  line_control_ = line_control;
  apply_termios();
}

void TtyLine::set_modem_control(bool dtr, bool rts) {
  // Bytes sent before a DTR change go out before it (a hang-up must not overtake "ATH0").
  if (!lent_) flush_writes();
  dtr_ = dtr;
  rts_ = rts;
  apply_modem_control();
}

bool TtyLine::carrier() const {
  if (fd_ < 0 || hung_up_) return false;
  return !modem_lines_ || (modem_status_ & TIOCM_CAR) != 0;
}

bool TtyLine::clear_to_send() const {
  return !modem_lines_ || (modem_status_ & TIOCM_CTS) != 0;
}

bool TtyLine::data_set_ready() const {
  return !modem_lines_ || (modem_status_ & TIOCM_DSR) != 0;
}

bool TtyLine::ring_indicator() const {
  return modem_lines_ && (modem_status_ & TIOCM_RNG) != 0;
}

void TtyLine::transmit(uint8_t byte) {
  if (fd_ < 0) return;  // a dead line takes bytes and drops them
  write_buffer_.push_back(static_cast<char>(byte));
  // After an EAGAIN, bytes pile up until dispatch() sees POLLOUT, which saves a failing write for
  // each one.
  if (!write_blocked_ && !lent_) flush_writes();
}

bool TtyLine::can_transmit() const {
  return write_buffer_.size() < kWriteLimit;
}

void TtyLine::flush_writes() {
  while (fd_ >= 0 && !write_buffer_.empty()) {
    const ssize_t n = ::write(fd_, write_buffer_.data(), write_buffer_.size());
    if (n > 0) {
      write_buffer_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      write_blocked_ = true;
      return;
    } else {
      hung_up();
      return;
    }
  }
  write_blocked_ = false;
}

std::optional<uint8_t> TtyLine::receive() {
  if (read_pos_ >= read_buffer_.size()) return std::nullopt;
  const auto byte = static_cast<uint8_t>(read_buffer_[read_pos_++]);
  if (read_pos_ == read_buffer_.size()) {
    read_buffer_.clear();
    read_pos_ = 0;
  }
  return byte;
}

// True means that something changed, either new bytes or a hang-up; false means nothing to read
// now or no room. The drain loop in dispatch() relies on this to end.
bool TtyLine::read_some() {
  const size_t unread = read_buffer_.size() - read_pos_;
  if (unread >= kReadLimit) return false;
  if (read_pos_ > 0) {
    read_buffer_.erase(0, read_pos_);
    read_pos_ = 0;
  }
  std::array<char, 1024> chunk{};
  // Keeps the unread bytes within kReadLimit: with 4000 waiting, at most 96 are read.
  const size_t want = std::min(chunk.size(), kReadLimit - unread);
  const ssize_t n = ::read(fd_, chunk.data(), want);
  if (n > 0) {
    read_buffer_.append(chunk.data(), static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  hung_up();  // end of file or EIO: the device was hung up
  return true;
}

std::string TtyLine::describe() const {
  // Index 0 stands for no parity, the odd places for the four parity modes. 1Bh gives 5 + 3 = 8
  // data bits, index 1 * 2 + 1 = 3 and one stop bit, so "8E1".
  static constexpr std::array<char, 8> kParity{'N', 'O', 'N', 'E', 'N', 'M', 'N', 'S'};
  std::string text = device_ + " " + std::to_string(nearest_host_baud(bits_per_second_)) + " " +
                     std::to_string(5 + (line_control_ & 3)) +
                     kParity[(line_control_ & 0x08) ? ((line_control_ >> 4) & 3) * 2 + 1 : 0] +
                     ((line_control_ & 0x04) ? "2" : "1");
  text += carrier() ? ", carrier" : ", no carrier";
  if (lent_) text += ", lent to a program";
  return text;
}

void TtyLine::prepare(PollSet& set) {
  fd_index_ = -1;
  if (fd_ >= 0) {
    short events = 0;
    if (!lent_) {
      // With a full buffer POLLIN is not asked for, as the unread input would wake the loop again
      // and again.
      if (read_buffer_.size() - read_pos_ < kReadLimit) events |= POLLIN;
      if (!write_buffer_.empty()) events |= POLLOUT;
    }
    // With no events asked for, a hang-up is still reported: the carrier watch while lent.
    fd_index_ = static_cast<long>(set.add(fd_, events));
  }
  if (modem_lines_ || fd_ < 0) set.wake_at(next_poll_ms_);
  hangup_.prepare(set);
}

bool TtyLine::dispatch(const PollSet& set) {
  bool any = false;
  if (fd_index_ >= 0 && fd_ >= 0) {
    const short events = set.revents(static_cast<size_t>(fd_index_));
    if ((events & POLLIN) && !lent_) any = read_some() || any;
    if ((events & POLLOUT) && fd_ >= 0 && !lent_) {
      const size_t before = write_buffer_.size();
      write_blocked_ = false;
      flush_writes();
      any = any || write_buffer_.size() != before;
    }
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) && fd_ >= 0) {
      // Bytes that came in before the hang-up are still read, until nothing is left, the buffer is
      // full or read_some() closes the device. A lent device is not read, since its input belongs
      // to the child.
      while (!lent_ && fd_ >= 0 && read_some()) {
      }
      hung_up();
      any = true;
    }
  }
  if ((modem_lines_ || fd_ < 0) && clock_.monotonic_ms() >= next_poll_ms_) {
    next_poll_ms_ = clock_.monotonic_ms() + kModemPollMs;
    if (fd_ < 0) {
      any = open_device() || any;
    } else {
      const int before = modem_status_;
      read_modem_lines();
      any = any || modem_status_ != before;
    }
  }
  any = hangup_.dispatch() || any;
  if (any) notify_changed();
  return any;
}

int TtyLine::lend() {
  if (lent_) return lent_fd_;
  if (!carrier()) return -1;
  // What the board sent before the program starts goes out first. The child gets the device in
  // blocking mode (the flag belongs to the open file, which the line shares with the child).
  set_blocking(fd_, true);
  while (!write_buffer_.empty()) {
    const ssize_t n = ::write(fd_, write_buffer_.data(), write_buffer_.size());
    if (n > 0) {
      write_buffer_.erase(0, static_cast<size_t>(n));
    } else if (!(n < 0 && errno == EINTR)) {
      // Any other failure drops the rest, which also ends the loop.
      write_buffer_.clear();
    }
  }
  write_blocked_ = false;
  lent_fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  if (lent_fd_ < 0) {
    set_blocking(fd_, false);
    return -1;
  }
  lent_ = true;
  child_pid_ = 0;
  return lent_fd_;
}

void TtyLine::child_started(int pid) {
  child_pid_ = pid;
  // The child has its own copy now.
  if (lent_fd_ >= 0) ::close(lent_fd_);
  lent_fd_ = -1;
  // A carrier lost between lend() and this call started no hang-up, since child_pid_ was still 0.
  if (lent_ && !carrier()) hangup_.start(pid);
}

void TtyLine::take_back() {
  hangup_.cancel();
  if (lent_fd_ >= 0) ::close(lent_fd_);
  lent_fd_ = -1;
  // The loan left the open file in blocking mode, in which a read or write from the event loop
  // could stall it.
  if (fd_ >= 0) set_blocking(fd_, false);
  lent_ = false;
  child_pid_ = 0;
  // The child may have left the device as it liked it (cooked, echoing, another speed, DTR off):
  // the line's own settings go back on.
  apply_termios();
  apply_modem_control();
  notify_changed();
}

}  // namespace tw::platform
