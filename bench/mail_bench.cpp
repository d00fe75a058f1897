// Mail and the user list on a full board: finding users by part of a name over 32,767 accounts
// (and how many reads the walk makes for each user it shows), deleting all mail against copying
// the user file once in the same iteration, the full repair of the slot map, and a letter stored
// and read while the mail file is nearly full.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "board/store_access.h"
#include "full_board.h"
#include "mail/read_mail.h"
#include "process_io.h"
#include "store/mail/letter_block.h"
#include "store/mail/mail_file.h"
#include "users/user_list.h"

namespace tw::board {
namespace {

using bench::read_calls;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void log_on(Board& b, int account) {
  b.call.account_number = static_cast<int16_t>(account);
  b.user = read_user(b, account);
  b.user.ansi = 0;
  b.user.page_length = 0;
  b.call.user_name = store::ProperCase(b.user.name.trimmed());
}

// The user list's find: every index record is looked at, and only the accounts shown are read.
void BM_FindUsersByPartOfAName(benchmark::State& state) {
  FullBoard full(kFullBoard);
  Board& b = full.board();
  log_on(b, 1);
  const std::string text = full.names()[12345].substr(2, 3);
  int64_t matches = 0;
  for (const std::string& name : full.names())
    if (name.find(text) != std::string::npos) ++matches;
  const int64_t index_reads = (kFullBoard + 255) / 256;
  int64_t reads = 0;
  for (auto _ : state) {
    full.type_when_asked("F" + text + "\rQ");
    const int64_t before = read_calls();
    users::user_list(b);
    reads += read_calls() - before;
  }
  const auto searches = static_cast<double>(state.iterations());
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["reads_per_search"] = static_cast<double>(reads) / searches;
  state.counters["index_reads"] = static_cast<double>(index_reads);
  state.counters["reads_per_match"] =
      (static_cast<double>(reads) / searches - static_cast<double>(index_reads)) /
      static_cast<double>(matches);
}
BENCHMARK(BM_FindUsersByPartOfAName)->Unit(benchmark::kMillisecond);

// Deleting all mail: one pass over the 50 MB user file, against a copy of that file.
void BM_DeleteAllMailAgainstCopy(benchmark::State& state) {
  FullBoard full(kFullBoard);
  Board& b = full.board();
  const std::filesystem::path users = full.dir() / "DATA" / "USERS.@SC";
  const std::filesystem::path copy = full.dir() / "DATA" / "COPY.@SC";
  double copy_ms = 0;
  double delete_ms = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    std::filesystem::copy_file(users, copy, std::filesystem::copy_options::overwrite_existing);
    const Clock::time_point t1 = Clock::now();
    delete_all_mail(b);
    const Clock::time_point t2 = Clock::now();
    copy_ms += ms_between(t0, t1);
    delete_ms += ms_between(t1, t2);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["copy_ms"] = copy_ms / n;
  state.counters["delete_ms"] = delete_ms / n;
  state.counters["delete_per_copy"] = delete_ms / copy_ms;
}
BENCHMARK(BM_DeleteAllMailAgainstCopy)->Unit(benchmark::kMillisecond);

// The full repair over 32,767 mailboxes: what a send costs once when the mail file is full, and
// the start-up when the map had to be laid down afresh.
void BM_FullRepairOverAFullBoard(benchmark::State& state) {
  FullBoard full(kFullBoard);
  Board& b = full.board();
  for (auto _ : state)
    benchmark::DoNotOptimize(repair_mail_file(b, store::MailRepair::kFull));
}
BENCHMARK(BM_FullRepairOverAFullBoard)->Unit(benchmark::kMillisecond);

// A letter stored while 3,779 of the 3,780 slots hold letters (listed by 38 mailboxes), then read
// and deleted by its recipient through the mail reader.
void BM_SendAndReadWithTheMailFileNearlyFull(benchmark::State& state) {
  FullBoard full(60);
  Board& b = full.board();
  store::SlotFile slots = mail_slots(b);
  store::SlotMap map;
  store::LetterDraft kept;
  kept.title = "Filler";
  kept.lines = {"Kept."};
  const std::string filler = store::build_letter(kept).text;
  for (int32_t slot = 1; slot < store::kSlotCount; ++slot) {
    (void)slots.write_block(slot, filler);
    map.set(slot, true);
  }
  slots.write_map(map);
  for (int account = 10; account < 48; ++account) {
    store::UserRecord record = read_user(b, account);
    std::string list;
    for (int32_t slot = (account - 10) * 100 + 1; slot <= std::min((account - 9) * 100, 3779);
         ++slot)
      list += store::letter_entry(slot);
    record.mail_waiting = list;
    write_user(b, account, record);
  }
  store::LetterDraft draft;
  draft.sender_account = 2;
  draft.title = "Nearly full";
  draft.sender = store::letter_sender("Sender", 2);
  draft.lines = {"Hello.", "Bye."};
  const std::string letter = store::build_letter(draft).text;
  for (auto _ : state) {
    log_on(b, 2);
    const int32_t slot = free_mail_slot(b);
    if (slot != store::kSlotCount ||
        deliver_letter(b, 3, slot, letter) != store::Delivery::kDelivered)
      state.SkipWithError("the letter was not stored in the last free slot");
    log_on(b, 3);
    full.type_when_asked("Y\rD");
    mail::read_mail(b);
    if (!b.user.mail_waiting.blank() || b.call.ending())
      state.SkipWithError("the letter was not read");
  }
}
BENCHMARK(BM_SendAndReadWithTheMailFileNearlyFull)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::board
