#pragma once
// The text of a message as it is stored: in a 3780-byte block of SUB.n, lines separated by CR
// and the block padded with blanks, or in a file M<serial>, lines ended by CR LF (a reader takes
// CR, LF or CR LF). Either way the first line is the author line ("NAME  (#12)"), the second the
// date, the third empty, then (in a reply) "Regarding:  [title]" and an empty line, then the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::store {

// "NAME  (#12)".
[[nodiscard]] std::string author_line(std::string_view name, int32_t account);

// The head of a message: author line, date line and the empty line, each ended by CR; for a
// reply also "Regarding:  " + the reply title and an empty line.
[[nodiscard]] std::string message_head(std::string_view author, std::string_view date,
                                       std::string_view reply_title = {});
// The head followed by each line (trailing blanks removed), each ended by CR.
[[nodiscard]] std::string message_text(std::string_view head,
                                       const std::vector<std::string>& lines);

// A stored text taken apart. Without a line end the author and date are empty and there is no
// body: a block that holds no CR is garbage, not a message.
struct MessageParts {
  std::string author;
  std::string date;
  std::vector<std::string> body;  // from the line after the date (the empty line) on
};
// A block: lines end at each CR; what follows the last CR is padding and not shown.
[[nodiscard]] MessageParts parse_block(std::string_view block);
// A file: lines end at CR, LF or CR LF; a last line without an end is shown too.
[[nodiscard]] MessageParts parse_file(std::string_view file);

// The lines of a CR-separated text (a block's or a text built by message_text), the part after
// the last CR left out.
[[nodiscard]] std::vector<std::string> block_lines(std::string_view block);
// The lines of a file's text, ended by CR, LF or CR LF.
[[nodiscard]] std::vector<std::string> file_lines(std::string_view file);
// A CR-separated text as a file's: every CR becomes CR LF.
[[nodiscard]] std::string as_file_text(std::string_view text);

}  // namespace tw::store
