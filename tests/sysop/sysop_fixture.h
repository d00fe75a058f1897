#pragma once
// The sysop's tools on the account bench: a logged-on caller (account 2, ANSI) on a remote call
// or at the console, an empty mail file, the response texts the tools show, the Board's hooks
// filled as the program fills them, and a terminal emulator that draws what the caller receives.

#include <string>
#include <string_view>

#include "platform/console/ansi_console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "store/system/response_source.h"
#include "sysop/sysop_services.h"
#include "terminal/colour_codes.h"
#include "users/account_fixture.h"

namespace tw::testing {

class SysopTest : public AccountTest {
 protected:
  SysopTest() {
    test_pc.write_file(kResponse, store::build_response_file({
                                      {1, "TOP"},
                                      {2, "HEADINGS"},
                                      {3, "RULE"},
                                      {4, "BOTTOM"},
                                      {118, "Sysop commands."},
                                      {132, "End of commands."},
                                      {133, "Files menu."},
                                      {145, "End of files menu."},
                                      {196, "The sysop is away."},
                                      {197, "Leave him a note."},
                                      {198, "Last warning!"},
                                      {199, "Paged too often."},
                                      {200, "Still away."},
                                      {201, "Paged again."},
                                      {202, "Paging the sysop."},
                                      {294, "Caller detached."},
                                      {296, "Press F1 for him."},
                                      {297, "Hot-key menu."},
                                      {310, "End of hot keys."},
                                      {311, "Needs ANSI graphics."},
                                      {312, "Use C for a chat.  "},
                                  }));
    reopen();
    lay_mail_file();
    put_on_line(2, add_user(2, "JOHN SMITH", "SECRET", 20));
    board.user.ansi = 1;
    board.user.expert = 1;
    board.call.logon_time = 15 * 3600 + 7 * 60;
    board.redraw_status = [this](board::Board&) { ++status_redraws; };
    sysop::install_sysop_services(board);
  }

  // A remote call whose caller's terminal is drawn by the emulator, and whose bytes also go to
  // the dialogue's remote transcript when one is given.
  void call_in(Dialogue* d = nullptr) {
    go_remote();
    line.set_transmit_listener([this, d](uint8_t byte) {
      caller_terminal.write_byte(byte);
      if (d) d->remote().append(std::string(1, static_cast<char>(byte)));
    });
  }
  [[nodiscard]] std::string caller_row(int r) const { return caller_screen.row_text(r); }
  // The sysop presses F1 and the hot-key menu waits for his choice.
  static void open_hot_keys(Dialogue& d) {
    d.type(platform::extended_key(platform::scan::kF1));
    ASSERT_TRUE(d.expect("Choose: "));
  }

  platform::Screen caller_screen{25};
  platform::AnsiConsole caller_terminal{caller_screen};
  int status_redraws = 0;
};

}  // namespace tw::testing
