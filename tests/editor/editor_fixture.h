#pragma once
// A board on a simulated PC for the editor's tests: the terminal bench (an ANSI caller at the
// local console unless a test says otherwise, the text window on rows 1-24) with the text
// directory and the editors' help files on drive C:, and the full-screen editor in colour 5. The
// editor runs as a dialogue in lock step with the test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "editor/editor.h"
#include "support/dialogue.h"
#include "terminal/terminal_fixture.h"

namespace tw::editor {

class EditorTest : public terminal::TerminalTest {
 protected:
  static constexpr const char* kText = "C:\\TWBBS\\TEXT\\";

  EditorTest() {
    board.config.text_directory = kText;
    board.user.editor_mode = 6;
    board.user.mail_sent = 1;
    board.user.clear_screens = 1;
    board.user.page_length = 0;
    test_pc.write_file(std::string(kText) + "EDITFSED",
                       "\x03"
                       "1Full-screen help\r\n");
    test_pc.write_file(std::string(kText) + "EDITMENU",
                       "\x03"
                       "1Line editor help\r\n");
  }

  // A remote call at 2400 bps on COM1 with the carrier up, once the dialogue is under way; what
  // the caller receives goes to the dialogue's remote transcript.
  void go_remote(testing::Dialogue& d) {
    carrier_up();
    listen(d);
  }

  // The editor entry as a dialogue; the result lands in `result`.
  [[nodiscard]] testing::Dialogue edit(EditRequest request) {
    request_title_ = std::string(request.title);
    request_label_ = std::string(request.label);
    request.title = request_title_;
    request.label = request_label_;
    return testing::Dialogue(
        test_pc, [this, request](platform::Pc&) { result = edit_document(board, request); });
  }
  // A new message of up to max lines.
  [[nodiscard]] testing::Dialogue new_message(int max = kMostLines, bool upload = false) {
    return edit(
        {.title = "Greetings", .label = kLabelMessage, .max_lines = max, .upload_allowed = upload});
  }

  // Lines 1 to n of the saved document ("" past its end, or when nothing was saved).
  [[nodiscard]] std::vector<std::string> stored(int n) const {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
      const bool held = result && static_cast<size_t>(i) < result->lines.size();
      lines.push_back(held ? result->lines[static_cast<size_t>(i)] : "");
    }
    return lines;
  }

  [[nodiscard]] std::string trimmed_row(int r) const {
    std::string text = row(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  [[nodiscard]] int cursor_row() const { return pc->screen().cursor_row(); }
  [[nodiscard]] int cursor_column() const { return pc->screen().cursor_column(); }

  std::optional<EditResult> result;

 private:
  std::string request_title_;
  std::string request_label_;
};

}  // namespace tw::editor
