// Reading text files line by line as the pager does: a 1 MB file of 60-byte lines, and a file
// that is one 10 MB line cut into pieces.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

#include "platform/dos/dos_files.h"
#include "scratch_dir.h"

namespace tw::platform {
namespace {

// Each benchmark writes its file once, before timing starts, then in every iteration opens it
// afresh through the DOS layer and reads to the end, so the open is timed too.
class BenchDrive {
 public:
  BenchDrive() { dos_.map_drive('C', scratch_.path()); }
  // The temporary stream closes as the statement ends, so the bytes are flushed before open()
  // looks for them.
  void write(const char* name, const std::string& bytes) {
    std::ofstream(scratch_.path() / name, std::ios::binary) << bytes;
  }
  DosFileSystem& dos() { return dos_; }

 private:
  // Declared before dos_, so the directory outlives the file system mapped onto it.
  bench::ScratchDir scratch_{"dos-file"};
  DosFileSystem dos_;
};

void BM_LineInputOneMegabyte(benchmark::State& state) {
  BenchDrive drive;
  std::string text;
  // Stops on a whole line: 17,477 lines of 60 bytes make 1,048,620.
  while (text.size() < 1024 * 1024)
    text += std::string(58, 'x') + "\r\n";
  drive.write("PAGE.TXT", text);
  for (auto _ : state) {
    DosFile file = drive.dos().open("PAGE.TXT", OpenMode::kInput);
    size_t lines = 0;
    // An empty line still counts as a result; only a missing one ends the loop.
    while (auto line = file.read_line())
      lines += line->empty() ? 0 : 1;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LineInputOneMegabyte);

void BM_LineInputTenMegabyteLine(benchmark::State& state) {
  BenchDrive drive;
  const std::string text(10 * 1024 * 1024, 'y');
  drive.write("LONG.TXT", text);
  for (auto _ : state) {
    DosFile file = drive.dos().open("LONG.TXT", OpenMode::kInput);
    size_t pieces = 0;
    while (auto line = file.read_line())
      ++pieces;
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LineInputTenMegabyteLine);

}  // namespace
}  // namespace tw::platform
