// A packet from any bytes: the reader keeps every field within its limits, a packet written from
// what it read reads back the same, and the echomail text, date and origin of each message parse
// without reading past them. Then the bytes are tossed into a board in a temporary directory as
// if from its uplink (its address and password put into the header, so the checks let it in):
// a sound packet is gone from the inbound, each message stored, dropped as a duplicate or kept
// aside; a damaged one is kept whole in bad/ and nothing is stored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/core/clock.h"
#include "platform/dos/dos_files.h"
#include "store/echomail/echo_text.h"
#include "store/echomail/exchange.h"
#include "store/echomail/ftn_date.h"
#include "store/echomail/packet.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/new_board.h"
#include "store/system/counters_file.h"

namespace {

namespace fs = std::filesystem;
using namespace tw;
using namespace tw::store;
using tw::fuzz::check;

bool within(const std::string& s, size_t most) {
  return s.size() < most && s.find('\0') == std::string::npos;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

void check_reader(std::string_view bytes) {
  const PacketRead read = read_packet(bytes);
  if (!read.header) {
    check(read.messages.empty() && !read.fault.empty());
    return;
  }
  for (const PackedMessage& m : read.messages) {
    check(within(m.date, kDateBytes) && within(m.to, kMostNameBytes) &&
          within(m.from, kMostNameBytes) && within(m.subject, kMostSubjectBytes) &&
          within(m.text, kMostTextBytes));
    const EchoText e = parse_echo_text(m.text);
    (void)parse_echo_text(compose_echo_text(e));
    (void)origin_address(e.body);
    if (const std::optional<FtnDate> d = parse_ftn_date(m.date)) {
      check(d->month >= 1 && d->month <= 12 && d->day >= 1 && d->day <= 31);
      check(d->hour >= 0 && d->hour < 24 && d->minute >= 0 && d->minute < 60);
    }
  }
  // What was read, written again, reads back the same.
  const PacketRead again = read_packet(encode_packet(*read.header, read.messages));
  check(again.sound());
  check(again.header->from == read.header->from && again.header->to == read.header->to);
  check(again.messages.size() == read.messages.size());
  for (size_t i = 0; i < read.messages.size(); ++i) {
    const PackedMessage& a = read.messages[i];
    const PackedMessage& b = again.messages[i];
    check(a.from_net == b.from_net && a.from_node == b.from_node && a.to_net == b.to_net &&
          a.to_node == b.to_node && a.attribute == b.attribute);
    check(rtrim(a.date) == rtrim(b.date) && a.to == b.to && a.from == b.from &&
          a.subject == b.subject && a.text == b.text);
  }
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t count_files(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    n += e.is_regular_file() ? 1 : 0;
  return n;
}

void check_toss(std::string bytes) {
  // From the uplink, with its password: the header's fields the checks look at.
  if (std::optional<PacketHeader> h = decode_header(bytes)) {
    h->from = *FtnAddress::parse("21:1/200");
    h->password = "SECRET";
    bytes.replace(0, kPacketHeaderSize, encode_header(*h));
  }
  const PacketRead read = read_packet(bytes);

  const fs::path root = fs::temp_directory_path() / ("tw-fuzz-ftn-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "TWBBS" / "DATA");
  fs::create_directories(root / "TWBBS" / "MSGS");
  {
    platform::VirtualClock clock;
    platform::DosFileSystem dos;
    dos.map_drive('C', root);
    dos.set_current_drive('C');
    const store::BoardConfig config = store::new_board_config();
    store::SystemCounters counters = store::new_board_counters();
    store::FileNameTable files = store::file_name_table(config);
    files[store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
    const store::StoreView store{dos, config, files, counters};
    store::save_counters(store);
    store::SubTable table(store);
    (void)table.insert_after(0);
    store::SubRecord sub = table.read(1);
    sub.max_messages = 3;  // small, so that tossing purges
    table.write(1, sub);

    NetworkSettings settings;
    settings.address = *FtnAddress::parse("21:1/100");
    settings.directory = root / "echomail";
    settings.uplinks = {{*FtnAddress::parse("21:1/200"), "127.0.0.1", 24555, "SECRET"}};
    // TW.CHAT is tossed into sub 1; any other tag is kept aside.
    settings.echoes = {{sub.abs_number, "TW.CHAT", {*FtnAddress::parse("21:1/200")}}};
    for (const fs::path& dir : settings.directories())
      fs::create_directories(dir);
    std::ofstream(settings.inbound() / "00000001.pkt", std::ios::binary) << bytes;

    const ExchangeReport report = exchange_echomail(
        store, settings, [](const std::vector<std::string>& lines) { return lines; }, clock);
    check(count_files(settings.inbound()) == 0);
    if (read.sound()) {
      check(report.bad_packets == 0);
      check(static_cast<size_t>(report.tossed + report.duplicates + report.unknown) ==
            read.messages.size());
    } else {
      check(report.bad_packets == 1 && report.tossed == 0);
      check(count_files(settings.bad()) == 1);
      check(read_file(settings.bad() / "00000001.pkt") == bytes);
    }
    store::OpenSub opened(store, table, 1);
    check(opened.count() <= 3);
    for (const store::MessageHeader& h : opened.headers())
      check(opened.text(h).state == store::StoredText::State::kFound);
  }
  fs::remove_all(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_reader(bytes);
  check_toss(bytes);
  return 0;
}
