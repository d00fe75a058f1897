/*
 * Loads a board's SSH host key from its file, or makes and stores one when the file does not
 * exist, and returns either the ready key object or a message saying what went wrong. Both paths
 * meet at the end, where the fingerprint is computed and the public half is written if needed. The
 * key object is the sole owner of its libssh key: moving from it or releasing it leaves a null
 * pointer behind, so the key is freed only once.
 */
#include "platform/modem/ssh_host_key.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to run before any other call that may change it.
std::string errno_text(const std::string& what, const fs::path& file) {
  return what + " " + file.string() + ": " + std::strerror(errno);
}

// Writes `text` to `file` through a temporary file in the same directory, renamed into place
// once it is on the disk; `mode` is the file's from its creation on.
std::string write_atomically(const fs::path& file, std::string_view text, mode_t mode) {
  const fs::path temp = file.string() + ".new";
  ::unlink(temp.c_str());  // what a crash during an earlier write left
  // O_EXCL makes a fresh file or fails, so the text never lands in an existing file that has wider
  // permissions.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errno_text("cannot write", temp);
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only a part: if 150 of 400 bytes are taken, the next pass starts at 150
    // with 250 to go.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The fsync must come before the rename, or a crash could leave the final name on a file whose
  // contents never reached the disk.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  // Built before close and unlink, which may overwrite errno.
  std::string failure = written ? std::string() : errno_text("cannot write", temp);
  ::close(fd);
  if (failure.empty() && ::rename(temp.c_str(), file.c_str()) != 0) {
    failure = errno_text("cannot rename into", file);
  }
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return failure;
  }
  // A bare file name has an empty parent path, so "." is synced. The file is already in place, so
  // a failure here is not reported.
  const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // the rename reaches the disk with the directory
    ::close(dir);
  }
  return {};
}

// Empty when libssh fails at either step. The hash and the text are libssh's allocations and go
// back through its own free functions.
std::string fingerprint_of(ssh_key key) {
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) return {};
  char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
  ssh_clean_pubkey_hash(&hash);
  if (!text) return {};
  std::string fingerprint = text;
  ssh_string_free_char(text);
  return fingerprint;
}

std::string public_line(ssh_key key) {
  char* base64 = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK) return {};
  std::string line = std::string(ssh_key_type_to_char(ssh_key_type(key))) + " " + base64 + "\n";
  ssh_string_free_char(base64);
  return line;
}

// Appends instead of replacing an extension: "host.key" gives "host.key.pub".
fs::path public_file(const fs::path& file) {
  return file.string() + ".pub";
}

}  // namespace

SshHostKey::SshHostKey(SshHostKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)),
      fingerprint_(std::move(other.fingerprint_)),
      created_(other.created_) {}

// Without the self test, the key about to be kept would be freed first.
SshHostKey& SshHostKey::operator=(SshHostKey&& other) noexcept {
  if (this != &other) {
    if (key_) ssh_key_free(key_);
    key_ = std::exchange(other.key_, nullptr);
    fingerprint_ = std::move(other.fingerprint_);
    created_ = other.created_;
  }
  return *this;
}

SshHostKey::~SshHostKey() {
  if (key_) ssh_key_free(key_);
}

ssh_key SshHostKey::release() {
  return std::exchange(key_, nullptr);
}

std::variant<SshHostKey, std::string> SshHostKey::load_or_create(const fs::path& file) {
  // Owns the key as soon as libssh fills in key_, so every early return below frees it.
  SshHostKey host_key;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    // Any group or other bit refuses the file: 0640 & 077 is 040, while 0600 & 077 is 0.
    if ((st.st_mode & 077) != 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      return "the SSH host key " + file.string() + " may be read by others (mode " + mode +
             "); make it the board's user's alone with: chmod 600 " + file.string();
    }
    if (ssh_pki_import_privkey_file(file.c_str(), nullptr, nullptr, nullptr, &host_key.key_) !=
        SSH_OK) {
      return "cannot read the SSH host key " + file.string() +
             " (move it away and a new one is made)";
    }
    if (ssh_key_type(host_key.key_) != SSH_KEYTYPE_ED25519) {
      return "the SSH host key " + file.string() + " is not an Ed25519 key";
    }
  } else if (errno != ENOENT) {
    // Only a missing file leads to a new key; other stat failures stop here.
    return errno_text("cannot read the SSH host key", file);
  } else {
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &host_key.key_) != SSH_OK) {
      return "cannot make an SSH host key";
    }
    char* text = nullptr;
    if (ssh_pki_export_privkey_base64(host_key.key_, nullptr, nullptr, nullptr, &text) != SSH_OK) {
      return "cannot make an SSH host key";
    }
    std::string failure = write_atomically(file, text, 0600);
    ssh_string_free_char(text);
    if (!failure.empty()) return failure;
    host_key.created_ = true;
  }
  host_key.fingerprint_ = fingerprint_of(host_key.key_);
  // The public half for the sysop to publish; made again whenever it is missing.
  std::error_code ec;
  // A new key also replaces a public file left by an earlier one. A failed write does not fail the
  // load.
  if (host_key.created_ || !fs::exists(public_file(file), ec)) {
    (void)write_atomically(public_file(file), public_line(host_key.key_), 0644);
  }
  return host_key;
}

}  // namespace tw::platform
