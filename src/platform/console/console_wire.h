#pragma once
// What passes between a board that keeps its console in memory and the terminal attached to it
// (tarnwick console). Every message is a frame: a kind byte, the payload's length as four bytes
// little-endian, the payload. The reader takes bytes as they come, in any split, and does no I/O.
//
// The terminal sends a hello first (the greeting and whether it takes the console over from
// one already attached), then the sysop's keys one frame each, as the terminal decoded them. The
// board sends the whole screen (cells, cursor, the host line) whenever it changes, a bell, a
// refusal when another console holds the board, and a goodbye when it lets the terminal go.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console_renderer.h"
#include "platform/console/screen.h"

namespace tw::platform {

enum class WireKind : uint8_t {
  kHello = 'H',    // terminal: kConsoleGreeting, then the HelloRole as one byte
  kKey = 'K',      // terminal: one key in the INKEY$ form
  kScreen = 'S',   // board: the screen and the host line (encode_screen)
  kBell = 'B',     // board: the speaker's tone
  kRefused = 'R',  // board: another console is attached; the text says which
  kGoodbye = 'G',  // board: the console is let go; the text says why
  kHeld = 'D',     // board: its writes are held until the connection closes
};

// What a connection comes for.
enum class HelloRole : uint8_t {
  kAttach = 0,    // the console, unless another terminal holds it
  kTakeOver = 1,  // the console, from whoever holds it
  kHold = 2,      // the board's writes held while a copy of it is taken (tarnwick backup)
};

inline constexpr std::string_view kConsoleGreeting = "tarnwick console 1";
// Nothing the two sides send comes near this: a longer frame is not one of theirs.
inline constexpr uint32_t kMaxFramePayload = 64 * 1024;

struct WireFrame {
  WireKind kind = WireKind::kHello;
  std::string payload;
};

[[nodiscard]] std::string encode_frame(WireKind kind, std::string_view payload);

// The frames in a stream of bytes. A kind it does not know, or a length past the limit, stops
// it for good: the stream is not one of ours.
class WireReader {
 public:
  // Takes bytes; complete frames come out of take_frames().
  void feed(std::string_view bytes);
  [[nodiscard]] std::vector<WireFrame> take_frames();
  [[nodiscard]] bool broken() const { return broken_; }
  // A frame has begun and not ended.
  [[nodiscard]] bool mid_frame() const { return state_ != State::kKind; }

 private:
  enum class State : uint8_t { kKind, kLength, kPayload };
  State state_ = State::kKind;
  WireFrame current_;
  uint32_t length_ = 0;
  int length_bytes_ = 0;
  bool broken_ = false;
  std::vector<WireFrame> frames_;
};

// A hello, and what it comes for.
[[nodiscard]] std::string encode_hello(HelloRole role);
// Whether a frame is a sound hello; sets role from it.
[[nodiscard]] bool read_hello(const WireFrame& frame, HelloRole& role);

// A key frame holds one character, or NUL and a scan code.
[[nodiscard]] bool sound_key(std::string_view key);

// The screen and the host line as a payload: rows, cursor row and column, cursor shown, Scroll
// Lock, the cells row by row (character, attribute), then the line and the notes, each as a
// two-byte length and its bytes.
[[nodiscard]] std::string encode_screen(const Screen& screen, const HostStatus& status);
// Draws a payload into a screen of the same rows (cell by cell, so its version moves only for
// what changed) and the host status; false when the payload is not a sound screen.
[[nodiscard]] bool decode_screen(std::string_view payload, Screen& screen, HostStatus& status);
// The rows a screen payload holds, or nothing.
[[nodiscard]] std::optional<int> screen_payload_rows(std::string_view payload);

}  // namespace tw::platform
