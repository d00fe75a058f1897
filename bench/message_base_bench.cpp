// The message base on a big board: the global newscan over 80 subs of 500 messages each, the
// caller's read mark in the middle of every sub, against reading the same files once; and a
// post into a full sub (500 of 500), in time and bytes written.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "msgbase/author.h"
#include "msgbase/message_base.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"
#include "process_io.h"
#include "scratch_dir.h"
#include "serial/port_driver.h"
#include "store/kit/record_layout.h"
#include "store/kit/slot_file.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/system/counters_file.h"

namespace tw::msgbase {
namespace {

namespace fs = std::filesystem;
using bench::bytes_written;
using Clock = std::chrono::steady_clock;

constexpr int kSubs = 80;
constexpr int kMessages = 500;

// A message of 20 lines of 60 characters.
std::string message_block(int sub, int k) {
  std::vector<std::string> lines(20, std::string(60, static_cast<char>('a' + (sub + k) % 26)));
  std::string text = store::message_text(
      store::message_head(store::author_line("JOHN SMITH", 2), "Aug 05, 1992 03:07 PM"), lines);
  text.resize(store::kTextBlockSize, ' ');
  return text;
}

class BigBoard {
 public:
  // `subs` subs of `messages` messages; message k of sub s has serial (k - 1) * subs + s, so
  // a read mark of (messages / 2) * subs leaves the second half of every sub new.
  BigBoard(int subs, int messages) {
    fs::create_directories(scratch_.path() / "TWBBS" / "DATA");
    fs::create_directories(scratch_.path() / "TWBBS" / "MSGS");
    pc_.dos().map_drive('C', scratch_.path());
    store::BoardConfig& config = board_.config;
    config.board_name = "Bench";
    config.data_directory = "C:\\TWBBS\\DATA\\";
    config.message_directory = "C:\\TWBBS\\MSGS\\";
    config.text_directory = "C:\\TWBBS\\TEXT\\";
    config.time_limits.fill(240);
    board_.files[store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
    board_.counters.sub_count = static_cast<int16_t>(subs);
    board_.counters.sub_id_counter = static_cast<int16_t>(subs);
    board_.counters.message_serial = subs * messages;
    board::save_counters(board_);

    std::vector<store::SubRecord> table;
    for (int s = 1; s <= subs; ++s) {
      store::SubRecord sub =
          store::new_sub_record(static_cast<int16_t>(s), config.message_directory);
      sub.max_messages = static_cast<int16_t>(messages);
      sub.message_count = static_cast<int16_t>(messages);
      sub.highest_serial = (messages - 1) * subs + s;
      sub.post_level = 99;  // no "Add to" question at the end of a sub
      table.push_back(sub);
      std::vector<store::MessageHeader> headers;
      std::string text(static_cast<size_t>(store::kSlotCount), '0');
      for (int k = 1; k <= messages; ++k) {
        store::MessageHeader h;
        h.title = "Message " + std::to_string(k);
        h.author = "JOHN SMITH";
        h.author_number = 2;
        h.line_count = 20;
        h.position = store::slot_position(k);
        h.serial = (k - 1) * subs + s;
        headers.push_back(h);
        text[static_cast<size_t>(k - 1)] = '1';
        text += message_block(s, k);
      }
      write(scratch_.path() / "TWBBS" / "MSGS" / ("TTL." + std::to_string(s)),
            store::encode_records(headers));
      write(scratch_.path() / "TWBBS" / "MSGS" / ("SUB." + std::to_string(s)), text);
    }
    write(scratch_.path() / "TWBBS" / "DATA" / "SUBDATA.@SC", store::encode_records(table));

    store::UserRecord& user = board_.user;
    user.name = "MARY JONES";
    user.security_level = 50;
    user.expert = 1;
    user.sub_newscan = std::string(80, '1');
    board_.call.account_number = 3;
    board_.call.message_mark = (messages / 2) * subs;
    answer_with("\r");
  }
  // What the caller types at every question the newscan asks.
  void answer_with(std::string keys) {
    scripted_->set_idle_handler([this, keys](int) { pc_.keyboard().type(keys); });
  }

  board::Board& board() { return board_; }
  // The message files (SUB.n and the title files, or the title files alone) and SUBDATA.@SC,
  // each read once whole.
  int64_t read_files(bool texts_too) {
    int64_t total = 0;
    std::string buffer(1 << 20, '\0');
    std::vector<fs::path> paths{scratch_.path() / "TWBBS" / "DATA" / "SUBDATA.@SC"};
    for (const auto& entry : fs::directory_iterator(scratch_.path() / "TWBBS" / "MSGS"))
      if (texts_too || entry.path().filename().string().rfind("TTL.", 0) == 0)
        paths.push_back(entry.path());
    for (const fs::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        total += in.gcount();
    }
    return total;
  }

 private:
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  platform::Pc::Devices devices() {
    platform::Pc::Devices d;
    scripted_ = &platform::simulate_time(d);
    d.headless = true;
    return d;
  }
  bench::ScratchDir scratch_{"msgbase"};
  platform::ScriptedWait* scripted_ = nullptr;  // the PC's wait
  platform::Pc pc_{devices()};
  serial::PortDriver port_{pc_};
  board::Board board_{pc_, port_};
};

// The global newscan: the subs with new messages listed, then each sub opened at its first new
// message. With `all` 0 the caller jumps to the next sub at once (J), which measures the
// newscan's own work; with `all` 1 the caller reads every new message (20,000 of them, each
// shown with its heading, its 20 lines and the read prompt). Both against reading the files of
// the 80 subs (SUBDATA.@SC, the title files and SUB.n) once, and against SUBDATA.@SC and the
// title files alone.
void BM_GlobalNewscan(benchmark::State& state) {
  const bool all = state.range(0) != 0;
  BigBoard big(kSubs, kMessages);
  big.answer_with(all ? "\r" : "J\r");
  (void)big.read_files(true);  // into the page cache
  double newscan_s = 0;
  double files_s = 0;
  double titles_s = 0;
  int64_t file_bytes = 0;
  int64_t marks = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    file_bytes = big.read_files(true);
    const Clock::time_point t1 = Clock::now();
    (void)big.read_files(false);
    const Clock::time_point t2 = Clock::now();
    big.board().user.message_mark = big.board().call.message_mark;
    global_message_newscan(big.board());
    const Clock::time_point t3 = Clock::now();
    files_s += std::chrono::duration<double>(t1 - t0).count();
    titles_s += std::chrono::duration<double>(t2 - t1).count();
    const double newscan = std::chrono::duration<double>(t3 - t2).count();
    newscan_s += newscan;
    state.SetIterationTime(newscan);
    marks = big.board().user.message_mark;
  }
  // The mark follows the last message shown: the last sub's last, or its first new one.
  const int64_t last_shown =
      all ? int64_t{kSubs} * kMessages : int64_t{kMessages / 2} * kSubs + kSubs;
  if (marks != last_shown) state.SkipWithError("the newscan did not reach the last sub");
  const auto n = static_cast<double>(state.iterations());
  state.counters["newscan_ms"] = newscan_s / n * 1e3;
  state.counters["files_ms"] = files_s / n * 1e3;
  state.counters["titles_ms"] = titles_s / n * 1e3;
  state.counters["ratio_files"] = newscan_s / files_s;
  state.counters["ratio_titles"] = newscan_s / titles_s;
  state.counters["files_MB"] = static_cast<double>(file_bytes) / 1e6;
}
BENCHMARK(BM_GlobalNewscan)
    ->ArgName("all")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_PostIntoFullSub(benchmark::State& state) {
  BigBoard big(1, kMessages);
  board::Board& board = big.board();
  board.user.name = "JOHN SMITH";
  board.call.account_number = 2;
  store::NewMessage m;
  m.title = "A new message";
  m.line_count = 20;
  m.text = message_block(1, 1);
  m.text.resize(m.text.rfind('\r') + 1);
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  int64_t written = 0;
  for (auto _ : state) {
    const int64_t before = bytes_written();
    const std::optional<store::Posted> posted = sub.post(m, author_of(board));
    written += bytes_written() - before;
    if (!posted || !posted->purged) state.SkipWithError("the post did not purge message 2");
  }
  state.counters["bytes_written_per_post"] =
      static_cast<double>(written) / static_cast<double>(state.iterations());
  state.counters["messages"] = sub.count();
}
BENCHMARK(BM_PostIntoFullSub)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::msgbase
