#pragma once
// The default board content that `tarnwick init` lays down, built into the binary from the
// repository's board/ folder: the response texts' source, display screens, help files and
// protocol batch files. A file at board/X goes to DIR/TWBBS/X (board/TEXT/LOGON.ANS to
// DIR/TWBBS/TEXT/LOGON.ANS).

#include <span>
#include <string_view>

namespace tw::host {

struct BoardFile {
  std::string_view path;  // relative to board/, "/" between folders: "RESPONSE.TXT"
  std::string_view bytes;
};

[[nodiscard]] std::span<const BoardFile> board_content();

}  // namespace tw::host
