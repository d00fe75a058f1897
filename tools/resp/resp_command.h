#pragma once
// The resp command: "resp NEW" reads CONFIG.@SC and RESPONSE.TXT in the current directory and
// writes RESPONSE.@SC into the board's data directory (CONFIG.@SC's sixth item), atomically.
// Nothing is written when any text is refused; every refusal is reported with its line and
// response number.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tw::resp {

// args without the program name; drives_variable is TWBBS_DRIVES (null when unset). Returns the
// exit status: 0 written, 1 refused (bad source, configuration or file), 2 bad arguments.
[[nodiscard]] int run_resp(const std::vector<std::string>& args, const char* drives_variable,
                           const std::filesystem::path& current_directory, std::ostream& out,
                           std::ostream& err);

}  // namespace tw::resp
