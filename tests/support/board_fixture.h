#pragma once
// A whole board on the test bench: the board `tarnwick init` lays down (the same CONFIG.@SC,
// BBSDATA.@SC, directories, default content and RESPONSE.@SC), on a TestPc whose drive C: is a
// temporary directory, with C:\TWBBS as the current directory; a scripted modem on COM1; the
// resident serial driver; and ways to run the board program once or in the host loop, on the
// test's thread or inside a Dialogue.
//
//   TestBoard board;
//   board.add_user(make_user("SYSOP", "SECRET", 99));
//   Dialogue d(board.test_pc(), board.program());
//   board.modem().attach(d);
//   d.expect("Modem - COM1");
//   board.modem().ring(d);
//   d.expect(" User connected at: 2400 Baud");

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/test_line.h"
#include "platform/pc/host_loop.h"
#include "serial/port_driver.h"
#include "store/system/board_config.h"
#include "store/system/system_counters.h"
#include "store/users/user_record.h"
#include "support/dialogue.h"
#include "support/test_pc.h"

namespace tw::testing {

// A Hayes modem played on a TestLine. In command mode it answers each command line ending in CR
// with "\r\nOK\r\n" (ATA and ATH0/ATH1 included); after ring() and the board's ATA it connects:
// "\r\nCONNECT <answer>\r\n" and the carrier comes up. While connected, everything the board
// sends goes to the caller's transcript; three bytes of code 2 return it to command mode, where
// ATH0 hangs up; DTR going low hangs up at once.
class ScriptedModem {
 public:
  explicit ScriptedModem(platform::TestLine& line);

  // What the modem says after CONNECT ("2400", "9600/ARQ", "" for a bare CONNECT).
  void set_answer(std::string answer) { answer_ = std::move(answer); }
  // Modem results on or off (off: a modem that answers nothing).
  void set_replies(bool on) { replies_ = on; }
  // Routes what the caller receives to the dialogue's remote transcript.
  void attach(Dialogue& dialogue);

  // An incoming call: "\r\nRING\r\n" now; the board's ATA connects it.
  void ring();
  void ring(Dialogue& dialogue);
  // Any text from the modem, as it would arrive.
  void say(std::string_view text, Dialogue* dialogue = nullptr);
  // The caller types while connected.
  void caller_types(std::string_view keys, Dialogue* dialogue = nullptr);
  // A call that is already on (the board comes back from a door): carrier up, data mode.
  void already_connected();
  // The caller hangs up: the carrier drops.
  void caller_hangs_up(Dialogue* dialogue = nullptr);

  [[nodiscard]] bool connected() const { return connected_; }
  // The command lines the board sent, in order ("AT", "ATE0V1S0=0", "ATA", ...).
  [[nodiscard]] const std::vector<std::string>& commands() const { return commands_; }
  // What the caller received (also without a dialogue).
  [[nodiscard]] const std::string& received() const { return received_; }
  [[nodiscard]] platform::TestLine& line() { return line_; }

 private:
  void on_byte(uint8_t byte);
  void on_control(bool dtr);
  void command(const std::string& line);
  void drop();

  platform::TestLine& line_;
  std::string answer_ = "2400";
  bool replies_ = true;
  bool ringing_ = false;
  bool connected_ = false;
  bool online_ = false;  // connected and in data mode
  int escapes_ = 0;
  std::string command_line_;
  std::vector<std::string> commands_;
  std::string received_;
  Transcript* remote_ = nullptr;
};

// A user record for an account that finished registering (mail_sent 1).
[[nodiscard]] store::UserRecord make_user(std::string_view name, std::string_view password,
                                          int16_t level);

class TestBoard {
 public:
  explicit TestBoard(TestPcOptions options = {});
  ~TestBoard();
  TestBoard(const TestBoard&) = delete;
  TestBoard& operator=(const TestBoard&) = delete;

  [[nodiscard]] TestPc& test_pc() { return pc_; }
  [[nodiscard]] platform::Pc& pc() { return pc_.pc(); }
  [[nodiscard]] ScriptedModem& modem() { return modem_; }
  [[nodiscard]] platform::TestLine& line() { return line_; }
  [[nodiscard]] serial::PortDriver& port() { return port_; }

  // CONFIG.@SC and BBSDATA.@SC as they are on disk, and a change written back before a start.
  [[nodiscard]] store::BoardConfig config();
  void edit_config(const std::function<void(store::BoardConfig&)>& change);
  [[nodiscard]] store::SystemCounters counters();
  void edit_counters(const std::function<void(store::SystemCounters&)>& change);

  // Adds an account at the end of USERS.@SC, counts it in BBSDATA.@SC and rebuilds
  // ALPHAUSR.@SC; returns its number.
  int add_user(const store::UserRecord& user);
  [[nodiscard]] store::UserRecord user(int number);

  // RESP.EXE run through the command interpreter builds RESPONSE.@SC from the board's
  // RESPONSE.TXT, as the real builder does. (The RESP.EXE on disk is a stand-in larger than
  // 20000 bytes.)
  void script_resp();

  // The board program once (program_entry), on this thread or as a Dialogue body; the way it
  // ended is kept in last_end().
  platform::ProgramEnd run_once();
  [[nodiscard]] Dialogue::Body program();
  // The host loop: the board again after every call until it exits; the exit status is kept in
  // last_end(), and runs() counts the program's starts.
  [[nodiscard]] Dialogue::Body host_loop();
  [[nodiscard]] const std::optional<platform::ProgramEnd>& last_end() const { return last_end_; }
  [[nodiscard]] int runs() const { return runs_; }

  // The bytes of every file below drive C:, by host path relative to it, for before/after
  // comparisons.
  [[nodiscard]] std::map<std::string, std::string> snapshot();

 private:
  TestPc pc_;
  platform::TestLine& line_;
  ScriptedModem modem_;
  serial::PortDriver port_;
  std::optional<platform::ProgramEnd> last_end_;
  int runs_ = 0;
};

}  // namespace tw::testing
