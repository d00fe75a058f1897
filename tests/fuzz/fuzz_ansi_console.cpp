// The console device's ANSI driver, from any bytes (a display file, or what a door writes):
// nothing may crash, the cursor never leaves the screen, and the bytes written whole, one at a
// time, or cut in two anywhere, draw the same cells and report the same text.
//
// The first byte picks the screen's rows (bits 0-1), the colour the board set before (bits 2-7);
// the second where the input is cut; the rest is written to "CONS:".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/console/ansi_console.h"
#include "platform/console/screen.h"

namespace {

using tw::platform::AnsiConsole;
using tw::platform::Cell;
using tw::platform::Screen;

using tw::fuzz::check;

struct Drawn {
  std::string cells;  // the cells' bytes, character and attribute
  int row = 0;
  int column = 0;
  uint8_t attribute = 0;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

// Writes the input in pieces ending at each of `cuts` (ascending), then the rest.
Drawn draw(int rows, uint8_t colour, std::string_view input, const std::vector<size_t>& cuts) {
  Screen screen(rows);
  screen.color(colour & 15, colour >> 4);
  Drawn drawn;
  screen.set_text_listener([&drawn](std::string_view bytes) { drawn.text.append(bytes); });
  AnsiConsole console(screen);
  size_t at = 0;
  auto write = [&](size_t end) {
    console.write(input.substr(at, end - at));
    at = end;
    check(screen.cursor_row() >= 1 && screen.cursor_row() <= rows);
    check(screen.cursor_column() >= 1 && screen.cursor_column() <= Screen::kColumns);
  };
  for (const size_t cut : cuts)
    write(cut);
  write(input.size());
  static_assert(sizeof(Cell) == 2);
  drawn.cells.assign(reinterpret_cast<const char*>(screen.cells().data()),
                     screen.cells().size() * sizeof(Cell));
  drawn.row = screen.cursor_row();
  drawn.column = screen.cursor_column();
  drawn.attribute = screen.attribute();
  return drawn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int row_choices[] = {25, 43, 50, 25};
  const int rows = row_choices[data[0] & 3];
  const auto colour = static_cast<uint8_t>(data[0] >> 2);
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Drawn whole = draw(rows, colour, input, {});
  std::vector<size_t> every;
  for (size_t i = 1; i < input.size(); ++i)
    every.push_back(i);
  check(draw(rows, colour, input, every) == whole);
  if (!input.empty()) check(draw(rows, colour, input, {data[1] % input.size()}) == whole);
  return 0;
}
