#pragma once
// The message upload: a message or letter sent as a file instead of typed, received into
// TEMPMSG.TXT in the batch directory, and the two filters every uploaded line passes through on
// its way into a message or a letter (the long-line splitter and the upload filter).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::board {
struct Board;
}
namespace tw::platform {
class DosFile;
}

namespace tw::msgbase {

// Uploads longer than this many bytes do not fit a text block and are kept in a file of their
// own (messages) or refused (letters).
inline constexpr int32_t kBlockUploadLimit = 3588;

enum class UploadSize : uint8_t {
  kNone,   // nothing arrived
  kBlock,  // at most kBlockUploadLimit bytes
  kFile,   // longer
};

struct UploadResult {
  bool accepted = false;  // a file of fewer than `limit` bytes is in TEMPMSG.TXT
  UploadSize size = UploadSize::kNone;
};

// Receives a message file into TEMPMSG.TXT: the sysop (at the console, or a caller above level
// 97) may copy a file of the board's drives there directly; a remote caller gets the upload
// protocol menu. The file stays for the caller to read; the caller deletes it afterwards
// (delete_upload), also when it was not accepted.
[[nodiscard]] UploadResult message_upload(board::Board& board, int32_t limit);
void delete_upload(board::Board& board);
// The lines of an accepted upload, read with the UploadLineReader and passed through one
// UploadFilter; a line holding a key redefinition (an ANSI bomb) is replaced whole by a warning,
// and the attempt is written to the activity log. The file is deleted once read. Throws what the
// DOS file view throws when it can not be read (the file is then the caller's to delete).
[[nodiscard]] std::vector<std::string> uploaded_lines(board::Board& board);

// Reads an uploaded file line by line. A CR ends a line and LF is dropped; a line never grows
// past 301 characters (the next character begins the next line), and a line past 256
// characters ends before an escape sequence rather than inside it, with ESC "[s" so the next
// line can begin with ESC "[u" and carry on where the cursor was. The cut state belongs to one
// file, so one upload never leaks into the next.
class UploadLineReader {
 public:
  explicit UploadLineReader(platform::DosFile& file) : file_(file) {}
  // The next line, or nullopt at the end of the file.
  [[nodiscard]] std::optional<std::string> next_line();

 private:
  platform::DosFile& file_;
  bool cut_in_escape_ = false;
  int carried_ = -1;  // a character read past the end of a full line: the next line's first
};

}  // namespace tw::msgbase
