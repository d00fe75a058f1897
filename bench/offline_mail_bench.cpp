// The offline-mail door's packet: 20,000 new messages from 80 subs (250 each, typed messages of
// about 600 bytes in their subs' slots) gathered into MESSAGES.DAT, the index files and
// CONTROL.DAT, against reading every file those messages live in (each sub's title file and
// SUB.n) once in the same iteration; the zip of the packet is timed apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "qwk/door_board.h"
#include "qwk/door_programs.h"
#include "qwk/packet_builder.h"
#include "scratch_dir.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/new_board.h"
#include "store/users/user_file.h"

namespace tw::qwk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSubs = 80;
constexpr int kPerSub = 250;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A board of 80 subs of 250 messages each and a caller who has read none of them.
void lay_down(const fs::path& root) {
  for (const char* dir : {"DATA", "TEXT", "MAIL", "BATCH", "FILES", "MSGS"})
    fs::create_directories(root / "TWBBS" / dir);
  platform::DosFileSystem dos;
  dos.map_drive('C', root);
  const store::BoardConfig config = store::new_board_config();
  store::SystemCounters counters = store::new_board_counters();
  counters.sub_count = 0;
  counters.user_count = 2;
  dos.write_file_atomically("C:\\TWBBS\\CONFIG.@SC", store::format_board_config(config));
  dos.write_file_atomically("C:\\TWBBS\\BBSDATA.@SC", store::format_system_counters(counters));
  dos.write_file_atomically(config.data_directory + "SUBDATA.@SC", "");
  {
    store::FileNameTable files = store::file_name_table(config);
    files[store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
    store::RecordFile<store::UserRecord> users;
    store::RecordFile<store::IndexEntry> alpha;
    store::UserFiles store{dos, files, users, alpha, counters.user_count};
    for (int16_t n = 1; n <= 2; ++n) {
      store::UserRecord u;
      u.name = n == 1 ? "SYSOP" : "READER";
      u.security_level = n == 1 ? 99 : 30;
      u.sub_newscan = std::string(80, '1');
      store::write_user(store, n, u);
    }
  }
  DoorBoard b({{'C', root}}, "C:\\TWBBS\\", 1);
  store::SubTable table(b.store());
  const platform::VirtualClock clock;
  const std::string head =
      store::message_head(store::author_line("SYSOP", 1), store::DateStamp(clock));
  const std::vector<std::string> lines(8, std::string(72, 'x'));
  for (int s = 1; s <= kSubs; ++s) {
    const int record = table.insert_after(table.total());
    store::SubRecord sub = table.read(record);
    sub.max_messages = 500;
    table.write(record, sub);
    store::OpenSub open(b.store(), table, record);
    for (int m = 0; m < kPerSub; ++m) {
      (void)open.post({"Message " + std::to_string(m), store::kTypedMessage, false,
                       static_cast<int16_t>(lines.size()), store::message_text(head, lines), false},
                      store::Author{"SYSOP", 1});
    }
  }
}

void BM_PacketOfTwentyThousandMessages(benchmark::State& state) {
  const bench::ScratchDir scratch("qwk");
  lay_down(scratch.path());
  const fs::path messages = scratch.path() / "TWBBS" / "MSGS";
  const platform::VirtualClock clock;
  double packet_ms = 0;
  double read_ms = 0;
  double zip_ms = 0;
  int64_t packed = 0;
  for (auto _ : state) {
    // The baseline: every title file and SUB.n read once, whole.
    Clock::time_point start = Clock::now();
    size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(messages))
      bytes += whole_file(entry.path()).size();
    benchmark::DoNotOptimize(bytes);
    read_ms += ms_since(start);

    start = Clock::now();
    DoorBoard b({{'C', scratch.path()}}, "C:\\TWBBS\\", 2);
    const Packet packet = build_packet(b, visible_subs(b), "BENCH", clock);
    packed = packet.messages;
    packet_ms += ms_since(start);

    // The zip step: the packet's files written and zipped, as the door does.
    const fs::path work = scratch.path() / "WORK";
    fs::remove_all(work);
    fs::create_directory(work);
    start = Clock::now();
    std::vector<std::string> zip = {"zip", "-q", "-j", "-X", (work / "BENCH.QWK").string()};
    for (const PacketFile& file : packet.files) {
      std::ofstream(work / file.name, std::ios::binary) << file.bytes;
      zip.push_back((work / file.name).string());
    }
    if (run_quietly(zip) != 0) state.SkipWithError("zip failed");
    zip_ms += ms_since(start);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["messages"] = static_cast<double>(packed);
  state.counters["packet_ms"] = packet_ms / n;
  state.counters["read_files_ms"] = read_ms / n;
  state.counters["ratio"] = packet_ms / read_ms;
  state.counters["zip_ms"] = zip_ms / n;
}
BENCHMARK(BM_PacketOfTwentyThousandMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tw::qwk
