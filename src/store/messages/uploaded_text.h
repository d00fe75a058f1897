#pragma once
// An uploaded message or letter as lines: the long-line splitter (UploadLineReader) and the
// upload filter on every line it gives. The message upload of a call reads TEMPMSG.TXT this way,
// and a program outside a call (an offline-mail door) reads a reply's text the same way, so every
// uploaded text reaches the stores by one road.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {
class DosFile;
}

namespace tw::store {

// Reads an uploaded text line by line. A CR ends a line and LF is dropped; a line never grows
// past 301 characters (the next character begins the next line), and a line past 256
// characters ends before an escape sequence rather than inside it, with ESC "[s" so the next
// line can begin with ESC "[u" and carry on where the cursor was. The cut state belongs to one
// text, so one upload never leaks into the next.
class UploadLineReader {
 public:
  // A source gives the next byte (0-255), or -1 at the end.
  using ByteSource = std::function<int()>;
  explicit UploadLineReader(ByteSource source) : next_byte_(std::move(source)) {}
  explicit UploadLineReader(platform::DosFile& file);
  // The next line, or nullopt at the end of the text.
  [[nodiscard]] std::optional<std::string> next_line();

 private:
  ByteSource next_byte_;
  bool cut_in_escape_ = false;
  int carried_ = -1;  // a character read past the end of a full line: the next line's first
};

// What stands in a message for a line that held a key redefinition (an ANSI bomb).
inline constexpr std::string_view kDefusedBombLine =
    "\x1B[41;37;5;1m AN ANSI BOMB WAS DEFUSED HERE! \x1B[0m";

struct FilteredText {
  std::vector<std::string> lines;
  int bombs = 0;  // lines given up whole for a key redefinition
};

// Every line of an upload through the splitter and one upload filter; a line holding a bomb is
// replaced by kDefusedBombLine.
[[nodiscard]] FilteredText filtered_upload_lines(UploadLineReader& reader);
// The same for a text in memory.
[[nodiscard]] FilteredText filtered_upload_lines(std::string_view text);

}  // namespace tw::store
