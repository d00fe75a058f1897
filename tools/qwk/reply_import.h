#pragma once
// A caller's replies posted and sent: each reply to a sub is posted as the caller under the
// sub's rules (who may see and post in it, anonymity, the upload limit, the upload filter), each
// reply in conference 0 addressed to a user goes out as a letter under the rules of letters. A
// reply the rules refuse is listed, never dropped unsaid.
//
// A journal beside the user file (QWKREPS.TXT in the data directory) remembers, per caller and
// reply file, how many of its replies have been dealt with, so a reply file uploaded again
// changes nothing, and one whose import was cut off goes on where it stopped. It is written
// whole (atomically) after each reply.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "qwk/door_board.h"
#include "qwk/qwk_format.h"

namespace tw::qwk {

struct ImportReport {
  int posted = 0;
  int letters = 0;
  int skipped = 0;                   // dealt with by an earlier upload of the same file
  std::vector<std::string> refused;  // one line per reply the rules refused
  int bombs = 0;                     // lines given up for a key redefinition
  bool already_imported = false;
};

// An anonymous reply is asked for with this name in its From field.
inline constexpr std::string_view kAnonymousFrom = "ANONYMOUS";

// Imports the replies of a reply file whose bytes are `file_bytes` (the journal's key).
[[nodiscard]] ImportReport import_replies(DoorBoard& board, const ReplyFile& replies,
                                          std::string_view file_bytes,
                                          const platform::Clock& clock);

// The journal's key for a reply file: 16 hexadecimal digits.
[[nodiscard]] std::string reply_file_key(std::string_view bytes);

}  // namespace tw::qwk
