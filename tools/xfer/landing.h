#pragma once
// Landing an upload: the protocol program receives into a private directory beside the target,
// where the sender's choice of name can harm nothing; afterwards exactly one regular file must
// be there, within the size limit, and it is moved to the target without replacing anything.
// Whatever else happens, the private directory and all in it are removed, so a partial file
// from a dropped line or a failed transfer never appears at the target.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tw::xfer {

class LandingDirectory {
 public:
  // Makes the private directory next to the target; check ok() before use.
  explicit LandingDirectory(const std::filesystem::path& target);
  ~LandingDirectory();
  LandingDirectory(const LandingDirectory&) = delete;
  LandingDirectory& operator=(const LandingDirectory&) = delete;

  [[nodiscard]] bool ok() const { return !directory_.empty(); }
  [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

  // Moves the one file received to the target. Empty on success, otherwise why not.
  [[nodiscard]] std::string land(uint64_t size_limit);

 private:
  std::filesystem::path target_;
  std::filesystem::path directory_;
};

// The bytes free for us on the file system holding the directory, or nullopt when unknown.
[[nodiscard]] std::optional<uint64_t> free_bytes(const std::filesystem::path& directory);

// Removes the landing directories a helper that was killed outright left next to the target.
void remove_stale_landings(const std::filesystem::path& target);

}  // namespace tw::xfer
