/*
 * Plays both ends of a call for tests: a scripted modem on COM1 and a board laid down on a
 * temporary drive C:. Bytes the board sends reach the modem through the line's listeners, and its
 * answers are queued on the same line. TestBoard edits configuration, counters and accounts by
 * reading and rewriting the files on that drive, so changes belong before a run. Each run of the
 * board program leaves its result in last_end_.
 */
#include "support/board_fixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board/store_access.h"
#include "host/board_content.h"
#include "host/board_init.h"
#include "lifecycle/program.h"
#include "store/system/response_source.h"
#include "store/users/user_file.h"

namespace tw::testing {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kConfig = "C:\\TWBBS\\CONFIG.@SC";
constexpr std::string_view kCounters = "C:\\TWBBS\\BBSDATA.@SC";
constexpr std::string_view kUsers = "C:\\TWBBS\\DATA\\USERS.@SC";
constexpr std::string_view kIndex = "C:\\TWBBS\\DATA\\ALPHAUSR.@SC";
constexpr size_t kRespStandInSize = 24000;

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper() is undefined for negative values, which a plain char above 127 can be; hence the
  // cast.
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string response_source() {
  for (const host::BoardFile& file : host::board_content()) {
    if (file.path == "RESPONSE.TXT") return std::string(file.bytes);
  }
  throw std::logic_error("the board content has no RESPONSE.TXT");
}

}  // namespace

// --- ScriptedModem ---

ScriptedModem::ScriptedModem(platform::TestLine& line) : line_(line) {
  // Both listeners hold this, so the modem must stay at one address for as long as the line may
  // call them.
  line_.set_transmit_listener([this](uint8_t byte) { on_byte(byte); });
  line_.set_modem_control_listener([this](bool dtr, bool) { on_control(dtr); });
}

void ScriptedModem::attach(Dialogue& dialogue) {
  // Only the address is kept, so the dialogue must still exist whenever the board sends bytes to
  // the caller.
  remote_ = &dialogue.remote();
}

// online_ decides where a byte goes: to the caller in data mode, otherwise into the command line
// being collected.
void ScriptedModem::on_byte(uint8_t byte) {
  const char c = static_cast<char>(byte);
  if (online_) {
    received_.push_back(c);
    if (remote_) remote_->append(std::string_view(&c, 1));
    // Only three in a row count; any other byte starts again from 0. The three bytes are
    // themselves passed on to the caller. connected_ stays true, so the carrier remains up and
    // ATH0 can still end the call.
    escapes_ = byte == 2 ? escapes_ + 1 : 0;
    if (escapes_ == 3) {
      online_ = false;
      escapes_ = 0;
      command_line_.clear();
    }
    return;
  }
  // A lone CR records an empty command, which command() then ignores. LF is dropped, so after CR
  // LF the next command does not begin with it.
  if (c == '\r') {
    const std::string line = command_line_;
    command_line_.clear();
    commands_.push_back(line);
    command(line);
  } else if (c != '\n') {
    command_line_.push_back(c);
  }
}

void ScriptedModem::command(const std::string& text) {
  const std::string cmd = upper(text);
  if (!cmd.starts_with("AT")) return;
  // Without a ring, ATA falls through and gets a plain OK. With one, CONNECT is sent even when
  // set_replies(false) has turned the results off.
  if (cmd == "ATA" && ringing_) {
    ringing_ = false;
    connected_ = true;
    online_ = true;
    // The carrier comes up before the text is queued, so a program that reads CONNECT finds it
    // present. The answer "2400" gives "CONNECT 2400", an empty one just "CONNECT".
    line_.set_carrier(true);
    line_.queue("\r\nCONNECT" + (answer_.empty() ? std::string() : " " + answer_) + "\r\n");
    return;
  }
  if (cmd.starts_with("ATH0") && connected_) drop();
  if (replies_) line_.queue("\r\nOK\r\n");
}

void ScriptedModem::on_control(bool dtr) {
  // Without a call, a low DTR changes nothing.
  if (!dtr && connected_) drop();
}

// Clears online_ along with connected_, so what the board sends next is taken as commands again.
void ScriptedModem::drop() {
  connected_ = false;
  online_ = false;
  line_.set_carrier(false);
}

void ScriptedModem::ring() {
  ringing_ = true;
  line_.queue("\r\nRING\r\n");
}

void ScriptedModem::ring(Dialogue& dialogue) {
  ring();
  // The dialogue is told only after the text is on the line, so it finds the RING there.
  dialogue.changed();
}

void ScriptedModem::say(std::string_view text, Dialogue* dialogue) {
  line_.queue(text);
  if (dialogue) dialogue->changed();
}

void ScriptedModem::caller_types(std::string_view keys, Dialogue* dialogue) {
  // Keys typed without a connection are lost, though the dialogue is still told. say() makes no
  // such check, since a modem also speaks between calls.
  if (connected_) line_.queue(keys);
  if (dialogue) dialogue->changed();
}

void ScriptedModem::already_connected() {
  connected_ = true;
  online_ = true;
  line_.set_carrier(true);
}

void ScriptedModem::caller_hangs_up(Dialogue* dialogue) {
  drop();
  if (dialogue) dialogue->changed();
}

// --- users ---

store::UserRecord make_user(std::string_view name, std::string_view password, int16_t level) {
  // What is not set here keeps the defaults of a new record: blank text and zero numbers.
  store::UserRecord user;
  user.name = upper(name);
  user.password = upper(password);
  user.first_name = "Springfield, IL";
  user.phone = "555-123-4567";
  user.birthdate = "01/02/60";
  user.last_call = "Never";
  user.security_level = level;
  user.mail_sent = 1;
  user.calls = 5;
  user.ansi = 1;
  user.page_length = 23;
  return user;
}

// --- TestBoard ---

TestBoard::TestBoard(TestPcOptions options)
    : pc_(options), line_(pc_.attach_test_line(1)), modem_(line_), port_(pc_.pc()) {
  // Stand-ins for the programs init installs; the scripted launcher plays them.
  const fs::path stand_in = pc_.drive_c() / "program-stand-in";
  {
    // The inner block closes the stream, so all bytes are written before init_board() is given the
    // path.
    std::ofstream out(stand_in, std::ios::binary);
    out << std::string(kRespStandInSize, 'R');
  }
  if (const auto error =
          host::init_board(pc_.drive_c(), {stand_in, stand_in, stand_in, stand_in, stand_in}))
    throw std::runtime_error("cannot lay down the test board: " + *error);
  // Removed so that it does not turn up in snapshot().
  fs::remove(stand_in);
  platform::DosFileSystem& dos = pc_.dos();
  dos.set_current_drive('C');
  if (!dos.change_directory("\\TWBBS")) throw std::runtime_error("no C:\\TWBBS");
}

TestBoard::~TestBoard() = default;

store::BoardConfig TestBoard::config() {
  // Read from disk each time, so it also shows what a run of the board has changed.
  return store::parse_board_config(pc_.read_file(kConfig));
}

void TestBoard::edit_config(const std::function<void(store::BoardConfig&)>& change) {
  store::BoardConfig c = config();
  change(c);
  pc_.write_file(kConfig, store::format_board_config(c));
}

store::SystemCounters TestBoard::counters() {
  return store::parse_system_counters(pc_.read_file(kCounters));
}

void TestBoard::edit_counters(const std::function<void(store::SystemCounters&)>& change) {
  store::SystemCounters c = counters();
  change(c);
  pc_.write_file(kCounters, store::format_system_counters(c));
}

int TestBoard::add_user(const store::UserRecord& user) {
  std::string users = pc_.file_exists(kUsers) ? pc_.read_file(kUsers) : std::string();
  // Cuts off a partial record at the end, so the new one starts on a record boundary: 4000 bytes
  // become 3072, or two records.
  users.resize(users.size() / store::UserRecord::kSize * store::UserRecord::kSize);
  users += store::encode_record(user);
  pc_.write_file(kUsers, users);
  const int count = static_cast<int>(users.size() / store::UserRecord::kSize);
  std::vector<store::IndexEntry> entries;
  for (int n = 1; n <= count; ++n) {
    // The parameter user hides the method, hence this->. The method reads the file, so USERS.@SC
    // must already be written with the new record in it.
    const store::UserRecord record = this->user(n);
    entries.push_back({record.name, static_cast<int16_t>(n)});
  }
  // The whole index is built again and sorted by name order through sort_index(), while each entry
  // keeps the account's place in the user file as its number.
  store::sort_index(entries);
  pc_.write_file(kIndex, store::encode_records(entries));
  edit_counters([count](store::SystemCounters& c) { c.user_count = static_cast<int16_t>(count); });
  return count;
}

store::UserRecord TestBoard::user(int number) {
  const std::string users = pc_.read_file(kUsers);
  // Account 2 takes bytes 1536 to 3071. For number 0 the product wraps round, but the test for
  // number < 1 comes first and the offset is not used.
  const size_t at = static_cast<size_t>(number - 1) * store::UserRecord::kSize;
  if (number < 1 || at + store::UserRecord::kSize > users.size())
    throw std::out_of_range("no account " + std::to_string(number));
  return store::decode_record<store::UserRecord>(
      std::string_view(users).substr(at, store::UserRecord::kSize));
}

void TestBoard::script_resp() {
  platform::ScriptedLauncher* launcher = pc_.launcher();
  if (!launcher) throw std::logic_error("script_resp needs the scripted launcher");
  launcher->on("RESP.EXE", [this](const platform::ChildSpec&) {
    // The source is the built-in board content, so a RESPONSE.TXT that a test changes on drive C:
    // has no effect here.
    const store::ResponseSource source = store::parse_response_source(response_source());
    pc_.dos().write_file_atomically("C:\\TWBBS\\DATA\\RESPONSE.@SC",
                                    store::build_response_file(source.texts));
    return platform::ChildResult{0, true};
  });
}

platform::ProgramEnd TestBoard::run_once() {
  // Counted before the program starts, so a run that ends in an exception is counted too.
  ++runs_;
  last_end_ = lifecycle::program_entry(pc_.pc(), port_);
  return *last_end_;
}

Dialogue::Body TestBoard::program() {
  // The body holds this and uses the board's own PC, not the one passed in, so the board must
  // outlive the dialogue.
  return [this](platform::Pc&) { (void)run_once(); };
}

Dialogue::Body TestBoard::host_loop() {
  return [this](platform::Pc& pc) {
    platform::HostLoop loop;
    const platform::Program board_program = lifecycle::board_program(port_);
    // Inside the loop last_end_ holds the end of the latest run; when run() returns, the loop's
    // own result replaces it. board_program can be captured by reference because the loop finishes
    // before it goes out of scope.
    last_end_ = loop.run(pc, [this, &board_program](platform::Pc& p) {
      ++runs_;
      last_end_ = board_program(p);
      return *last_end_;
    });
  };
}

std::map<std::string, std::string> TestBoard::snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(pc_.drive_c())) {
    // Directories are skipped, so an empty one that appears or goes does not show in a comparison.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), pc_.drive_c()).string()] = bytes.str();
  }
  return files;
}

}  // namespace tw::testing
