/*
 * Gives echomail tests a fresh board on disk, ways to feed it packets, and ways to read back what
 * came of them. A test describes messages as EchoMessage values; arrive packs and encodes them
 * into a file in the inbound, and toss or round then runs the store's own code over it. Results
 * are read from the subs through headers, titles and text_of, or from the outbound through
 * queued_for. The helpers share the fixture's configuration, counters, file names and drive, which
 * lay_down must have set up first; the constructor calls it, and a test may call it again to start
 * over.
 */
#pragma once
// A board in a temporary directory as the stores see it outside a call (a fresh configuration
// and counters, subs 1 and 2 with room for 50 messages), its echomail directory, and network
// settings: the board is 21:1/100; its uplinks are 21:1/200 (password SECRET) and 21:1/300
// (password OTHER); sub 1 carries TW.CHAT with both uplinks, sub 2 TW.TECH with 21:1/200 alone.
// Packets are written into the inbound as binkd leaves them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/dos/dos_files.h"
#include "store/echomail/echo_text.h"
#include "store/echomail/exchange.h"
#include "store/echomail/packet.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/new_board.h"
#include "store/system/board_config.h"
#include "store/system/counters_file.h"
#include "store/system/file_name_table.h"

namespace tw::echomail::testing {

namespace fs = std::filesystem;

inline std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory that cannot be opened gives an empty list, since the error goes into ec instead of
// being thrown. The order of directory entries is unspecified, so the paths are sorted to give
// tests a stable result.
inline std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The packets queued in the outbound for a node: each flow file's lines name them.
inline std::vector<store::PacketRead> queued_for(const store::NetworkSettings& s,
                                                 const char* node) {
  std::vector<store::PacketRead> out;
  // The node is given as the flow file's base name, net and node as four hex digits each: 21:1/300
  // is "0001012c", as 0x012c is 300. With no such file the text read is empty and so is the
  // result.
  const fs::path flow = s.outbound() / (std::string(node) + ".flo");
  std::istringstream lines(file_bytes(flow));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // Flow files may put a one-character flag before the path. It is stripped whichever it is, so
    // a line marked "~" is still read as a packet. A path must follow, because substr throws when
    // nothing else is on the line.
    const size_t start = line.find_first_not_of("^#~-!");
    out.push_back(store::read_packet(file_bytes(line.substr(start))));
  }
  return out;
}

// The defaults make a complete message from 21:1/200 for TW.CHAT, so a test sets just the fields
// it is about.
struct EchoMessage {
  std::string area = "TW.CHAT";
  std::string msgid;  // empty: none
  std::string reply;
  std::string from = "Ann Other";
  std::string to = "All";
  std::string subject = "Hello";
  std::vector<std::string> body = {"Hello from afar."};
  std::string date = "04 Jan 27  03:45:12";
  std::vector<store::NetNode> seen_by = {{1, 200}};
  std::vector<store::NetNode> path = {{1, 200}};
};

// Net and node are fixed as 1/200 to 1/100 whatever address the packet's header carries. The
// caller's body must leave out the tear and origin lines, which are added here.
inline store::PackedMessage packed(const EchoMessage& m) {
  store::EchoText e;
  e.area = m.area;
  e.msgid = m.msgid;
  e.reply = m.reply;
  e.body = m.body;
  e.body.push_back("--- test");
  e.body.push_back(" * Origin: Far board (21:1/200)");
  e.seen_by = m.seen_by;
  e.path = m.path;
  store::PackedMessage p;
  p.from_net = 1;
  p.from_node = 200;
  p.to_net = 1;
  p.to_node = 100;
  p.date = m.date;
  p.to = m.to;
  p.from = m.from;
  p.subject = m.subject;
  p.text = store::compose_echo_text(e);
  return p;
}

// Both addresses are dereferenced unchecked, so the address passed in must be one that parses.
inline store::PacketHeader header_from(const char* address, const char* password) {
  store::PacketHeader h;
  h.from = *store::FtnAddress::parse(address);
  h.to = *store::FtnAddress::parse("21:1/100");
  // The month counts from 0 in a packet header, so this is 4 January, the day in EchoMessage's
  // default date.
  h.time = {2027, 0, 4, 3, 45, 12};
  h.password = password;
  return h;
}

class EchoBoard : public ::testing::Test {
 protected:
  EchoBoard() {
    // The process id and test name keep tests run in parallel processes out of each other's
    // directories.
    root_ = fs::temp_directory_path() /
            ("tw-echo-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    lay_down();
  }
  ~EchoBoard() override { fs::remove_all(root_); }

  // The board as new: its stores, its echomail directory and settings.
  void lay_down() {
    fs::remove_all(root_);
    for (const char* dir : {"DATA", "MSGS"})
      fs::create_directories(root_ / "TWBBS" / dir);
    // The DOS path C:\TWBBS\DATA is therefore root_/TWBBS/DATA on the host.
    dos.map_drive('C', root_);
    dos.set_current_drive('C');
    config = store::new_board_config();
    counters = store::new_board_counters();
    counters.message_serial = 100;
    // The table is derived from the configuration, then its counters entry is pointed at the path
    // reread_counters opens. Both must be done before the counters are saved.
    files = store::file_name_table(config);
    files[store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
    store::save_counters(store());
    {
      store::SubTable table(store());
      // Inserting after the current total appends, so the two passes make records 1 and 2.
      for (int i = 0; i < 2; ++i)
        (void)table.insert_after(table.total());
      for (int r = 1; r <= 2; ++r) {
        store::SubRecord sub = table.read(r);
        sub.max_messages = 50;
        table.write(r, sub);
      }
    }
    settings = store::NetworkSettings{};
    settings.address = *store::FtnAddress::parse("21:1/100");
    settings.origin = "Test board";
    settings.directory = root_ / "echomail";
    settings.uplinks = {{*store::FtnAddress::parse("21:1/200"), "127.0.0.1", 24555, "SECRET"},
                        {*store::FtnAddress::parse("21:1/300"), "127.0.0.1", 24556, "OTHER"}};
    // An echo is tied to a sub by the number stored in its record, not by its position, so the
    // subs must exist before this is filled in.
    settings.echoes = {
        {sub_abs(1),
         "TW.CHAT",
         {*store::FtnAddress::parse("21:1/200"), *store::FtnAddress::parse("21:1/300")}},
        {sub_abs(2), "TW.TECH", {*store::FtnAddress::parse("21:1/200")}}};
    for (const fs::path& dir : settings.directories())
      fs::create_directories(dir);
  }

  // Made anew at each call from the members as they stand, so a store opened after reread_counters
  // starts from the counters just read.
  store::StoreView store() { return store::StoreView{dos, config, files, counters}; }
  // The counters as the next start reads them.
  void reread_counters() {
    // Needed after a toss killed in a child process: what the child changed in memory is lost to
    // the test, and only the file tells how far it got.
    platform::DosFile file = dos.open("C:\\TWBBS\\BBSDATA.@SC", platform::OpenMode::kBinary);
    counters = store::parse_system_counters(file.read_at(0, static_cast<size_t>(file.length())));
  }

  int16_t sub_abs(int record) {
    store::SubTable table(store());
    return table.read(record).abs_number;
  }
  store::SubRecord sub_record(int record) {
    store::SubTable table(store());
    return table.read(record);
  }
  std::vector<store::MessageHeader> headers(int record) {
    store::SubTable table(store());
    store::OpenSub sub(store(), table, record);
    return sub.headers();
  }
  std::vector<std::string> titles(int record) {
    std::vector<std::string> out;
    for (const store::MessageHeader& h : headers(record))
      out.push_back(h.title.trimmed());
    return out;
  }
  std::string text_of(int record, int i) {
    store::SubTable table(store());
    store::OpenSub sub(store(), table, record);
    // Messages count from 1 here, unlike the vector from headers: with four messages, text_of(1,
    // 4) is the text of headers(1)[3].
    const store::StoredText t = sub.text(sub.header(i));
    // An ASSERT cannot be used in a function that returns a value, so a missing text is reported
    // and the bytes are returned all the same.
    EXPECT_EQ(t.state, store::StoredText::State::kFound);
    return t.bytes;
  }

  // A packet as binkd leaves it in the inbound.
  fs::path arrive(const std::string& name, const store::PacketHeader& h,
                  const std::vector<EchoMessage>& messages) {
    std::vector<store::PackedMessage> packed_messages;
    for (const EchoMessage& m : messages)
      packed_messages.push_back(packed(m));
    return arrive_bytes(name, store::encode_packet(h, packed_messages));
  }
  // Takes raw bytes, so a test can also leave a packet that encode_packet would not write. The
  // temporary stream closes at the end of its statement, which puts the whole file on disk before
  // any toss.
  fs::path arrive_bytes(const std::string& name, const std::string& bytes) {
    const fs::path path = settings.inbound() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  store::ExchangeReport toss() {
    // The journal is settled before the inbound is tossed, as at a board's start, so calling this
    // again after a killed toss plays the next start.
    store::EchoJournal journal(settings.journal());
    store::settle_journal(store(), journal);
    return store::toss_inbound(store(), settings, journal, identity, clock);
  }
  store::ExchangeReport round() {
    return store::exchange_echomail(store(), settings, identity, clock);
  }

  // Passed to the toss and the exchange as their function over lines; it returns them unchanged.
  // Being static, it can be handed over without an object.
  static std::vector<std::string> identity(const std::vector<std::string>& lines) { return lines; }

  fs::path root_;
  // Here the month counts from 1: 4 January 2027 at 09:00, a few hours after the default message
  // and packet times. lay_down does not set the clock back.
  platform::VirtualClock clock{platform::DosDate{2027, 1, 4}, platform::DosTime{9, 0, 0}};
  platform::DosFileSystem dos;
  store::BoardConfig config;
  store::SystemCounters counters;
  store::FileNameTable files;
  store::NetworkSettings settings;
};

}  // namespace tw::echomail::testing
