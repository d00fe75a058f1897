/*
 * Interprets a stream of bytes as text and ANSI escape sequences and applies it to a Screen.
 * write() passes each byte to text(), escape() or csi_byte() according to state_, which lasts
 * between calls, so a sequence may be split across writes. csi_byte() gathers parameters up to a
 * final byte, and csi() then moves the cursor, erases, or leaves colours to sgr(). Cursor and
 * attribute are read from the Screen for each action, so changes made there by others are taken
 * up.
 */
#include "platform/console/ansi_console.h"

#include <algorithm>
#include <utility>

#include "platform/core/key_codes.h"

namespace tw::platform {
namespace {

using key::kEsc;
constexpr uint8_t kCan = 24;
constexpr uint8_t kSub = 26;
using key::kDel;

// ANSI colour numbers 0-7 (black red green yellow blue magenta cyan white) as PC colours.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void AnsiConsole::write(std::string_view bytes) {
  // Runs of plain text are drawn and reported in one piece; escape sequences are not reported.
  size_t run = std::string_view::npos;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (state_ == State::kText && b != kEsc) {
      if (run == std::string_view::npos) run = i;
      text(b);
      continue;
    }
    // An ESC ends the run: "ab", a colour sequence and "cd" in one call are reported as "ab" here
    // and "cd" after the loop.
    if (run != std::string_view::npos) {
      screen_.report_text(bytes.substr(run, i - run));
      run = std::string_view::npos;
    }
    if (state_ == State::kText) {
      escape_intermediate_ = false;
      state_ = State::kEscape;
    } else if (state_ == State::kEscape) {
      escape(b);
    } else {
      csi_byte(b);
    }
  }
  if (run != std::string_view::npos) screen_.report_text(bytes.substr(run));
}

void AnsiConsole::write_byte(uint8_t byte) {
  const char c = static_cast<char>(byte);
  write(std::string_view(&c, 1));
}

// A control code met inside an escape sequence is carried out as it would be in text; a byte
// from the upper half ends the sequence and is drawn.
void AnsiConsole::escape(uint8_t byte) {
  if (byte == kEsc) {
    escape_intermediate_ = false;
    return;
  }
  if (byte == kCan || byte == kSub) {
    state_ = State::kText;
    return;
  }
  if (byte < 0x20 || byte >= 0x80) {
    // Below 0x20 the state stays as it is, so a line feed between ESC and '[' is carried out and
    // the '[' still opens a CSI sequence.
    if (byte >= 0x80) state_ = State::kText;
    text(byte);
    const char c = static_cast<char>(byte);
    screen_.report_text(std::string_view(&c, 1));
    return;
  }
  if (byte == kDel) return;
  if (byte < 0x30) {  // an intermediate: the sequence goes on to its final byte
    escape_intermediate_ = true;
    return;
  }
  state_ = State::kText;
  // After an intermediate the final byte is swallowed: ESC ( B does nothing, and its B is not
  // drawn.
  if (escape_intermediate_) return;
  if (byte == '[') {
    state_ = State::kCsi;
    // Digits accumulate into these slots and sgr() reads the first even when none was given, so
    // old values must not remain.
    std::fill(std::begin(params_), std::end(params_), 0);
    param_count_ = 0;
    private_ = false;
    intermediate_ = false;
    quoted_ = false;
    quoted_length_ = 0;
  } else if (byte == '7') {
    // ESC 7 and CSI s share one saved position, which starts at row 1, column 1.
    saved_row_ = screen_.cursor_row();
    saved_col_ = screen_.cursor_column();
  } else if (byte == '8') {
    screen_.locate(saved_row_, saved_col_);
  }
}

void AnsiConsole::csi_byte(uint8_t byte) {
  if (byte == kEsc) {
    escape_intermediate_ = false;
    state_ = State::kEscape;
    return;
  }
  if (byte == kCan || byte == kSub) {
    state_ = State::kText;
    return;
  }
  if (byte < 0x20 || byte >= 0x80) {
    if (byte >= 0x80) state_ = State::kText;
    text(byte);
    const char c = static_cast<char>(byte);
    screen_.report_text(std::string_view(&c, 1));
    return;
  }
  if (byte == kDel) return;
  // ESC, CAN, SUB and control codes were handled above, so they work even inside an open quote.
  // The length counts the quote marks too and runs on over all strings of one sequence.
  if (quoted_ || byte == '"') {
    // A quoted string of a re-mapping sequence: its bytes are not parameters or a final byte.
    if (++quoted_length_ > kMaxQuoted) {
      state_ = State::kText;
      return;
    }
    if (byte == '"') quoted_ = !quoted_;
    // Makes the final byte end the sequence without reaching csi().
    intermediate_ = true;
    return;
  }
  if (byte >= '0' && byte <= '9') {
    if (param_count_ == 0) param_count_ = 1;
    // param_count_ can reach 17, one past the array. Digits are then dropped here, and param() and
    // sgr() clamp the count to kMaxParams.
    if (param_count_ <= kMaxParams) {
      int& p = params_[param_count_ - 1];
      // Limiting p at each digit keeps the product from overflowing, since it never exceeds 9999 *
      // 10 + 9.
      p = std::min(p * 10 + (byte - '0'), kMaxParam);
    }
  } else if (byte == ';') {
    // A leading ';' stands for an empty first parameter: ESC [ ; 5 H holds 0 and 5, which csi()
    // reads as row 1, column 5.
    if (param_count_ == 0) param_count_ = 1;
    if (param_count_ <= kMaxParams) ++param_count_;
  } else if (byte == ':') {
    intermediate_ = true;  // sub-parameters: not a form this driver knows
  } else if (byte >= 0x3C && byte <= 0x3F) {
    private_ = true;
  } else if (byte < 0x30) {
    intermediate_ = true;
  } else {
    state_ = State::kText;
    if (!private_ && !intermediate_) csi(byte);
  }
}

int AnsiConsole::param(int index, int fallback) const {
  // A zero counts as missing, so ESC [ 0 A moves up one row just as ESC [ A does.
  if (index >= std::min(param_count_, kMaxParams) || params_[index] == 0) return fallback;
  return params_[index];
}

void AnsiConsole::csi(uint8_t final_byte) {
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_column();
  switch (final_byte) {
    case 'A':
      screen_.locate(row - param(0, 1), col);
      break;
    case 'B':
      screen_.locate(row + param(0, 1), col);
      break;
    case 'C':
      screen_.locate(row, col + param(0, 1));
      break;
    case 'D':
      screen_.locate(row, col - param(0, 1));
      break;
    case 'H':
    case 'f':
      screen_.locate(param(0, 1), param(1, 1));
      break;
    case 'J':
      erase_display(param(0, 0));
      break;
    case 'K':
      erase_line(param(0, 0));
      break;
    case 'm':
      sgr();
      break;
    case 's':
      saved_row_ = row;
      saved_col_ = col;
      break;
    case 'u':
      screen_.locate(saved_row_, saved_col_);
      break;
    default:
      // Keyboard re-mapping (p), reports that would type into the keyboard (n), and every
      // other sequence are ignored.
      break;
  }
}

// Blanks take the current attribute, so the erased area shows its background colour. Modes 0 and 1
// cover the cursor's own cell; only mode 2 also sends the cursor home.
void AnsiConsole::erase_display(int mode) {
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_column();
  const uint8_t attr = screen_.attribute();
  switch (mode) {
    case 0:
      screen_.fill(row, col, Screen::kColumns, ' ', attr);
      for (int r = row + 1; r <= screen_.rows(); ++r)
        screen_.fill(r, 1, Screen::kColumns, ' ', attr);
      break;
    case 1:
      for (int r = 1; r < row; ++r)
        screen_.fill(r, 1, Screen::kColumns, ' ', attr);
      screen_.fill(row, 1, col, ' ', attr);
      break;
    case 2:
      screen_.clear_all(attr);
      screen_.locate(1, 1);
      break;
    default:
      break;
  }
}

// Unlike erase_display(), no mode here moves the cursor, not even mode 2.
void AnsiConsole::erase_line(int mode) {
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_column();
  const uint8_t attr = screen_.attribute();
  switch (mode) {
    case 0:
      screen_.fill(row, col, Screen::kColumns, ' ', attr);
      break;
    case 1:
      screen_.fill(row, 1, col, ' ', attr);
      break;
    case 2:
      screen_.fill(row, 1, Screen::kColumns, ' ', attr);
      break;
    default:
      break;
  }
}

void AnsiConsole::adopt_screen_attribute() {
  const uint8_t attr = screen_.attribute();
  // An attribute that sgr() itself set is not decoded again, because reverse and conceal cannot be
  // recovered from the byte. The initial -1 matches no attribute, so the first SGR does decode.
  if (attr == last_attribute_) return;
  // For example, 0x1E gives foreground 6, bold and background 1.
  fg_ = attr & 7;
  bold_ = (attr & 8) != 0;
  bg_ = (attr >> 4) & 7;
  blink_ = (attr & 0x80) != 0;
  reverse_ = false;
  concealed_ = false;
}

uint8_t AnsiConsole::attribute() const {
  int fg = fg_;
  int bg = bg_;
  // Only the three-bit colours swap; bold stays with whatever is in front. Foreground 7 on 0 with
  // bold and reverse gives 0x78.
  if (reverse_) std::swap(fg, bg);
  int shown = fg | (bold_ ? 8 : 0);
  // Comes after the swap and drops bold, so that the text has exactly the colour of its
  // background.
  if (concealed_) shown = bg;
  return static_cast<uint8_t>((bg << 4) | shown | (blink_ ? 0x80 : 0));
}

void AnsiConsole::sgr() {
  adopt_screen_attribute();
  // At least one parameter is handled, so a bare ESC [ m finds 0 in the first slot and resets
  // everything.
  const int count = std::max(1, std::min(param_count_, kMaxParams));
  // The body may advance i itself: for 38;5;196;1 it steps over 5 and 196, and the next pass sets
  // bold.
  for (int i = 0; i < count; ++i) {
    const int v = params_[i];
    if (v == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = concealed_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 5) {
      blink_ = true;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v == 8) {
      concealed_ = true;
    } else if (v == 22) {
      bold_ = false;
    } else if (v == 25) {
      blink_ = false;
    } else if (v == 27) {
      reverse_ = false;
    } else if (v == 28) {
      concealed_ = false;
    } else if ((v == 38 || v == 48) && i + 1 < count) {
      // An extended colour this screen cannot show: skip its arguments, so that they are not
      // taken for renditions of their own.
      i += params_[i + 1] == 5 ? 2 : params_[i + 1] == 2 ? 4 : 0;
    } else if (v >= 30 && v <= 37) {
      fg_ = kAnsiToPc[v - 30];
    } else if (v == 39) {
      fg_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = kAnsiToPc[v - 40];
    } else if (v == 49) {
      bg_ = 0;
    }
  }
  const uint8_t attr = attribute();
  screen_.set_attribute(attr);
  last_attribute_ = attr;
}

void AnsiConsole::line_feed() {
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_column();
  if (row >= screen_.rows()) {
    // On the last row the contents move up and the cursor stays. In both branches the column is
    // kept, so a line feed alone does not return to column 1.
    screen_.scroll_up(1, screen_.rows(), screen_.attribute());
  } else {
    screen_.locate(row + 1, col);
  }
}

void AnsiConsole::text(uint8_t byte) {
  switch (byte) {
    case 7:
      screen_.ring_bell();
      return;
    case 8:
      screen_.locate(screen_.cursor_row(), screen_.cursor_column() - 1);
      return;
    case 9:
      // Draws at least one space, then goes on to the next stop: from column 1 to 9, from 9 to 17.
      // A wrap at the row's end lands on column 1, which also ends the loop.
      do {
        text(' ');
      } while ((screen_.cursor_column() - 1) % 8 != 0);
      return;
    case 10:
      line_feed();
      return;
    case 13:
      screen_.locate(screen_.cursor_row(), 1);
      return;
    // Control codes not listed above, such as 12, are drawn as characters.
    default:
      break;
  }
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_column();
  screen_.put(row, col, byte, screen_.attribute());
  if (col < Screen::kColumns) {
    screen_.locate(row, col + 1);
  } else {
    // The wrap happens as soon as the last column is drawn, so a character in the bottom right
    // corner scrolls the screen, and CR LF after a full row leaves an empty row.
    screen_.locate(row, 1);
    line_feed();
  }
}

}  // namespace tw::platform
