// What the full-screen editor sends the caller for one key: typing at the end of a line,
// inserting in the middle of a long one, typing prose that wraps, and moving the cursor down
// through a full document, page turns included. At 2400 bps every byte is a caller's wait, so
// the figures are bytes per key, beside the least an ANSI terminal needs for the same change of
// the caller's screen (least_bytes.h) and the ratio of the two; a whole-screen redraw is given
// for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "editor/document.h"
#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "editor/full_screen.h"
#include "least_bytes.h"
#include "platform/console/ansi_console.h"
#include "platform/line/test_line.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"
#include "serial/port_driver.h"

namespace tw::editor {
namespace {

// An ANSI caller at 2400 bps on a test line, and the editor on its screen.
class EditorRig {
 public:
  explicit EditorRig(Document doc) {
    auto line = std::make_unique<platform::TestLine>();
    line_ = line.get();
    pc_.attach_line(1, std::move(line));
    line_->set_carrier(true);
    if (port_.PortOpen(1, 4096, 128) != 0) throw std::runtime_error("no port");
    board_.call.remote_speed = 2400;
    board_.call.uart_base = port_.base();
    board_.call.text_rows = 24;
    board_.user.ansi = 1;
    board_.user.editor_mode = 6;
    pc_.screen().view_print(1, 24);
    editor_ = std::make_unique<FullScreenEditor>(
        board_, EditRequest{.title = "Benchmark", .label = kLabelMessage}, std::move(doc));
    editor_->start();
    redraw_bytes_ = sent();
  }

  // What one key sent, and the least it could have sent for the same change.
  struct Cost {
    size_t bytes = 0;
    size_t least = 0;
  };
  Cost key(EditorInput input) {
    const bench::ScreenShot before = bench::shoot(caller_);
    (void)editor_->handle(input);
    const size_t bytes = sent();
    return {bytes, least_(before, bench::shoot(caller_))};
  }
  Cost type(char c) { return key({EditorKey::kType, c}); }
  [[nodiscard]] size_t redraw_bytes() const { return redraw_bytes_; }
  [[nodiscard]] const Document& document() const { return editor_->document(); }

 private:
  static platform::Pc::Devices devices() {
    platform::Pc::Devices d;
    platform::simulate_time(d);
    return d;
  }
  size_t sent() {
    while (port_.PortTxCount() > 0)
      pc_.wait(10);
    pc_.wait(10);  // the UART's last byte
    const std::string bytes = line_->take_sent();
    caller_ansi_.write(bytes);
    return bytes.size();
  }

  platform::Pc pc_{devices()};
  platform::TestLine* line_ = nullptr;
  serial::PortDriver port_{pc_};
  board::Board board_{pc_, port_};
  std::unique_ptr<FullScreenEditor> editor_;
  size_t redraw_bytes_ = 0;
  // The caller's terminal, drawn from what it received.
  platform::Screen caller_{25};
  platform::AnsiConsole caller_ansi_{caller_};
  bench::LeastBytes least_;
};

struct Tally {
  size_t keys = 0;
  size_t bytes = 0;
  size_t least = 0;
  size_t most = 0;
  void add(EditorRig::Cost cost) {
    ++keys;
    bytes += cost.bytes;
    least += cost.least;
    most = std::max(most, cost.bytes);
  }
  void report(benchmark::State& state, size_t redraw) const {
    state.counters["bytes_per_key"] = keys ? static_cast<double>(bytes) / keys : 0;
    state.counters["least_per_key"] = keys ? static_cast<double>(least) / keys : 0;
    state.counters["ratio"] = least ? static_cast<double>(bytes) / least : 0;
    state.counters["most_bytes"] = static_cast<double>(most);
    state.counters["redraw_bytes"] = static_cast<double>(redraw);
  }
};

const EditorInput kBlankLine{EditorKey::kBlankLine, 0};

void BM_EditorTypeAtLineEnd(benchmark::State& state) {
  EditorRig rig{Document(45)};
  Tally tally;
  for (auto _ : state) {
    if (rig.document().column() > 70) {
      state.PauseTiming();
      (void)rig.key(kBlankLine);
      state.ResumeTiming();
    }
    tally.add(rig.type('x'));
  }
  tally.report(state, rig.redraw_bytes());
}
BENCHMARK(BM_EditorTypeAtLineEnd);

void BM_EditorInsertMidLine(benchmark::State& state) {
  // A 70-character line of prose with the cursor at column 10: each key inserts a character
  // there (and is taken out again, untimed and uncounted).
  EditorRig rig{
      Document(45, {"Seventy characters of prose, so that the rest of the line moves on a bit"})};
  for (int i = 0; i < 9; ++i)
    (void)rig.key({EditorKey::kRight, 0});
  Tally tally;
  for (auto _ : state) {
    tally.add(rig.type('x'));
    state.PauseTiming();
    (void)rig.key({EditorKey::kBackspace, 0});
    state.ResumeTiming();
  }
  tally.report(state, rig.redraw_bytes());
}
BENCHMARK(BM_EditorInsertMidLine);

void BM_EditorTypeProseWithWraps(benchmark::State& state) {
  // Words of 2 to 9 letters and a blank, line after line; the tally covers every key, the wraps
  // among them.
  auto rig = std::make_unique<EditorRig>(Document(45));
  const std::string prose =
      "the quick brown fox jumps over the lazy dog while seventeen sleepy cats watch ";
  Tally tally;
  size_t at = 0;
  for (auto _ : state) {
    if (rig->document().line_number() >= 40) {
      state.PauseTiming();
      rig = std::make_unique<EditorRig>(Document(45));  // a fresh screen, untimed
      state.ResumeTiming();
    }
    tally.add(rig->type(prose[at++ % prose.size()]));
  }
  tally.report(state, rig->redraw_bytes());
}
BENCHMARK(BM_EditorTypeProseWithWraps);

void BM_EditorCursorDownThroughPages(benchmark::State& state) {
  std::vector<std::string> full;
  for (int n = 1; n <= 45; ++n)
    full.push_back("Line " + std::to_string(n) + std::string(60, '.'));
  EditorRig rig{Document(45, full)};
  Tally tally;
  for (auto _ : state) {
    if (rig.document().line_number() == 45) {
      state.PauseTiming();
      for (int i = 0; i < 44; ++i)
        (void)rig.key({EditorKey::kUp, 0});
      state.ResumeTiming();
    }
    tally.add(rig.key({EditorKey::kDown, 0}));
  }
  tally.report(state, rig.redraw_bytes());
}
BENCHMARK(BM_EditorCursorDownThroughPages);

}  // namespace
}  // namespace tw::editor
