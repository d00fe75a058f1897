#include "qwk/caller_line.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "qwk/board_text.h"
#include "qwk/door_programs.h"

namespace tw::qwk {

namespace {

constexpr int64_t kIdleMs = 180 * 1000;  // a caller who types nothing this long goes back

}  // namespace

CallerLine::CallerLine(bool ansi, int64_t time_up_ms) : ansi_(ansi), time_up_ms_(time_up_ms) {
  if (::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    termios raw = saved_;
    ::cfmakeraw(&raw);
    restore_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

CallerLine::~CallerLine() {
  if (restore_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

bool CallerLine::write(std::string_view text) {
  if (stop_ == Stop::kGone) return false;
  const std::string bytes = render_colour_codes(text, ansi_);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stop_ = Stop::kGone;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<char> CallerLine::key() {
  if (stop_ != Stop::kNone) return std::nullopt;
  const int64_t idle_until = monotonic_now_ms() + kIdleMs;
  for (;;) {
    const int64_t now = monotonic_now_ms();
    if (now >= time_up_ms_) {
      stop_ = Stop::kTimeUp;
      return std::nullopt;
    }
    if (now >= idle_until) {
      stop_ = Stop::kIdle;
      return std::nullopt;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(std::min(time_up_ms_, idle_until) - now) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c;
  }
  stop_ = Stop::kGone;
  return std::nullopt;
}

std::optional<char> CallerLine::answer(std::string_view answers, char on_enter) {
  for (;;) {
    std::optional<char> c = key();
    if (!c) return std::nullopt;
    if (*c == '\r' || *c == '\n') c = on_enter;
    if (*c == 0 || answers.find(*c) == std::string_view::npos) continue;
    if (!line(std::string(1, *c))) return std::nullopt;
    return c;
  }
}

}  // namespace tw::qwk
