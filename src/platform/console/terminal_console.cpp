// The sysop's console on the process's terminal, drawn with ncursesw.

#include "platform/console/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/core/cp437.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace tw::platform {
namespace {

// PC colours 0-7 (black blue green cyan red magenta brown grey) as curses colours.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How the terminal shows the PC's 16 colours.
enum class ColourMode : uint8_t {
  kSixteen,  // 16 foregrounds x 8 backgrounds as colour pairs
  kEight,    // 8 x 8 pairs, bright foregrounds as bold
  kNone,     // no colour: bold for bright, reverse for a lit background
};

// The pair of a colour combination on an eight-colour terminal: grey on black is pair 0.
short eight_colour_pair(int fg, int bg) {
  return static_cast<short>(bg * 8 + (7 - fg));
}

// What a glyph the terminal's character set cannot show is drawn as.
wchar_t ascii_stand_in(char32_t glyph) {
  if (glyph < 0x80) return static_cast<wchar_t>(glyph);
  if (glyph == 0x2500 || glyph == 0x2504 || glyph == 0x2508) return L'-';
  if (glyph == 0x2550) return L'=';
  if (glyph == 0x2502 || glyph == 0x2551) return L'|';
  if (glyph >= 0x2500 && glyph < 0x2580) return L'+';
  if (glyph >= 0x2580 && glyph < 0x25A0) return L'#';
  if (glyph == 0x00A0) return L' ';
  return L'?';
}

class TerminalConsole final : public ConsoleRenderer {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void present(const Screen& screen, const HostStatus& status) override;
  [[nodiscard]] int key_fd() const override { return suspended_ || hung_up_ ? -1 : STDIN_FILENO; }
  void read_keys(KeyBuffer& keys) override;
  void suspend(const Screen& shown) override;
  void resume() override;
  void bell() override;
  void close(const Screen& last) override;

 private:
  void init_colours();
  void build_glyphs();
  // Gives the terminal back to what it showed before the console.
  void hand_over();
  // Writes the screen's text after that (see last_screen_text).
  void leave_text(const Screen& screen, int through_row);
  // Takes up a new terminal size; true when it changed.
  bool follow_size();
  void draw_cells(const Screen& screen, const ConsoleLayout& layout);
  void draw_host(const HostStatus& status, const ConsoleLayout& layout, int screen_rows);
  void place_cursor(const Screen& screen, const ConsoleLayout& layout);
  void cell_style(uint8_t attr, attr_t& attrs, short& pair) const;

  SCREEN* term_ = nullptr;
  ColourMode colours_ = ColourMode::kNone;
  std::array<wchar_t, 256> glyphs_{};
  bool suspended_ = false;
  bool closed_ = false;  // for good: suspended_ stays set
  bool hung_up_ = false;
  bool redraw_all_ = true;
  bool drawn_once_ = false;
  uint64_t drawn_version_ = 0;
  HostStatus drawn_status_;
  // What stdscr holds of the PC screen, so a present writes only the cells that changed (a key's
  // echo is one cell; putting all 2000 through curses again cost more than the rest of the key).
  std::vector<Cell> drawn_cells_;
  ConsoleLayout drawn_layout_;
  int cursor_shown_ = -1;  // the last curs_set() value
};

TerminalConsole::TerminalConsole() {
  // Wide characters need the character type of the sysop's locale. Only that category is
  // taken: the others (number formats above all) stay as the program expects them.
  std::setlocale(LC_CTYPE, "");
  term_ = newterm(nullptr, stdout, stdin);
  if (!term_) throw std::runtime_error("cannot open the terminal for the console (is TERM set?)");
  set_term(term_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  leaveok(stdscr, FALSE);
  init_colours();
  build_glyphs();
}

TerminalConsole::~TerminalConsole() {
  if (!suspended_) endwin();
  delscreen(term_);
}

void TerminalConsole::init_colours() {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
    colours_ = ColourMode::kSixteen;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        const auto fore = static_cast<short>(kPcToCurses[fg & 7] + (fg & 8));
        init_pair(static_cast<short>(1 + bg * 16 + fg), fore, kPcToCurses[bg]);
      }
    }
  } else if (COLOR_PAIRS >= 8 * 8) {
    // Eight-colour terminals often have just 64 pairs, pair 0 among them: grey on black takes
    // pair 0 (made exactly that), and the other 63 combinations the pairs after it.
    colours_ = ColourMode::kEight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 8; ++fg) {
        const short pair = eight_colour_pair(fg, bg);
        if (pair != 0) init_pair(pair, kPcToCurses[fg], kPcToCurses[bg]);
      }
    }
  }
}

void TerminalConsole::build_glyphs() {
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0);
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(b));
    bool showable = utf8 || glyph < 0x80;
    if (!showable) {
      // A character set other than UTF-8 may still hold the glyph (Latin-1 has the letters).
      char buffer[MB_LEN_MAX];
      std::mbstate_t state{};
      showable =
          std::wcrtomb(buffer, static_cast<wchar_t>(glyph), &state) != static_cast<size_t>(-1);
    }
    glyphs_[static_cast<size_t>(b)] =
        showable ? static_cast<wchar_t>(glyph) : ascii_stand_in(glyph);
  }
}

bool TerminalConsole::follow_size() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  if (size.ws_row == LINES && size.ws_col == COLS) return false;
  resize_term(size.ws_row, size.ws_col);
  return true;
}

void TerminalConsole::cell_style(uint8_t attr, attr_t& attrs, short& pair) const {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
  switch (colours_) {
    case ColourMode::kSixteen:
      pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case ColourMode::kEight:
      pair = eight_colour_pair(fg & 7, bg);
      if (fg & 8) attrs |= A_BOLD;
      break;
    case ColourMode::kNone:
      pair = 0;
      if (fg & 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
}

void TerminalConsole::draw_cells(const Screen& screen, const ConsoleLayout& layout) {
  const std::vector<Cell>& cells = screen.cells();
  const bool all = redraw_all_ || !(layout == drawn_layout_) || drawn_cells_.size() != cells.size();
  for (int r = 1; r <= layout.shown_rows; ++r) {
    for (int c = 1; c <= layout.shown_columns; ++c) {
      const size_t i = static_cast<size_t>(r - 1) * Screen::kColumns + static_cast<size_t>(c - 1);
      const Cell& cell = cells[i];
      if (!all && cell == drawn_cells_[i]) continue;
      attr_t attrs = A_NORMAL;
      short pair = 0;
      cell_style(cell.attr, attrs, pair);
      const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
      cchar_t shown;
      setcchar(&shown, text, attrs, pair, nullptr);
      mvwadd_wch(stdscr, r - 1, c - 1, &shown);
    }
  }
}

void TerminalConsole::draw_host(const HostStatus& status, const ConsoleLayout& layout,
                                int screen_rows) {
  if (layout.host == ConsoleLayout::HostPlace::kNone) return;
  const std::vector<std::string> lines = host_area_lines(status, layout, LINES, COLS, screen_rows);
  const bool bar = layout.host == ConsoleLayout::HostPlace::kBelow;
  const attr_t look = bar ? A_REVERSE : A_NORMAL;
  for (int i = 0; i < layout.host_height; ++i) {
    std::string text = i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : "";
    for (char& ch : text) {
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) {
        ch = '?';
      }
    }
    text.resize(static_cast<size_t>(layout.host_width), ' ');
    wattr_set(stdscr, look, 0, nullptr);
    mvwaddnstr(stdscr, layout.host_row + i, layout.host_column, text.c_str(), layout.host_width);
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void TerminalConsole::place_cursor(const Screen& screen, const ConsoleLayout& layout) {
  const int row = screen.cursor_row();
  const int col = screen.cursor_column();
  const bool on_terminal = row <= layout.shown_rows && col <= layout.shown_columns;
  const int wanted = screen.cursor_visible() && on_terminal ? 1 : 0;
  if (on_terminal) wmove(stdscr, row - 1, col - 1);
  if (wanted != cursor_shown_) {
    curs_set(wanted);
    cursor_shown_ = wanted;
  }
}

void TerminalConsole::present(const Screen& screen, const HostStatus& status) {
  if (suspended_) return;
  if (follow_size()) redraw_all_ = true;
  if (!redraw_all_ && drawn_once_ && screen.version() == drawn_version_ &&
      status == drawn_status_) {
    return;
  }
  if (redraw_all_) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  const ConsoleLayout layout = plan_console(LINES, COLS, screen.rows());
  const bool host_due =
      redraw_all_ || !drawn_once_ || !(layout == drawn_layout_) || !(status == drawn_status_);
  draw_cells(screen, layout);
  if (host_due) draw_host(status, layout, screen.rows());
  place_cursor(screen, layout);
  wrefresh(stdscr);
  drawn_cells_ = screen.cells();
  drawn_layout_ = layout;
  redraw_all_ = false;
  drawn_once_ = true;
  drawn_version_ = screen.version();
  drawn_status_ = status;
}

void TerminalConsole::read_keys(KeyBuffer& keys) {
  if (suspended_ || hung_up_) return;
  bool any = false;
  wint_t ch = 0;
  for (;;) {
    const int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) break;
    any = true;
    if (kind == KEY_CODE_YES) {
      const int key = static_cast<int>(ch);
      if (key == KEY_RESIZE) {
        redraw_all_ = true;
      } else if (std::string pc_key = decode_terminal_key(key); !pc_key.empty()) {
        keys.push(std::move(pc_key));
      }
    } else if (std::string pc_key = decode_terminal_char(static_cast<char32_t>(ch));
               !pc_key.empty()) {
      keys.push(std::move(pc_key));
    }
  }
  if (any) return;
  // Readable but nothing to read: if the terminal has gone, stop waiting on it, or every wait
  // would return at once.
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hung_up_ = true;
}

void TerminalConsole::hand_over() {
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void TerminalConsole::leave_text(const Screen& screen, int through_row) {
  const std::string text = last_screen_text(
      screen, colours_ != ColourMode::kNone,
      [this](uint8_t byte) {
        char buffer[MB_LEN_MAX];
        std::mbstate_t state{};
        const size_t n = std::wcrtomb(buffer, glyphs_[byte], &state);
        return n == static_cast<size_t>(-1) ? std::string("?") : std::string(buffer, n);
      },
      through_row);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalConsole::suspend(const Screen& shown) {
  if (suspended_) return;
  hand_over();
  leave_text(shown, shown.cursor_row() - 1);
}

void TerminalConsole::resume() {
  if (!suspended_ || closed_) return;
  reset_prog_mode();
  suspended_ = false;
  follow_size();
  // Repaint everything as it was, then let the next present() bring it up to date.
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  cursor_shown_ = -1;
  redraw_all_ = true;
}

void TerminalConsole::bell() {
  if (!suspended_) beep();
}

void TerminalConsole::close(const Screen& last) {
  if (closed_) return;
  if (!suspended_) hand_over();
  closed_ = true;
  // endwin() has put back what the terminal showed before; the board's last screen goes after
  // it, drawn once more line by line, and the sysop's shell prompt follows it.
  leave_text(last, 0);
}

}  // namespace

std::unique_ptr<ConsoleRenderer> make_terminal_console() {
  return std::make_unique<TerminalConsole>();
}

}  // namespace tw::platform
