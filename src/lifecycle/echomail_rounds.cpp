/*
 * Runs the echomail exchange once on construction, then again when the watched inbound reports an
 * arrival or a retry falls due. The waiting caller sleeps no longer than wait_limit_ms() and then
 * calls run_when_due(); each round sets or clears the retry time that both of them read.
 */
#include "lifecycle/echomail_rounds.h"

#include <fstream>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/echomail/exchange.h"
#include "store/kit/time_helpers.h"
#include "store/messages/upload_filter.h"

namespace tw::lifecycle {

namespace {

constexpr int64_t kRetryMs = 30'000;

// Null both without settings and when they are not enabled; the pointer is borrowed from the
// board's host allowances.
const store::NetworkSettings* network_of(const board::Board& board) {
  const auto& network = board.host.network;
  return network && network->enabled() ? network.get() : nullptr;
}

}  // namespace

std::vector<std::string> filter_tossed_text(const std::vector<std::string>& lines) {
  store::UploadFilter filter;
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) {
    store::UploadFilter::Line kept = filter.filter_line(line);
    // The notice takes the line's place, so the text keeps its number of lines.
    if (kept.bomb) kept.text = "\x1B[41;37;5;1m AN ANSI BOMB WAS DEFUSED HERE! \x1B[0m";
    out.push_back(std::move(kept.text));
  }
  return out;
}

void apply_network_numbers(board::Board& board) {
  if (board.host.network) store::apply_net_numbers(board::stores(board), *board.host.network);
}

// Without an enabled network watch_ stays null, which turns the other public methods into no-ops.
// The watch is registered before the first round, so a packet that lands during that round is
// still noticed.
EchomailRounds::EchomailRounds(board::Board& board) : board_(board) {
  const store::NetworkSettings* network = network_of(board);
  if (!network) return;
  std::error_code ec;
  std::filesystem::create_directories(network->inbound(), ec);
  watch_ = std::make_unique<platform::DirectoryWatch>(network->inbound());
  board.pc.events().add(watch_.get());
  run();
}

// The event list was given a raw pointer, so it must let go before watch_ is destroyed.
EchomailRounds::~EchomailRounds() {
  if (watch_) board_.pc.events().remove(watch_.get());
}

void EchomailRounds::run_when_due() {
  if (!watch_) return;
  // Taken even when a retry is due as well, so one round answers both.
  const bool arrived = watch_->take_arrival();
  const bool retry = retry_at_ms_ >= 0 && board_.pc.clock().monotonic_ms() >= retry_at_ms_;
  if (arrived || retry) run();
}

int EchomailRounds::wait_limit_ms() const {
  if (retry_at_ms_ < 0) return -1;
  // An overdue retry gives 1, never a negative number that would read as "no limit": with a retry
  // at 50000, the result is 1500 at 48500 and 1 at 50200.
  return static_cast<int>(std::max<int64_t>(1, retry_at_ms_ - board_.pc.clock().monotonic_ms()));
}

// Needs an enabled network, since the pointer is not tested here; both callers make sure of it
// first.
void EchomailRounds::run() {
  const store::NetworkSettings& network = *network_of(board_);
  store::ExchangeReport report;
  try {
    report = store::exchange_echomail(board::stores(board_), network, filter_tossed_text,
                                      board_.pc.clock());
  } catch (const std::exception& e) {
    // A thrown error becomes a log line and a retry, so it does not unwind into the wait screen.
    report.log.push_back(std::string("Echomail round failed: ") + e.what());
    report.retry = true;
  }
  // Counted from the end of the round: one that ends at 100000 is retried at 130000. A round that
  // needs no retry clears an earlier one.
  retry_at_ms_ = report.retry ? board_.pc.clock().monotonic_ms() + kRetryMs : -1;
  if (report.log.empty()) return;
  // The echomail log beside binkd's, and the sysop's notices (standard error when headless).
  std::ofstream log(network.directory / "echomail.log", std::ios::app);
  const std::string stamp = store::DateStamp(board_.pc.clock());
  for (const std::string& line : report.log) {
    log << stamp << "  " << line << "\n";
    board_.pc.notice("echomail: " + line);
  }
}

}  // namespace tw::lifecycle
