#pragma once
// A board on a simulated PC for the editor's tests: the text directory with the editors' help
// files on drive C:, an ANSI caller with the full-screen editor in colour 5 at the local console
// unless a test says otherwise, the text window on rows 1-24. The editor runs as a dialogue in
// lock step with the test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "editor/editor.h"
#include "platform/line/test_line.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "support/dialogue.h"
#include "support/test_pc.h"

namespace tw::editor {

class EditorTest : public ::testing::Test {
 protected:
  static constexpr const char* kText = "C:\\TWBBS\\TEXT\\";

  EditorTest() {
    board.config.text_directory = kText;
    board.call.text_rows = 24;
    board.user.ansi = 1;
    board.user.editor_mode = 6;
    board.user.mail_sent = 1;
    board.user.clear_screens = 1;
    board.user.page_length = 0;
    pc->screen().view_print(1, 24);
    test_pc.write_file(std::string(kText) + "EDITFSED",
                       "\x03"
                       "1Full-screen help\r\n");
    test_pc.write_file(std::string(kText) + "EDITMENU",
                       "\x03"
                       "1Line editor help\r\n");
  }

  // A remote call at 2400 bps on COM1 with the carrier up; what the caller receives goes to the
  // dialogue's remote transcript.
  void go_remote(testing::Dialogue& d) {
    line.set_carrier(true);
    ASSERT_EQ(port.PortOpen(1, 1024, 128), 0);
    board.call.connect_speed = 2400;
    board.call.uart_base = port.base();
    line.set_transmit_listener(
        [&d](uint8_t byte) { d.remote().append(std::string(1, static_cast<char>(byte))); });
  }
  // The caller types (a remote call must be on).
  void caller_types(testing::Dialogue& d, std::string_view bytes) {
    line.queue(bytes);
    d.changed();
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

  // Lines 1 to n of the line store.
  [[nodiscard]] std::vector<std::string> stored(int n) const {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
      lines.push_back(board.line_buffer.line(i));
    return lines;
  }

  [[nodiscard]] std::string row(int r) const { return pc->screen().row_text(r); }
  // Row r from column `from` (1-based), `count` characters.
  [[nodiscard]] std::string cells(int r, int from, int count) const {
    return row(r).substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
  }
  [[nodiscard]] std::string trimmed_row(int r) const {
    std::string text = row(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  [[nodiscard]] int cursor_row() const { return pc->screen().cursor_row(); }
  [[nodiscard]] int cursor_column() const { return pc->screen().cursor_column(); }

  testing::TestPc test_pc;
  platform::Pc* pc = &test_pc.pc();
  platform::TestLine& line = test_pc.attach_test_line(1);
  serial::PortDriver port{*pc};
  board::Board board{*pc, port};
  std::optional<EditResult> result;

 private:
  std::string request_title_;
  std::string request_label_;
};

}  // namespace tw::editor
