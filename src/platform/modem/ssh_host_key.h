#pragma once
// The SSH host key of a board: an Ed25519 key in OpenSSH's private key format, made the first
// time it is needed and kept in a file only the board's user may read (mode 0600; a key file
// that others may read is refused, as ssh itself refuses one). The public key is written beside
// it (FILE.pub, the line a known_hosts file takes after the host name), and its fingerprint is
// the one `ssh` shows a caller on the first call ("SHA256:...").
//
// A new key is written to a temporary file and renamed into place, so a crash leaves either no
// key (a new one is made next time) or the whole key, never half of one.

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

struct ssh_key_struct;

namespace tw::platform {

class SshHostKey {
 public:
  // Reads the key in `file`, or makes one there when there is none. The message says why it
  // could not.
  [[nodiscard]] static std::variant<SshHostKey, std::string> load_or_create(
      const std::filesystem::path& file);

  SshHostKey(SshHostKey&&) noexcept;
  SshHostKey& operator=(SshHostKey&&) noexcept;
  ~SshHostKey();

  [[nodiscard]] const std::string& fingerprint() const { return fingerprint_; }
  // True when this run made the key.
  [[nodiscard]] bool created() const { return created_; }
  // Hands the key over (to libssh, which frees it); the object keeps only its fingerprint.
  [[nodiscard]] ssh_key_struct* release();

 private:
  SshHostKey() = default;
  ssh_key_struct* key_ = nullptr;
  std::string fingerprint_;
  bool created_ = false;
};

}  // namespace tw::platform
