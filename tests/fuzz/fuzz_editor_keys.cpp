// Random key streams into the full-screen editor's document: bytes as a caller's terminal sends
// them (through the key decoder), local extended keys, and the commands a line can hold. After
// every key the document must keep its limits: no line longer than 78, no control byte stored,
// the cursor on a line within the limit, in a column at most one past the line's end and on
// the page shown.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/editor_keys.h"
#include "editor/key_actions.h"
#include "editor/slash_commands.h"
#include "editor/text_forms.h"
#include "fuzz_check.h"

namespace {

using tw::editor::Document;
using tw::editor::EditorInput;
using tw::editor::EditorKey;

constexpr uint8_t kLocalKey = 0xFE;  // the next byte is a local scan code

using tw::fuzz::check;

void check_invariants(const Document& doc) {
  for (int n = 1; n <= doc.max_lines(); ++n) {
    const std::string& line = doc.line(n);
    check(line.size() <= 78);
    for (const char c : line)
      check(tw::editor::is_text_byte(c));
  }
  for (const std::string& stored : doc.stored_lines()) {
    for (const char c : stored)
      check(tw::editor::is_text_byte(c) || c == 3);
  }
  check(doc.line_number() >= 1 && doc.line_number() <= doc.max_lines());
  check(doc.column() >= 1 && doc.column() <= 79);
  check(static_cast<size_t>(doc.column()) <= doc.line(doc.line_number()).size() + 1);
  check(doc.row() >= 5 && doc.row() <= 23);
  check(doc.page() >= 0);
}

// What a command does to the document (the screen side of the commands is the editor's).
void run_command(Document& doc, int line) {
  const auto parsed = tw::editor::parse_slash_command(doc.line(line));
  if (!parsed) return;
  if (parsed->command == tw::editor::SlashCommand::kQuote) {
    doc.set_line(line, "> quoted text of line " + std::to_string(parsed->number));
  } else if (parsed->command == tw::editor::SlashCommand::kClear) {
    doc.clear();
  } else {
    doc.set_line(line, "");
  }
}

void apply(Document& doc, const EditorInput& input) {
  if (input.key == EditorKey::kEnter) {
    const tw::editor::Enter entered = doc.enter();
    if (entered.ended_line > 0) run_command(doc, entered.ended_line);
    return;
  }
  (void)tw::editor::apply_key(doc, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int max = 1 + data[0] % 45;
  // With the second byte odd, the document starts from text: the input up to the first byte
  // 0xFF, in lines split at LF, control bytes and all.
  size_t at = 2;
  std::vector<std::string> text;
  if (data[1] & 1) {
    std::string line;
    for (; at < size && data[at] != 0xFF; ++at) {
      if (data[at] == '\n') {
        text.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(data[at]);
      }
    }
    text.push_back(line);
    ++at;
  }
  Document doc = (data[1] & 1) ? Document(max, text) : Document(max);
  check_invariants(doc);

  tw::editor::KeyDecoder decoder(data[1] & 2 ? tw::editor::DelByte::kBackspace
                                             : tw::editor::DelByte::kDeleteUnderCursor);
  for (; at < size; ++at) {
    std::optional<EditorInput> input;
    if (data[at] == kLocalKey && at + 1 < size) {
      input = tw::editor::key_for_scan_code(data[++at]);
    } else {
      input = decoder.feed(static_cast<char>(data[at]));
    }
    if (!input) continue;
    apply(doc, *input);
    check_invariants(doc);
  }
  return 0;
}
