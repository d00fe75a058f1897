#pragma once
// D at the read prompt: the message on screen as a file for the caller, or appended to
// MSGSAVE.TXT at the console.

#include <string>
#include <string_view>

namespace tw::msgbase {

struct Reader;

void download_message(Reader& reader);

// The file a message is saved as: a line of dashes, the title, then each line of the block (up
// to its last CR) with every colour code taken out; lines end with CR LF.
[[nodiscard]] std::string saved_message(std::string_view title, std::string_view block);

}  // namespace tw::msgbase
