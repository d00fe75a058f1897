#include "sysop/two_way_chat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "platform/console/keyboard.h"
#include "platform/core/key_codes.h"
#include "platform/pc/pc.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::sysop {

namespace {

using terminal::colour;

using platform::key::kBackspace;
using platform::key::kCtrlW;
using platform::key::kCtrlX;
using platform::key::kDel;
using platform::key::kEnter;
constexpr int kTitleRow = 13;
// A key typed with the cursor beyond this column wraps the line.
constexpr int kLastColumn = 78;
// The last word moves to the next line only when it starts after this column.
constexpr int kWrapAfter = 20;

// One half of the screen: where its side types, and the texts of its last six lines (the last
// of them the line being typed), which a full half is redrawn from.
struct Half {
  int first_row;   // typing starts here
  int bottom_row;  // Enter here scrolls the half
  char colour_digit;
  int row;
  int column = 1;
  std::array<std::string, 6> lines{};

  [[nodiscard]] std::string& text() { return lines.back(); }
  void next_line() {
    std::rotate(lines.begin(), lines.begin() + 1, lines.end());
    lines.back().clear();
  }
};

class Chat {
 public:
  explicit Chat(board::Board& board) : board_(board) {}
  void run(std::string_view system_name);

 private:
  [[nodiscard]] Half& active() { return caller_active_ ? caller_ : sysop_; }
  [[nodiscard]] int column() const { return board_.pc.screen().cursor_column(); }
  [[nodiscard]] int row() const { return board_.pc.screen().cursor_row(); }
  void draw_title(std::string_view system_name);
  void activate(bool caller);
  void key(char k);
  void printable(char k);
  void erase_one();
  void erase_word();
  void enter();
  void scroll_half();

  board::Board& board_;
  Half sysop_{.first_row = 3, .bottom_row = 12, .colour_digit = '4', .row = 3};
  Half caller_{.first_row = 15, .bottom_row = 24, .colour_digit = '3', .row = 15};
  bool caller_active_ = false;
  std::string wrap_;  // the word that moves on to the next line
};

void Chat::draw_title(std::string_view system_name) {
  const std::string title = " " + std::string(system_name) + " Two-Way Chat System! ";
  const int pad = std::max(0, 38 - static_cast<int>(title.size()) / 2);
  terminal::goto_xy(board_, kTitleRow, 1);
  terminal::print_text(board_, colour(7) + std::string(static_cast<size_t>(pad), ' ') + colour(8) +
                                   title + colour(7));
  const int rest = std::max(0, platform::Screen::kColumns - column());
  terminal::print_text(board_, std::string(static_cast<size_t>(rest), ' ') + colour(4));
}

void Chat::run(std::string_view system_name) {
  board_.pc.screen().view_print(1, board_.call.text_rows);
  terminal::clear_screen(board_, 1);
  draw_title(system_name);
  terminal::goto_xy(board_, sysop_.row, sysop_.column);
  while (!board_.call.ending()) {
    const std::string k = terminal::get_key(board_, terminal::KeyMode::kChat);
    if (board_.call.ending() || k.empty()) break;
    if (k.size() == 2 && k[0] == '\0') {
      const auto scan_code = static_cast<uint8_t>(k[1]);
      if (scan_code == platform::scan::kF1) break;
      // F10 throws the caller off from the chat as from anywhere; other extended keys do
      // nothing here (F5 has no page to silence while the hot-key menu is open).
      if (scan_code == platform::scan::kF10) (void)terminal::sysop_function_key(board_, scan_code);
      continue;
    }
    const auto code = static_cast<uint8_t>(k[0]);
    const bool from_caller = code >= 128;
    activate(from_caller);
    key(static_cast<char>(from_caller ? code - 128 : code));
    active().row = row();
    active().column = column();
  }
  terminal::print_text(board_, colour(0));
  terminal::clear_screen(board_, 1);
  if (board_.redraw_status) board_.redraw_status(board_);
  terminal::goto_xy(board_, 12, 1);
  terminal::centred_line(board_, " Please Wait! ", 8);
  terminal::goto_xy(board_, 13, 39);
}

void Chat::activate(bool caller) {
  if (caller == caller_active_) return;
  caller_active_ = caller;
  terminal::goto_xy(board_, active().row, active().column);
  terminal::print_text(board_, colour(active().colour_digit));
}

void Chat::key(char k) {
  switch (k) {
    case kBackspace:
    case kDel:
      if (column() > 1) erase_one();
      return;
    case kCtrlW:
      erase_word();
      return;
    case kCtrlX:
      terminal::goto_xy(board_, row(), 1);
      terminal::clear_to_eol(board_);
      active().text().clear();
      return;
    case kEnter:
      enter();
      return;
    default:
      if (static_cast<uint8_t>(k) >= 32) printable(k);
      return;  // other control keys do nothing
  }
}

void Chat::erase_one() {
  terminal::cursor_left(board_, 1, true);
  std::string& text = active().text();
  if (!text.empty()) text.pop_back();
}

// Back over the last word: at least one character, then on until the text left ends with a
// blank, so that pressing it again goes on with the word before.
void Chat::erase_word() {
  const std::string& text = active().text();
  do {
    if (column() <= 1) return;
    erase_one();
  } while (!text.empty() && text.back() != ' ');
}

void Chat::printable(char k) {
  if (column() <= kLastColumn) {
    active().text() += k;
    terminal::print_text(board_, std::string(1, k));
    return;
  }
  std::string& text = active().text();
  const size_t blank = text.rfind(' ');
  if (blank != std::string::npos && static_cast<int>(blank) + 1 > kWrapAfter) {
    const std::string word = text.substr(blank + 1);
    terminal::cursor_left(board_, static_cast<int>(word.size()), true);
    wrap_ = word + k;
    text.resize(blank);
  } else {
    wrap_ = std::string(1, k);
  }
  enter();
}

void Chat::enter() {
  Half& half = active();
  if (row() == half.bottom_row) {
    scroll_half();
  } else {
    terminal::new_line(board_);
  }
  half.next_line();
  if (!wrap_.empty()) {
    terminal::print_text(board_, wrap_);
    half.text() = wrap_;
    wrap_.clear();
  }
}

// A full half starts again near its top: its last five lines are written anew at the top, the
// rows below are blanked (the bottom row too, so no old text shows through later typing), and
// typing goes on below the five lines.
void Chat::scroll_half() {
  Half& half = active();
  const int top = half.bottom_row - 10;
  terminal::goto_xy(board_, top, 1);
  for (size_t i = 1; i < half.lines.size(); ++i) {
    terminal::print_text(board_, half.lines[i]);
    terminal::clear_to_eol(board_);
    terminal::new_line(board_);
  }
  for (int i = 0; i < 5; ++i) {
    terminal::clear_to_eol(board_);
    terminal::new_line(board_);
  }
  terminal::clear_to_eol(board_);
  terminal::goto_xy(board_, top + 5, 1);
}

}  // namespace

void two_way_chat(board::Board& board, std::string_view system_name) {
  Chat chat(board);
  chat.run(system_name);
}

}  // namespace tw::sysop
