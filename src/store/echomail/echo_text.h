#pragma once
// The text of an echomail message: the AREA line, the kludge lines (SOH first), the body with its
// tear and origin lines, then SEEN-BY and PATH, which every node that passes the message on
// extends with itself. Lines end with CR; a LF is not a line end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/echomail/ftn_address.h"

namespace tw::store {

inline constexpr char kSoh = '\x01';

struct EchoText {
  std::string area;                  // the echo tag, upper case; empty: no AREA line (netmail)
  std::string msgid;                 // "21:1/100 0000002a", or empty
  std::string reply;                 // the MSGID this one answers, or empty
  std::vector<std::string> kludges;  // the other kludge lines, without the SOH
  std::vector<std::string> body;     // what a reader sees, tear and origin lines included
  std::vector<NetNode> seen_by;
  std::vector<NetNode> path;
};

// With `body` false the body is left empty (the kludges, SEEN-BY and PATH are read): what a
// tosser looks at before it knows it keeps the message.
[[nodiscard]] EchoText parse_echo_text(std::string_view text, bool body = true);
// Less again: the AREA, the MSGID and the SEEN-BY alone, all a tosser needs to tell where a
// message goes, whether it is known and who has seen it. Without `seen_by` the lines after the
// body are read only when the MSGID is not found before it.
[[nodiscard]] EchoText parse_echo_head(std::string_view text, bool seen_by = true);

// The lines "SEEN-BY: 1/1 2 3 2/5", sorted, each under 80 columns; and "^APATH: ..." in the
// order given.
[[nodiscard]] std::vector<std::string> seen_by_lines(std::vector<NetNode> nodes);
[[nodiscard]] std::vector<std::string> path_lines(const std::vector<NetNode>& nodes);

// The whole text: AREA, MSGID, REPLY, the other kludges, the body, SEEN-BY and PATH, each line
// ended by CR.
[[nodiscard]] std::string compose_echo_text(const EchoText& echo);
// The same, added to the end of `out`.
void append_echo_text(std::string& out, const EchoText& echo);

// The address an origin line ends with: " * Origin: text (21:1/100)".
[[nodiscard]] std::optional<FtnAddress> origin_address(const std::vector<std::string>& body);

}  // namespace tw::store
