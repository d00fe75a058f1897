// The local status area: the current account at the top of the screen, and the blank row below
// the text window. Only the sysop sees it; nothing goes to the caller.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "board/board.h"
#include "lifecycle/call_flow.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"

namespace tw::lifecycle {

namespace {

constexpr uint8_t kHorizontal = 196;

// Text written straight into the cells of one row from a column on, cut at column 80, so that
// no field of a damaged record can wrap or scroll the screen.
void put_text(platform::Screen& screen, int row, int column, std::string_view text, uint8_t attr) {
  for (const char c : text) {
    if (column > platform::Screen::kColumns) return;
    screen.put(row, column++, static_cast<uint8_t>(c), attr);
  }
}

// A number as PRINT shows it: the signed form and a trailing blank.
std::string printed(int64_t n) {
  return store::signed_form(n) + " ";
}

std::string speed_text(std::optional<int16_t> remote_speed) {
  if (!remote_speed) return "LOCAL ";
  const int32_t speed = *remote_speed;
  if (speed >= 10000) return std::to_string(speed) + " ";
  if (speed < 1000) return "00300 ";
  return "0" + std::to_string(speed) + " ";
}

// Four rows for a caller (or the sysop looking at someone else's account).
void draw_caller_area(board::Board& board) {
  platform::Screen& screen = board.pc.screen();
  const store::UserRecord& u = board.user;
  const uint8_t green = platform::make_attribute(10, 0);
  const uint8_t bright = platform::make_attribute(15, 1);
  for (int r = 1; r <= 3; ++r)
    screen.fill(r, 1, platform::Screen::kColumns, ' ', green);

  put_text(screen, 1, 1,
           " Name: " + u.name.trimmed() + " (#" + std::to_string(board.call.account_number) + ")",
           green);
  put_text(screen, 1, 63, "Caller #:" + printed(board.counters.caller_number), green);

  put_text(screen, 2, 1, "Phone: " + u.phone.str(), green);
  if (u.calls < 2) put_text(screen, 2, 35, "{NEW USER}", green);
  put_text(screen, 2, 49, u.birthdate.trimmed(), green);
  put_text(screen, 2, 60, "# of logons:" + printed(u.calls), green);

  put_text(screen, 3, 1, "First: " + store::rtrim(u.first_name.view().substr(0, 23)), green);
  put_text(screen, 3, 33,
           board.call.page_pending() ? std::string(" Chat Call ON ")
                                     : " Speed: " + speed_text(board.call.remote_speed),
           bright);
  put_text(screen, 3, 61, "Sec. Level:" + printed(u.security_level), green);

  screen.fill(4, 1, platform::Screen::kColumns, kHorizontal, platform::make_attribute(14, 0));
}

// One row for the sysop logged on locally as account 1.
void draw_sysop_row(board::Board& board) {
  platform::Screen& screen = board.pc.screen();
  const store::UserRecord& u = board.user;
  const uint8_t bright = platform::make_attribute(15, 1);
  screen.fill(1, 1, platform::Screen::kColumns, ' ', bright);
  put_text(screen, 1, 1, store::rtrim(u.name.view().substr(0, 20)) + "  (#1)", bright);
  const std::string waiting = u.mail_waiting.trimmed();
  put_text(
      screen, 1, 32,
      "Local sysop logon           " +
          (waiting.size() > 4
               ? "Mail waiting: " + store::signed_form(static_cast<int64_t>(waiting.size() / 5))
               : std::string("No mail waiting.")),
      bright);
}

}  // namespace

void StatusLine(board::Board& board) {
  platform::Screen& screen = board.pc.screen();
  const int text_rows = std::clamp<int>(board.call.text_rows, 2, screen.rows() - 1);
  int row = std::min(screen.cursor_row(), text_rows);
  screen.view_print(1, text_rows + 1);
  screen.fill(text_rows + 1, 1, platform::Screen::kColumns, ' ', platform::make_attribute(7, 0));

  const store::UserRecord& u = board.user;
  const bool has_record = board.call.peek_record || u.mail_sent != 0;
  if (!has_record) {
    // Nobody to show: the status rows stay as they are and the row below the text window
    // stays out of the scrolling region.
    screen.view_print(1, text_rows);
  } else if (board.call.account_number != 1 || board.call.remote() || board.call.detached()) {
    draw_caller_area(board);
    screen.view_print(std::min(5, text_rows), text_rows);
    row = std::max(row, std::min(6, text_rows));
  } else {
    draw_sysop_row(board);
    screen.view_print(2, text_rows);
    row = std::max(row, 2);
  }
  screen.color(7, 0);
  if (!board.call.peek_record) screen.locate(row, 1);
}

}  // namespace tw::lifecycle
