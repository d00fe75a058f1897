// Number Hunt: the board's sample Linux door, and an example of how to write one.
//
// A door is a program the board runs for a caller. It talks to the caller on its standard input
// and output: during a remote call the board lends it the caller's line (a terminal in raw mode),
// on a local call the sysop's console. It learns who the caller is from the drop file the board
// wrote (DOOR.SYS, DORINFO1.DEF or CHAIN.TXT), named on its command line:
//
//   numhunt /path/to/DOOR.SYS
//
// and it must end by itself when the caller's time is up or the caller hangs up (the board sends
// SIGHUP to the door's process group when the carrier drops; a read then also fails or returns
// nothing). Whatever it does, the board comes back when it ends.
//
// The game: guess a number from 1 to 100 in seven tries.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kLowest = 1;
constexpr int kHighest = 100;
constexpr int kTries = 7;
constexpr int kIdleSeconds = 180;  // a caller who types nothing for this long is sent back

volatile std::sig_atomic_t hung_up = 0;

// --- What the drop file says ---------------------------------------------------------------

struct Caller {
  std::string name = "caller";
  int seconds_left = 0;
};

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "JOHN SMITH" as "John Smith".
std::string proper_case(const std::string& name) {
  std::string out = name;
  bool word_start = true;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z' && !word_start) c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z' && word_start) c = static_cast<char>(c - 'a' + 'A');
    word_start = c == ' ';
  }
  return out;
}

int number_at(const std::vector<std::string>& lines, size_t line) {
  return line <= lines.size() ? std::atoi(lines[line - 1].c_str()) : 0;
}

std::string text_at(const std::vector<std::string>& lines, size_t line) {
  return line <= lines.size() ? lines[line - 1] : std::string();
}

// The three drop files keep the name and the time left on different lines (1-based here).
std::optional<Caller> read_drop_file(const std::string& path) {
  const std::vector<std::string> lines = read_lines(path);
  if (lines.empty()) return std::nullopt;
  std::string file = path.substr(path.find_last_of('/') + 1);
  for (char& c : file)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Caller caller;
  if (file == "DOOR.SYS") {
    caller.name = text_at(lines, 10);
    caller.seconds_left = number_at(lines, 18);
  } else if (file == "DORINFO1.DEF") {
    const std::string last = text_at(lines, 8);
    caller.name = text_at(lines, 7) + (last == " " || last.empty() ? "" : " " + last);
    caller.seconds_left = number_at(lines, 12) * 60;
  } else if (file == "CHAIN.TXT") {
    caller.name = text_at(lines, 2);
    caller.seconds_left = number_at(lines, 16);
  } else {
    return std::nullopt;
  }
  caller.name = proper_case(caller.name);
  return caller;
}

// --- The caller's terminal -------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

class Terminal {
 public:
  explicit Terminal(Clock::time_point time_up) : time_up_(time_up) {
    // On a local call the console is a cooked terminal: keys one at a time, no echo of our own.
    // The caller's line comes raw already.
    if (::tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios raw = saved_;
      ::cfmakeraw(&raw);
      restore_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
  }
  ~Terminal() {
    if (restore_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // False once the caller has gone.
  bool write(const std::string& text) {
    size_t done = 0;
    while (done < text.size() && !hung_up) {
      const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return gone();
      done += static_cast<size_t>(n);
    }
    return !hung_up;
  }
  bool line(const std::string& text) { return write(text + "\r\n"); }

  enum class Read { kKey, kGone, kTimeUp, kIdle };
  // One key, or why there is none.
  Read key(char& key) {
    const Clock::time_point idle_until = Clock::now() + std::chrono::seconds(kIdleSeconds);
    while (!hung_up) {
      const Clock::time_point now = Clock::now();
      if (now >= time_up_) return Read::kTimeUp;
      if (now >= idle_until) return Read::kIdle;
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::min(time_up_, idle_until) - now);
      pollfd in{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&in, 1, static_cast<int>(wait.count()) + 1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return Read::kGone;
      if (ready == 0) continue;
      const ssize_t n = ::read(STDIN_FILENO, &key, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        gone();
        return Read::kGone;
      }
      return Read::kKey;
    }
    return Read::kGone;
  }

  // A line of up to `width` characters, echoed, with backspace; nullopt when the caller has
  // gone or the time is up (the reason is kept in last_failure()).
  std::optional<std::string> read_line(size_t width) {
    std::string text;
    for (;;) {
      char c = 0;
      failure_ = key(c);
      if (failure_ != Read::kKey) return std::nullopt;
      if (c == '\r' || c == '\n') {
        if (!write("\r\n")) return std::nullopt;
        return text;
      }
      if ((c == '\b' || c == 127) && !text.empty()) {
        text.pop_back();
        if (!write("\b \b")) return std::nullopt;
      } else if (c >= ' ' && c < 127 && text.size() < width) {
        text += c;
        if (!write(std::string(1, c))) return std::nullopt;
      }
    }
  }
  // One of the keys in `answers` (either case), echoed with a line end; Enter gives `on_enter`.
  // nullopt when the caller has gone or the time is up.
  std::optional<char> read_answer(std::string_view answers, char on_enter) {
    for (;;) {
      char c = 0;
      failure_ = key(c);
      if (failure_ != Read::kKey) return std::nullopt;
      if (c == '\r' || c == '\n') c = on_enter;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (answers.find(c) == std::string_view::npos) continue;
      if (!write(std::string(1, c) + "\r\n")) return std::nullopt;
      return c;
    }
  }
  [[nodiscard]] Read last_failure() const { return failure_; }

 private:
  static bool gone() {
    hung_up = 1;
    return false;
  }
  termios saved_{};
  bool restore_ = false;
  Clock::time_point time_up_;
  Read failure_ = Read::kKey;
};

// --- The game --------------------------------------------------------------------------------

enum class Outcome { kPlayAgain, kDone, kStop };

// Says why play stops when the terminal gave no line.
Outcome stopped(Terminal& t) {
  if (t.last_failure() == Terminal::Read::kTimeUp) {
    t.line("");
    t.line("Your time is up for today. Back to the board!");
  } else if (t.last_failure() == Terminal::Read::kIdle) {
    t.line("");
    t.line("No keys for three minutes: back to the board.");
  }
  return Outcome::kStop;
}

Outcome play_round(Terminal& t, std::mt19937& random) {
  const int secret = std::uniform_int_distribution<int>(kLowest, kHighest)(random);
  t.line("");
  t.line("I am thinking of a number from 1 to 100. You have seven tries.");
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (!t.write("Guess #" + std::to_string(attempt) + ": ")) return Outcome::kStop;
    const std::optional<std::string> entry = t.read_line(3);
    if (!entry) return stopped(t);
    if (*entry == "Q" || *entry == "q") return Outcome::kDone;
    const int guess = std::atoi(entry->c_str());
    if (guess < kLowest || guess > kHighest) {
      t.line("A number from 1 to 100, please (Q quits).");
      --attempt;
    } else if (guess < secret) {
      t.line("Higher!");
    } else if (guess > secret) {
      t.line("Lower!");
    } else {
      t.line("You found it in " + std::to_string(attempt) + (attempt == 1 ? " try!" : " tries!"));
      break;
    }
    if (attempt == kTries) t.line("Out of tries: it was " + std::to_string(secret) + ".");
  }
  if (!t.write("Play again? (Y/N): ")) return Outcome::kStop;
  const std::optional<char> again = t.read_answer("YN", 'N');
  if (!again) return stopped(t);
  return *again == 'Y' ? Outcome::kPlayAgain : Outcome::kDone;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: numhunt DROPFILE  (DOOR.SYS, DORINFO1.DEF or CHAIN.TXT)\n");
    return 2;
  }
  const std::optional<Caller> caller = read_drop_file(argv[1]);
  if (!caller) {
    std::fprintf(stderr, "numhunt: %s is no drop file I can read\n", argv[1]);
    return 2;
  }
  struct sigaction hangup {};
  hangup.sa_handler = [](int) { hung_up = 1; };
  sigemptyset(&hangup.sa_mask);
  ::sigaction(SIGHUP, &hangup, nullptr);
  ::sigaction(SIGTERM, &hangup, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  Terminal t(Clock::now() + std::chrono::seconds(std::max(caller->seconds_left, 0)));
  std::mt19937 random(std::random_device{}());
  t.line("");
  t.line("*** Number Hunt ***");
  t.line("");
  t.line("Hello, " + caller->name + "! You have " + std::to_string(caller->seconds_left / 60) +
         " minutes left today.");
  Outcome outcome = Outcome::kPlayAgain;
  while (outcome == Outcome::kPlayAgain && !hung_up)
    outcome = play_round(t, random);
  if (!hung_up) t.line("Thanks for playing, " + caller->name + ". Back to the board...");
  return 0;
}
