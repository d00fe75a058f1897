// The texts and screens a new board ships, read as the board shows them: every line must fit the
// PC's 80 columns, and padding written into a text must reach the caller.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board/store_access.h"
#include "store/kit/fixed_text.h"
#include "store/system/response_source.h"
#include "store/system/response_text.h"
#include "support/test_pc.h"

namespace tw::resp {
namespace {

namespace fs = std::filesystem;
using testing::read_host_file;

// The PC screen wraps as soon as the 80th column is written, so a line of 80 followed by its
// line end leaves an empty row: a line may take 79 columns at most.
constexpr int kWidestLine = 79;

const fs::path kBoard = fs::path(TW_SOURCE_DIR) / "board";

// What a line puts on the screen: colour codes (byte 3 and a selector) and ANSI sequences
// (ESC [ up to the final letter) take no column, every other byte one.
std::string shown_text(std::string_view line) {
  std::string shown;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x03') {
      ++i;
    } else if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() &&
             !((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z')))
        ++i;
    } else if (line[i] != '\r') {
      shown += line[i];
    }
  }
  return shown;
}

int shown_width(std::string_view line) {
  return static_cast<int>(shown_text(line).size());
}

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// Each response as the board's lookup gives it, from RESPONSE.@SC built out of the shipped source.
std::map<int, std::string> built_responses() {
  const store::ResponseSource parsed =
      store::parse_response_source(read_host_file(kBoard / "RESPONSE.TXT"));
  EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
  const std::string file = store::build_response_file(parsed.texts);
  std::map<int, std::string> shown;
  for (const auto& [n, text] : parsed.texts) {
    const size_t at = static_cast<size_t>(n - 1) * store::kResponseRecordLength;
    shown[n] = store::rtrim(file.substr(at, store::kResponseRecordLength));
  }
  return shown;
}

TEST(ShippedScreens, EveryResponseFitsTheScreenWhereItIsShown) {
  // Texts the board writes from a column of its own rather than from the first.
  std::map<int, int> first_column;
  for (int n = 33; n <= 36; ++n)
    first_column[n] = 16;  // the door list's frame
  for (int n = 5; n <= 8; ++n)
    first_column[n] = 18;  // the newscan configuration's box
  for (const auto& [n, text] : built_responses()) {
    const int from = first_column.count(n) ? first_column[n] : 1;
    EXPECT_LE(from - 1 + shown_width(text), kWidestLine) << "response " << n << ": " << text;
  }
}

TEST(ShippedScreens, NoResponseReliesOnTrailingBlanks) {
  // A record is padded with blanks and the lookup drops them, so blanks that end a text in the
  // source never reach the caller: a box padded that way comes out crooked.
  const std::vector<std::string> source = lines_of(read_host_file(kBoard / "RESPONSE.TXT"));
  for (size_t i = 0; i < source.size(); ++i) {
    std::string line = source[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    EXPECT_NE(line.back(), ' ') << "RESPONSE.TXT line " << i + 1 << ": " << line;
  }
}

// A line whose last column is the right edge of a frame.
bool ends_in_frame(std::string_view line) {
  static constexpr std::string_view kRightEdges = "|+\xB3\xB4\xB6\xB9\xBA\xBB\xBC\xBF\xD9";
  const std::string shown = shown_text(line);
  return !shown.empty() && kRightEdges.find(shown.back()) != std::string_view::npos;
}

// Lines that follow each other and end in a frame are rows of one box or table: they must end in
// the same column, or the padding of one of them went missing.
void expect_frames_line_up(const std::vector<std::pair<size_t, std::string>>& lines,
                           std::string_view what) {
  for (size_t k = 1; k < lines.size(); ++k) {
    const auto& [above_at, above] = lines[k - 1];
    const auto& [at, line] = lines[k];
    if (at != above_at + 1 || !ends_in_frame(above) || !ends_in_frame(line)) continue;
    EXPECT_EQ(shown_width(line), shown_width(above)) << what << " line " << at + 1;
  }
}

TEST(ShippedScreens, FramedResponsesLineUp) {
  std::vector<std::pair<size_t, std::string>> texts;  // source line number, text as shown
  const std::vector<std::string> source = lines_of(read_host_file(kBoard / "RESPONSE.TXT"));
  for (size_t i = 0; i < source.size(); ++i) {
    const store::ResponseSource one = store::parse_response_source(source[i]);
    if (one.texts.size() == 1) texts.emplace_back(i, one.texts.begin()->second);
  }
  ASSERT_GT(texts.size(), 200U);
  expect_frames_line_up(texts, "RESPONSE.TXT");
}

TEST(ShippedScreens, EveryScreenAndHelpFileFitsTheScreenAndLinesUp) {
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kBoard / "TEXT")) {
    ++files;
    const std::string name = entry.path().filename().string();
    const std::vector<std::string> lines = lines_of(read_host_file(entry.path()));
    std::vector<std::pair<size_t, std::string>> numbered;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(shown_width(lines[i]), kWidestLine) << name << " line " << i + 1;
      numbered.emplace_back(i, lines[i]);
    }
    expect_frames_line_up(numbered, name);
  }
  EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace tw::resp
