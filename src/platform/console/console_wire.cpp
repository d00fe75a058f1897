// The frames between the board's console and an attached terminal.

#include "platform/console/console_wire.h"

#include <algorithm>

namespace tw::platform {
namespace {

// Low byte first. Only the low 16 bits are kept, so a caller has to cut its value to 0xFFFF
// beforehand.
void put_u16(std::string& out, size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The cast keeps bytes from 0x80 up positive where char is signed. The index is not checked here.
uint8_t byte_at(std::string_view data, size_t i) {
  return static_cast<uint8_t>(data[i]);
}

// A new WireKind has to be listed here too, or the reader breaks the stream at its first frame.
bool known_kind(uint8_t kind) {
  switch (static_cast<WireKind>(kind)) {
    case WireKind::kHello:
    case WireKind::kKey:
    case WireKind::kScreen:
    case WireKind::kBell:
    case WireKind::kRefused:
    case WireKind::kGoodbye:
    case WireKind::kHeld:
      return true;
  }
  return false;
}

constexpr size_t kScreenHead = 5;  // rows, cursor row, cursor column, cursor shown, Scroll Lock

}  // namespace

std::string encode_frame(WireKind kind, std::string_view payload) {
  std::string out;
  out.reserve(5 + payload.size());
  out += static_cast<char>(kind);
  const auto length = static_cast<uint32_t>(payload.size());
  // Lowest byte first: a length of 300 (0x12C) goes out as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    out += static_cast<char>((length >> shift) & 0xFF);
  out += payload;
  return out;
}

// A state machine over kind, length and payload. Its state lives in members, so a frame may be
// split between calls at any byte. Frames completed before a bad byte stay in frames_ and can
// still be taken.
void WireReader::feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (broken_) return;
    const auto b = static_cast<uint8_t>(bytes[i]);
    switch (state_) {
      case State::kKind:
        if (!known_kind(b)) {
          broken_ = true;
          return;
        }
        current_ = WireFrame{static_cast<WireKind>(b), {}};
        length_ = 0;
        length_bytes_ = 0;
        state_ = State::kLength;
        break;
      case State::kLength:
        length_ |= static_cast<uint32_t>(b) << (8 * length_bytes_);
        if (++length_bytes_ < 4) break;
        // Checked before the reserve below, so a wild length never becomes an allocation.
        if (length_ > kMaxFramePayload) {
          broken_ = true;
          return;
        }
        // An empty payload has to end its frame here: the payload state runs only when another
        // byte comes, and that byte is the next frame's kind.
        if (length_ == 0) {
          frames_.push_back(std::move(current_));
          state_ = State::kKind;
        } else {
          current_.payload.reserve(length_);
          state_ = State::kPayload;
        }
        break;
      case State::kPayload: {
        // The payload's bytes at hand go in at once: a screen is 4 KB, taken byte by byte it
        // cost more than the rest of reading it.
        const size_t wanted = length_ - current_.payload.size();
        const size_t taken = std::min(wanted, bytes.size() - i);
        current_.payload.append(bytes.substr(i, taken));
        // The loop's own ++i steps over the last byte taken. At least one byte is taken, since the
        // frame still wants some and i is within the input.
        i += taken - 1;
        if (current_.payload.size() == length_) {
          frames_.push_back(std::move(current_));
          state_ = State::kKind;
        }
        break;
      }
    }
  }
}

// The swap leaves frames_ empty, so each frame is handed out once; a frame still being read stays
// in current_.
std::vector<WireFrame> WireReader::take_frames() {
  std::vector<WireFrame> out;
  out.swap(frames_);
  return out;
}

std::string encode_hello(HelloRole role) {
  std::string payload(kConsoleGreeting);
  payload += static_cast<char>(role);
  return encode_frame(WireKind::kHello, payload);
}

bool read_hello(const WireFrame& frame, HelloRole& role) {
  const std::string_view p = frame.payload;
  // The size is compared first, so the last byte exists when it is read as the role. The highest
  // role is 2 (kHold), and a refused hello leaves role as it was.
  if (frame.kind != WireKind::kHello || p.size() != kConsoleGreeting.size() + 1 ||
      p.substr(0, kConsoleGreeting.size()) != kConsoleGreeting || byte_at(p, p.size() - 1) > 2) {
    return false;
  }
  role = static_cast<HelloRole>(byte_at(p, p.size() - 1));
  return true;
}

bool sound_key(std::string_view key) {
  return key.size() == 1 || (key.size() == 2 && key[0] == '\0');
}

std::string encode_screen(const Screen& screen, const HostStatus& status) {
  std::string out;
  const int rows = screen.rows();
  // For 25 rows this is 5 + 25 * 80 * 2 = 4005 bytes, and 64 more for the texts; longer texts just
  // make the string grow.
  out.reserve(kScreenHead + static_cast<size_t>(rows) * Screen::kColumns * 2 + 64);
  out += static_cast<char>(rows);
  out += static_cast<char>(screen.cursor_row());
  out += static_cast<char>(screen.cursor_column());
  out += static_cast<char>(screen.cursor_visible() ? 1 : 0);
  out += static_cast<char>(status.scroll_lock ? 1 : 0);
  const std::vector<Cell>& cells = screen.cells();
  const size_t head = out.size();
  // The cells are written through a pointer into the string, which holds only until the next
  // append; the texts therefore follow after the loop.
  out.resize(head + cells.size() * 2);
  char* at = out.data() + head;
  for (const Cell& cell : cells) {
    *at++ = static_cast<char>(cell.ch);
    *at++ = static_cast<char>(cell.attr);
  }
  // The text is cut before its length is written, so the two-byte length always matches the bytes
  // behind it.
  const auto text = [&out](std::string_view t) {
    const std::string_view kept = t.substr(0, 0xFFFF);
    put_u16(out, kept.size());
    out += kept;
  };
  text(status.line);
  // The count goes out as one byte, so notes past the 255th are dropped.
  const size_t notes = std::min<size_t>(status.notes.size(), 0xFF);
  out += static_cast<char>(notes);
  for (size_t i = 0; i < notes; ++i)
    text(status.notes[i]);
  return out;
}

std::optional<int> screen_payload_rows(std::string_view payload) {
  if (payload.size() < kScreenHead) return std::nullopt;
  const int rows = byte_at(payload, 0);
  if (rows != 25 && rows != 43 && rows != 50) return std::nullopt;
  return rows;
}

// The texts are read into a local status and the total size is compared before the first cell is
// drawn, so a refused payload changes neither screen nor status.
bool decode_screen(std::string_view payload, Screen& screen, HostStatus& status) {
  const std::optional<int> rows = screen_payload_rows(payload);
  if (!rows || *rows != screen.rows()) return false;
  const size_t cells = static_cast<size_t>(*rows) * Screen::kColumns;
  size_t at = kScreenHead + cells * 2;
  if (payload.size() < at + 3) return false;
  HostStatus got;
  got.scroll_lock = byte_at(payload, 4) != 0;
  const auto text = [&payload, &at](std::string& into) {
    if (payload.size() < at + 2) return false;
    const size_t length = byte_at(payload, at) | (size_t{byte_at(payload, at + 1)} << 8);
    at += 2;
    if (payload.size() < at + length) return false;
    into.assign(payload.substr(at, length));
    at += length;
    return true;
  };
  if (!text(got.line)) return false;
  const size_t notes = byte_at(payload, at++);
  got.notes.resize(notes);
  for (std::string& note : got.notes) {
    if (!text(note)) return false;
  }
  // Bytes left over after the last note make the payload unsound as well.
  if (at != payload.size()) return false;
  const std::vector<Cell>& shown = screen.cells();
  for (size_t i = 0; i < cells; ++i) {
    const size_t at_cell = kScreenHead + 2 * i;
    const Cell cell{byte_at(payload, at_cell), byte_at(payload, at_cell + 1)};
    if (shown[i] == cell) continue;
    // Cells count from 0, rows and columns from 1: cell 165 is 165 / 80 = 2 and 165 % 80 = 5, so
    // row 3, column 6.
    const auto row = static_cast<int>(i / Screen::kColumns) + 1;
    const auto column = static_cast<int>(i % Screen::kColumns) + 1;
    screen.put(row, column, cell.ch, cell.attr);
  }
  if (screen.cursor_row() != byte_at(payload, 1) || screen.cursor_column() != byte_at(payload, 2)) {
    screen.locate(byte_at(payload, 1), byte_at(payload, 2));
  }
  const bool visible = byte_at(payload, 3) != 0;
  if (screen.cursor_visible() != visible) screen.set_cursor_visible(visible);
  status = std::move(got);
  return true;
}

}  // namespace tw::platform
