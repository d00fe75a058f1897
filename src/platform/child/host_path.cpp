// Finding a program on the host's PATH, as execvp would.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/child/child_launcher.h"

namespace tw::platform {

namespace fs = std::filesystem;

std::optional<std::string> find_on_host_path(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return name;
  const char* env_path = std::getenv("PATH");
  // An unset PATH and an empty one both fall back to this list.
  const std::string path = env_path && *env_path ? env_path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With <= a trailing colon still counts: for "/bin:" the second pass starts at 5, the string's
  // length, and its empty entry becomes ".".
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = end > start ? path.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    std::error_code ec;
    // A directory also passes X_OK, hence the second test; ec keeps a failed lookup from throwing.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate, ec)) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace tw::platform
