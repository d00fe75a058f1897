// Echomail on the message store: a packet of 10,000 messages tossed into a network sub (which
// keeps its 500 newest, purging as a local post does), and 10,000 new messages in 20 network subs
// scanned out into a packet. Each iteration also reads and writes the same bytes as plain files
// (what the toss or scan read, and as many bytes as it wrote, in one file synced once), so both
// see the same machine at the same moment.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/dos/dos_files.h"
#include "process_io.h"
#include "scratch_dir.h"
#include "store/echomail/echo_text.h"
#include "store/echomail/exchange.h"
#include "store/echomail/packet.h"
#include "store/kit/record_layout.h"
#include "store/kit/slot_file.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/new_board.h"
#include "store/system/counters_file.h"

namespace tw::echomail {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// BM_ScanOut derives its sub count from these two, 10,000 / 500 = 20, and expects kMessages
// exports. Keep kMessages a multiple of kSubSize: 10,200 would still give 20 subs holding 10,000
// messages, and the check there would fail.
constexpr int kMessages = 10'000;
constexpr int kSubSize = 500;

// Twenty lines of 60 equal letters, the letter turning with k: 1 gives 'b', 26 gives 'a' again.
// fill_subs() states this length as line_count = 20, so the two change together.
std::vector<std::string> lines_of(int k) {
  return std::vector<std::string>(20, std::string(60, static_cast<char>('a' + k % 26)));
}

std::string read_whole(const fs::path& path) {
  // Opening at the end makes tellg() the file's size. A file that does not open gives -1, which
  // the max turns into an empty string.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The plain-file baseline: `paths` read whole, then `bytes` bytes written into one new file,
// synced once and closed.
double plain_files(const std::vector<fs::path>& paths, int64_t bytes, const fs::path& out) {
  const Clock::time_point t0 = Clock::now();
  size_t read = 0;
  for (const fs::path& p : paths)
    read += read_whole(p).size();
  // The fill digit comes from the number of bytes read, which puts the result of the reads to use:
  // 1,234 bytes read fill the output with '4'.
  const std::string data(static_cast<size_t>(bytes), static_cast<char>('0' + read % 10));
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // write() may take fewer bytes than offered, so each pass goes on from `done`.
  for (size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A board in a scratch directory with its network settings. The constructor only prepares paths
// and settings; reset() lays down the sub table and counters, and fill_subs() goes after it, since
// it builds on the emptied folders and the fresh counters.
class EchoBench {
 public:
  // `subs` network subs of the board 21:1/100 (TW.0 to TW.n), each exchanged with 21:1/200.
  explicit EchoBench(int subs) {
    fs::create_directories(scratch_.path() / "TWBBS" / "DATA");
    fs::create_directories(scratch_.path() / "TWBBS" / "MSGS");
    // Drive C: is the scratch directory, so the DOS paths in the sub records and the host paths
    // used by write() reach the same files.
    dos_.map_drive('C', scratch_.path());
    dos_.set_current_drive('C');
    config_ = store::new_board_config();
    files_ = store::file_name_table(config_);
    files_[store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
    settings_.address = *store::FtnAddress::parse("21:1/100");
    settings_.directory = scratch_.path() / "echomail";
    // big_packet() puts this uplink's address and password in its header; change them in both
    // places.
    settings_.uplinks = {{*store::FtnAddress::parse("21:1/200"), "127.0.0.1", 24555, "SECRET"}};
    // Subs count from 1, so the areas run from TW.1 to TW.n. TW.1 is the area big_packet()
    // addresses.
    for (int s = 1; s <= subs; ++s)
      settings_.echoes.push_back(
          {static_cast<int16_t>(s), "TW." + std::to_string(s), {settings_.uplinks[0].address}});
    subs_ = subs;
  }

  // Empty subs, no echomail seen, empty echomail folders.
  void reset() {
    for (const auto& e : fs::directory_iterator(scratch_.path() / "TWBBS" / "MSGS"))
      fs::remove(e.path());
    fs::remove_all(settings_.directory);
    for (const fs::path& dir : settings_.directories())
      fs::create_directories(dir);
    counters_ = store::new_board_counters();
    // The counters must agree with the table written below: subs_ records, numbered 1 to subs_.
    counters_.sub_count = static_cast<int16_t>(subs_);
    counters_.sub_id_counter = static_cast<int16_t>(subs_);
    store::save_counters(store());
    std::vector<store::SubRecord> table;
    for (int s = 1; s <= subs_; ++s) {
      store::SubRecord sub = store::new_sub_record(static_cast<int16_t>(s), "C:\\TWBBS\\MSGS\\");
      sub.max_messages = kSubSize;
      table.push_back(sub);
    }
    write(scratch_.path() / "TWBBS" / "DATA" / "SUBDATA.@SC", store::encode_records(table));
  }

  // Every sub full of messages posted here (serials after the subs joined the network), laid
  // down as whole files.
  void fill_subs() {
    // One serial runs through all the subs: sub 1 gets 1 to 500, sub 2 gets 501 to 1,000, and sub
    // 20 ends at 10,000.
    int32_t serial = 0;
    std::string journal;
    // Each sub's line carries serial 0, and the first message gets 1, so every message comes after
    // it.
    for (int s = 1; s <= subs_; ++s)
      journal += "S " + std::to_string(s) + " 0\n";
    write(settings_.journal(), journal);
    std::vector<store::SubRecord> table;
    for (int s = 1; s <= subs_; ++s) {
      store::SubRecord sub = store::new_sub_record(static_cast<int16_t>(s), "C:\\TWBBS\\MSGS\\");
      sub.max_messages = kSubSize;
      sub.message_count = kSubSize;
      std::vector<store::MessageHeader> headers;
      // The text file opens with one flag per slot, '0' for free, and the message blocks follow.
      // Message k sets flag k - 1, so kSubSize must not exceed kSlotCount, or flags would land in
      // the text blocks.
      std::string text(static_cast<size_t>(store::kSlotCount), '0');
      for (int k = 1; k <= kSubSize; ++k) {
        store::MessageHeader h;
        h.title = "Message " + std::to_string(k);
        h.author = "JOHN SMITH";
        h.author_number = 2;
        h.line_count = 20;
        h.position = store::slot_position(k);
        h.serial = ++serial;
        headers.push_back(h);
        text[static_cast<size_t>(k - 1)] = '1';
        std::string block = store::message_text(
            store::message_head(store::author_line("JOHN SMITH", 2), "Jan 04, 2027 09:00 AM"),
            lines_of(k));
        // Every block has the same size, so that message k starts (k - 1) blocks after the flags;
        // a shorter text is padded with blanks.
        block.resize(store::kTextBlockSize, ' ');
        text += block;
      }
      sub.highest_serial = serial;
      table.push_back(sub);
      write(scratch_.path() / "TWBBS" / "MSGS" / ("TTL." + std::to_string(s)),
            store::encode_records(headers));
      write(scratch_.path() / "TWBBS" / "MSGS" / ("SUB." + std::to_string(s)), text);
    }
    // The board's last serial must match the last one given out, so the counters saved by reset()
    // are saved again.
    counters_.message_serial = serial;
    store::save_counters(store());
    write(scratch_.path() / "TWBBS" / "DATA" / "SUBDATA.@SC", store::encode_records(table));
  }

  store::StoreView store() { return store::StoreView{dos_, config_, files_, counters_}; }
  const store::NetworkSettings& settings() const { return settings_; }
  const platform::Clock& clock() const { return clock_; }
  fs::path scratch() const { return scratch_.path(); }
  // The sub table and every file in the message folder: 41 paths for 20 filled subs, a TTL and a
  // SUB file each.
  std::vector<fs::path> message_files() const {
    std::vector<fs::path> out{scratch_.path() / "TWBBS" / "DATA" / "SUBDATA.@SC"};
    for (const auto& e : fs::directory_iterator(scratch_.path() / "TWBBS" / "MSGS"))
      out.push_back(e.path());
    return out;
  }

  // Replaces a file of that name. The stream closes on return, so setup data has left its buffer
  // before a benchmark takes its first byte count.
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  // Declared first and so destroyed last: the directory outlives the members that refer to paths
  // in it.
  bench::ScratchDir scratch_{"echomail"};
  platform::DosFileSystem dos_;
  store::BoardConfig config_;
  store::FileNameTable files_;
  store::SystemCounters counters_;
  store::NetworkSettings settings_;
  platform::VirtualClock clock_{platform::DosDate{2027, 1, 4}, platform::DosTime{9, 0, 0}};
  int subs_ = 0;
};

std::string big_packet() {
  store::PacketHeader h;
  h.from = *store::FtnAddress::parse("21:1/200");
  h.to = *store::FtnAddress::parse("21:1/100");
  // The month counts from 0 here: 0 is January, as in the messages' own date text.
  h.time = {2027, 0, 4, 3, 45, 12};
  h.password = "SECRET";
  std::vector<store::PackedMessage> messages;
  messages.reserve(kMessages);
  for (int k = 1; k <= kMessages; ++k) {
    store::EchoText e;
    e.area = "TW.1";
    // The number k makes each msgid different, so no message in the packet repeats another's.
    e.msgid = "21:1/200 " + std::to_string(k);
    e.kludges = {"CHRS: CP437 2"};
    e.body = lines_of(k);
    e.body.push_back("--- elsewhere");
    e.body.push_back(" * Origin: Far board (21:1/200)");
    e.seen_by = {{1, 200}};
    e.path = {{1, 200}};
    store::PackedMessage m;
    m.from_net = 1;
    m.from_node = 200;
    m.to_net = 1;
    m.to_node = 100;
    m.date = "04 Jan 27  03:45:12";
    m.to = "All";
    m.from = "Ann Other";
    m.subject = "Message " + std::to_string(k);
    m.text = store::compose_echo_text(e);
    messages.push_back(std::move(m));
  }
  return store::encode_packet(h, messages);
}

// The line filter toss_inbound() asks for, changing nothing, so the toss time holds no filtering
// beyond a copy.
std::vector<std::string> unfiltered(const std::vector<std::string>& lines) {
  return lines;
}

// The arguments are totals over all iterations: 2 s of board time in 5 iterations shows as 400 ms.
// The ratio is of the totals, so longer iterations weigh more.
void report(benchmark::State& state, double board_s, double plain_s, int64_t written) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["board_ms"] = board_s / n * 1e3;
  state.counters["plain_ms"] = plain_s / n * 1e3;
  state.counters["ratio"] = board_s / plain_s;
  state.counters["written_MB"] = static_cast<double>(written) / n / 1e6;
}

void BM_TossPacket(benchmark::State& state) {
  EchoBench bench(1);
  const std::string packet = big_packet();
  double toss_s = 0;
  double plain_s = 0;
  int64_t written = 0;
  for (auto _ : state) {
    // Each iteration starts from an empty board, so none tosses into what the last one stored.
    bench.reset();
    const fs::path path = bench.settings().inbound() / "00000001.pkt";
    EchoBench::write(path, packet);
    // The baseline runs after the toss and reads this copy, whatever became of the inbound file.
    const fs::path copy = bench.scratch() / "packet.copy";
    EchoBench::write(copy, packet);
    // Opened after reset() has made the folders and before the clock starts, so opening it is not
    // timed.
    store::EchoJournal journal(bench.settings().journal());
    // Both byte counts are taken outside the timed span, and only what is written between them
    // goes to the baseline as its size.
    const int64_t before = bench::bytes_written();
    const Clock::time_point t0 = Clock::now();
    const store::ExchangeReport r =
        store::toss_inbound(bench.store(), bench.settings(), journal, unfiltered, bench.clock());
    const double toss = std::chrono::duration<double>(Clock::now() - t0).count();
    const int64_t bytes = bench::bytes_written() - before;
    if (r.tossed != kMessages) state.SkipWithError("the toss did not store every message");
    const double plain = plain_files({copy}, bytes, bench.scratch() / "plain.out");
    toss_s += toss;
    plain_s += plain;
    written += bytes;
    // Under UseManualTime only this figure counts; the reset, the packet writes and the baseline
    // stay out of it.
    state.SetIterationTime(toss);
  }
  report(state, toss_s, plain_s, written);
}
BENCHMARK(BM_TossPacket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScanOut(benchmark::State& state) {
  constexpr int kSubs = kMessages / kSubSize;
  EchoBench bench(kSubs);
  double scan_s = 0;
  double plain_s = 0;
  int64_t written = 0;
  for (auto _ : state) {
    bench.reset();
    bench.fill_subs();
    // Listed after the subs are filled and before the scan, so the baseline reads the board's
    // files and nothing the scan adds.
    const std::vector<fs::path> read = bench.message_files();
    store::EchoJournal journal(bench.settings().journal());
    const int64_t before = bench::bytes_written();
    const Clock::time_point t0 = Clock::now();
    const store::ExchangeReport r =
        store::scan_out(bench.store(), bench.settings(), journal, bench.clock());
    const double scan = std::chrono::duration<double>(Clock::now() - t0).count();
    const int64_t bytes = bench::bytes_written() - before;
    // Each area has a single uplink, so every message goes out once: 20 subs of 500 make 10,000.
    if (r.exported != kMessages) state.SkipWithError("the scan did not send every message");
    const double plain = plain_files(read, bytes, bench.scratch() / "plain.out");
    scan_s += scan;
    plain_s += plain;
    written += bytes;
    state.SetIterationTime(scan);
  }
  report(state, scan_s, plain_s, written);
}
BENCHMARK(BM_ScanOut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tw::echomail
