#pragma once
// The message upload: a message or letter sent as a file instead of typed, received into
// TEMPMSG.TXT in the batch directory, and the two filters every uploaded line passes through on
// its way into a message or a letter (the long-line splitter and the upload filter).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/messages/uploaded_text.h"

namespace tw::board {
struct Board;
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

}  // namespace tw::msgbase
