// Open files of the DOS file view: OPEN in its modes, positioned reads and writes, records, and
// the buffered sequential reads behind LINE INPUT; KILL, NAME and whole-file rewrites.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadAhead = 64 * 1024;

// Callers pass errno as a value because later library calls may overwrite it. directory_lookup
// goes on to error_number_from_errno, which picks the board's number; the system's own text ends
// up in the message.
[[noreturn]] void raise_errno(int err, const std::string& what, bool directory_lookup = false) {
  throw RuntimeError(error_number_from_errno(err, directory_lookup),
                     what + ": " + std::strerror(err));
}

// pwrite may take fewer bytes than asked, so the loop goes on from what is done: with 1000 bytes
// and 600 taken, the second call writes 400 at offset + 600. The file position of the descriptor
// is neither used nor moved. Empty input makes no call at all.
void write_all_at(int fd, int64_t offset, std::string_view bytes, const fs::path& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      // A signal interrupted the call before it wrote anything, so the same piece is tried again.
      if (errno == EINTR) continue;
      raise_errno(errno, "cannot write " + path.string());
    }
    // Without this, a call that writes nothing and reports no error would repeat for ever; it is
    // reported as a full disk.
    if (n == 0) raise_errno(ENOSPC, "cannot write " + path.string());
    done += static_cast<size_t>(n);
  }
}

// Guards the DosFile methods: a closed file or one opened in the wrong mode raises error 54 before
// any system call.
void require(bool ok, std::string_view what) {
  if (!ok) throw RuntimeError(ErrorNumber::kBadFileMode, std::string(what));
}

// What a failed open of an existing-or-not path means: a missing file in an existing directory
// is "file not found", a missing directory is "path not found".
[[noreturn]] void raise_open_error(int err, const fs::path& host, OpenMode mode) {
  if (err == ENOENT) {
    std::error_code ec;
    const bool dir_exists = fs::is_directory(host.parent_path(), ec);
    // The modes that create a file meet ENOENT only when something on the way to it is missing, so
    // error 53 is kept for input.
    if (mode == OpenMode::kInput && dir_exists) {
      throw RuntimeError(ErrorNumber::kFileNotFound, "file not found: " + host.string());
    }
    throw RuntimeError(ErrorNumber::kPathNotFound, "path not found: " + host.string());
  }
  raise_errno(err, "cannot open " + host.string());
}

// write_file_atomically's temporary file for a target: "<target name>.tw<pid>-<serial>". It is
// no 8.3 name, so find first/next never shows it.
constexpr std::string_view kTemporaryMark = ".tw";

// The file must lie in the target's own directory, because rename replaces a file in one step only
// within one file system. temporary_owner reads the name back, so the two must change together.
fs::path temporary_path(const fs::path& target, uint64_t serial) {
  return target.parent_path() / (target.filename().string() + std::string(kTemporaryMark) +
                                 std::to_string(::getpid()) + "-" + std::to_string(serial));
}

// A process that writes no more: there is none of that id, or it has ended and only waits to be
// reaped (a writer killed along with its parent can stay a zombie for a while).
bool process_gone(pid_t pid) {
  // Signal 0 sends nothing and only checks that the process exists. A failure other than ESRCH,
  // such as EPERM, means there is a process of that id, which counts as alive.
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* stat = std::fopen(stat_path.c_str(), "re");
  // When the state can't be read the process counts as living, so its files are kept.
  if (!stat) return false;
  char text[512] = {};
  const size_t got = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  const std::string_view view(text, got);
  // The stat line reads like "123 (name) Z ...", and the name may itself hold spaces and brackets.
  // The last ")" therefore ends it, and the state letter stands two characters further on: Z for a
  // zombie, X for a dead process.
  const size_t close = view.rfind(')');
  return close != std::string_view::npos && close + 2 < view.size() &&
         (view[close + 2] == 'Z' || view[close + 2] == 'X');
}

// The process that made a temporary file of that name, or 0 when the name is not one.
pid_t temporary_owner(std::string_view name) {
  // Searching from the right allows for a target name that holds the mark itself.
  // "USERS.DAT.tw123-7" gives the rest "123-7" and so process 123; a name that begins with the
  // mark has no target and gives 0.
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const size_t dash = rest.find('-');
  const auto all_digits = [](std::string_view digits) {
    // At most 18 digits always fit a long long, so the stoll below can't throw on a strange file
    // name.
    return !digits.empty() && digits.size() <= 18 &&
           std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  if (dash == std::string_view::npos || !all_digits(rest.substr(0, dash)) ||
      !all_digits(rest.substr(dash + 1))) {
    return 0;
  }
  const long long pid = std::stoll(std::string(rest.substr(0, dash)));
  // The range check comes before the narrowing cast, which could otherwise turn a large number
  // into some other process's id.
  return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

// --- DosFile ---

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      space_(std::move(other.space_)),
      mode_(other.mode_),
      record_length_(other.record_length_),
      host_path_(std::move(other.host_path_)),
      position_(std::exchange(other.position_, 0)),
      buffer_(std::move(other.buffer_)),
      buffer_pos_(std::exchange(other.buffer_pos_, 0)) {
  // A moved-from string may still hold anything, and it must agree with the position of 0 set
  // above. The descriptor of -1 keeps the source's destructor from closing the file that now
  // belongs here.
  other.buffer_.clear();
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed first, or its descriptor would leak. The self-assignment test
    // has to come before this, since close() would throw away the very file being moved.
    close();
    fd_ = std::exchange(other.fd_, -1);
    space_ = std::move(other.space_);
    mode_ = other.mode_;
    record_length_ = other.record_length_;
    host_path_ = std::move(other.host_path_);
    position_ = std::exchange(other.position_, 0);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
    buffer_pos_ = std::exchange(other.buffer_pos_, 0);
  }
  return *this;
}

DosFile::~DosFile() {
  close();
}

// May be called again on a closed file: fd_ is -1 by then, so no descriptor that has since been
// reused is closed. Mode, path and record length stay as they were.
void DosFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_pos_ = 0;
  position_ = 0;
}

// Asks the host each time instead of keeping a count, so growth through another handle is seen by
// claim_space and eof.
int64_t DosFile::length() const {
  require(is_open(), "file not open");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) raise_errno(errno, "cannot stat " + host_path_.string());
  return st.st_size;
}

// Leaves position_ and the read-ahead buffer alone, so it can be mixed with sequential reads. The
// string starts at full size and is cut to what was really read; an offset at or past the end
// gives an empty string.
std::string DosFile::read_at(int64_t offset, size_t count) const {
  require(is_open(), "file not open");
  std::string out(count, '\0');
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd_, out.data() + got, count - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_errno(errno, "cannot read " + host_path_.string());
    }
    // A read of 0 bytes is the end of the file, not an error.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return out;
}

void DosFile::claim_space(int64_t end) {
  if (!space_) return;
  // Only growth counts, so overwriting costs nothing. With a length of 1000 and an end of 1100 the
  // growth is 100; if 50 bytes are free, error 61 is raised. A write beyond the end also pays for
  // the gap before it.
  const int64_t growth = end - length();
  if (growth <= 0) return;
  if (growth > space_->free) {
    throw RuntimeError(ErrorNumber::kDiskFull, "disk full writing " + host_path_.string());
  }
  // The DriveSpace is shared by the files opened on that drive, so this claim is seen by all who
  // hold it.
  space_->free -= growth;
}

void DosFile::write_at(int64_t offset, std::string_view bytes) {
  require(is_open() && mode_ != OpenMode::kInput, "file not open for writing");
  // Comes first, so that a full disk leaves both the file and the read-ahead as they were.
  claim_space(offset + static_cast<int64_t>(bytes.size()));
  // What was read ahead may no longer be what is on disk.
  buffer_.clear();
  // The cursor has to go back with the cleared buffer, or size minus cursor would wrap round to a
  // huge number. position_ stays, so the next sequential read refills from the same place in the
  // file.
  buffer_pos_ = 0;
  write_all_at(fd_, offset, bytes, host_path_);
}

std::string DosFile::get_record(int32_t n) const {
  if (n < 1) throw RuntimeError(ErrorNumber::kBadRecordNumber, "bad record number");
  // Records count from 1: record 3 of 128 bytes starts at offset 256. The cast to 64 bits comes
  // before the multiplication, since a high record number times the length can pass the 32-bit
  // range.
  std::string record =
      read_at(static_cast<int64_t>(n - 1) * record_length_, static_cast<size_t>(record_length_));
  // A record cut short by the end of the file is filled up with NULs, so callers get the full
  // length in every case.
  record.resize(static_cast<size_t>(record_length_), '\0');
  return record;
}

void DosFile::put_record(int32_t n, std::string_view bytes) {
  if (n < 1) throw RuntimeError(ErrorNumber::kBadRecordNumber, "bad record number");
  if (bytes.size() > static_cast<size_t>(record_length_)) {
    throw RuntimeError(ErrorNumber::kBadRecordLength, "record longer than the record length");
  }
  std::string record(bytes);
  // Padding to the full length overwrites the whole slot, so no tail of a longer old record
  // survives behind a shorter new one.
  record.resize(static_cast<size_t>(record_length_), '\0');
  write_at(static_cast<int64_t>(n - 1) * record_length_, record);
}

// Appends the next piece of the file to the unread bytes and returns false at its end. position_
// is the file offset of buffer_[buffer_pos_], and the readers must move both by the same amount to
// keep that true.
bool DosFile::fill_buffer() {
  // Dropping the bytes already read makes buffer_[0] the byte at position_, which the offset below
  // relies on: at position 100 with 20 bytes unread, the read starts at 120.
  if (buffer_pos_ > 0) {
    buffer_.erase(0, buffer_pos_);
    buffer_pos_ = 0;
  }
  const size_t had = buffer_.size();
  buffer_.resize(had + kReadAhead);
  const int64_t at = position_ + static_cast<int64_t>(had);
  ssize_t n;
  do {
    n = ::pread(fd_, buffer_.data() + had, kReadAhead, static_cast<off_t>(at));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // Kept before the buffer is cut back to its real contents, so that the error reported is the
    // one from the read.
    const int err = errno;
    buffer_.resize(had);
    raise_errno(err, "cannot read " + host_path_.string());
  }
  buffer_.resize(had + static_cast<size_t>(n));
  return n > 0;
}

namespace {
// The buffered reader's small steps, kept apart from the public interface.
struct Reader {
  // These are references to the DosFile's own members, so a refill by fill_buffer is seen here at
  // once.
  std::string& buffer;
  size_t& pos;
  int64_t& position;
  [[nodiscard]] size_t available() const { return buffer.size() - pos; }
  // Moves the buffer cursor and the file position together. n must not exceed available().
  void consume(size_t n) {
    pos += n;
    position += static_cast<int64_t>(n);
  }
};
}  // namespace

// Takes bytes from the buffer up to a line end or max_length, refilling as needed. "ABCDE" CR LF
// with a max_length of 3 gives "ABC" and then "DE"; with 5 it gives "ABCDE" and the next call
// starts on the following line.
std::optional<std::string> DosFile::read_line(size_t max_length) {
  require(is_open() && (mode_ == OpenMode::kInput || mode_ == OpenMode::kBinary),
          "file not open for input");
  if (max_length == 0) max_length = 1;  // a piece of nothing would never move on
  Reader r{buffer_, buffer_pos_, position_};
  auto peek = [&]() -> int {
    if (r.available() == 0 && !fill_buffer()) return -1;
    return static_cast<unsigned char>(buffer_[buffer_pos_]);
  };
  // Consumes the line end at the position, if there is one: CR, LF or CR LF.
  auto skip_line_end = [&]() {
    // peek refills the buffer when it is used up, so a CR LF split between two reads still counts
    // as one line end.
    const int c = peek();
    if (c == '\n') {
      r.consume(1);
    } else if (c == '\r') {
      r.consume(1);
      if (peek() == '\n') r.consume(1);
    }
  };
  // Tells the end of the file from an empty line: the first gives nullopt, a lone line end gives
  // "".
  if (peek() < 0) return std::nullopt;
  std::string line;
  for (;;) {
    if (peek() < 0) return line;  // the last line had no line end
    // Taken anew on each round, after peek, because a refill may move the buffer's memory.
    const char* begin = buffer_.data() + buffer_pos_;
    const size_t scan = std::min(r.available(), max_length - line.size());
    size_t n = 0;
    while (n < scan && begin[n] != '\r' && begin[n] != '\n')
      ++n;
    line.append(begin, n);
    r.consume(n);
    // n below scan means a line end was found. When neither test holds, the buffer simply ran out
    // in mid-line, and the next round refills it and goes on.
    if (n < scan || line.size() == max_length) {
      // A line end right after a full piece belongs to that piece.
      skip_line_end();
      return line;
    }
  }
}

int DosFile::read_byte() {
  require(is_open() && (mode_ == OpenMode::kInput || mode_ == OpenMode::kBinary),
          "file not open for input");
  if (buffer_pos_ == buffer_.size() && !fill_buffer()) return -1;
  // Through unsigned char, byte FFh comes back as 255 and can't be mistaken for the -1 of the end.
  const int c = static_cast<unsigned char>(buffer_[buffer_pos_]);
  ++buffer_pos_;
  ++position_;
  return c;
}

bool DosFile::eof() {
  require(is_open(), "file not open");
  // Files open for output or append can't be read ahead, so the position is compared with the
  // length.
  if (mode_ != OpenMode::kInput && mode_ != OpenMode::kBinary) return position_ >= length();
  // May read ahead to find out, but consumes nothing: the next read still gets the same byte.
  return buffer_pos_ == buffer_.size() && !fill_buffer();
}

void DosFile::write(std::string_view bytes) {
  require(is_open() && mode_ != OpenMode::kInput && mode_ != OpenMode::kRandom,
          "file not open for output");
  claim_space(position_ + static_cast<int64_t>(bytes.size()));
  buffer_.clear();
  buffer_pos_ = 0;
  write_all_at(fd_, position_, bytes, host_path_);
  // Moved only after everything is written, so a write that throws leaves the position where it
  // was.
  position_ += static_cast<int64_t>(bytes.size());
}

// --- DosFileSystem: files ---

DosFile DosFileSystem::open(std::string_view dos_path, OpenMode mode, int record_length) {
  if (mode == OpenMode::kRandom && (record_length < 1 || record_length > 32767)) {
    throw RuntimeError(ErrorNumber::kBadRecordLength, "bad record length");
  }
  const fs::path host = resolve(dos_path);
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kInput:
      flags |= O_RDONLY;
      break;
    case OpenMode::kOutput:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kAppend:
      // O_APPEND is left out because on Linux pwrite would then ignore its offset. The end is
      // found once, at open, and kept in position_.
      flags |= O_WRONLY | O_CREAT;
      break;
    case OpenMode::kRandom:
    case OpenMode::kBinary:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  // What OUTPUT empties gives its space back to a drive of fixed size.
  const std::shared_ptr<DriveSpace> space = space_of(host);
  struct stat st {};
  // Measured before the open, since O_TRUNC destroys the old length. Only a regular file has space
  // to give back.
  const int64_t emptied =
      space && mode == OpenMode::kOutput && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)
          ? st.st_size
          : 0;
  const int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) raise_open_error(errno, host, mode);
  // Credited only once the open has worked; a failed one emptied nothing.
  if (space) space->free += emptied;
  DosFile file;
  file.fd_ = fd;  // owned from here on
  if (::fstat(fd, &st) != 0) raise_errno(errno, "cannot stat " + host.string());
  // A directory can be opened read-only without an error, so it is caught here; the DosFile closes
  // the descriptor when this throws.
  if (S_ISDIR(st.st_mode)) {
    throw RuntimeError(ErrorNumber::kPathFileAccessError, "a directory: " + host.string());
  }
  file.mode_ = mode;
  file.record_length_ = mode == OpenMode::kRandom ? record_length : 128;
  file.host_path_ = host;
  file.space_ = space;
  file.position_ = mode == OpenMode::kAppend ? st.st_size : 0;
  return file;
}

void DosFileSystem::limit_free_space(char letter, std::optional<int64_t> bytes) {
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (!bytes) {
    spaces_.erase(drive);
    return;
  }
  // Makes a new DriveSpace. Files already open hold a shared pointer to the earlier one, which
  // lives until the last of them lets go.
  spaces_[drive] = std::make_shared<DriveSpace>(DriveSpace{*bytes});
}

std::shared_ptr<DriveSpace> DosFileSystem::space_of(const fs::path& host) const {
  if (spaces_.empty()) return nullptr;
  const std::string text = host.string();
  for (const auto& [letter, space] : spaces_) {
    const auto root = drives_.find(letter);
    if (root == drives_.end()) continue;
    const std::string prefix = root->second.string();
    // The character after the root must be a slash, so that a root of /srv/c doesn't claim
    // /srv/cold/x. A root that ends in a slash itself needs no such test.
    if (text == prefix || (text.starts_with(prefix) && text.size() > prefix.size() &&
                           (prefix.ends_with('/') || text[prefix.size()] == '/'))) {
      return space;
    }
  }
  return nullptr;
}

void DosFileSystem::kill(std::string_view dos_pattern) {
  (void)normalise(dos_pattern, true);  // a bad name or drive is an error, not "no match"
  const std::vector<fs::path> files = match_files(dos_pattern);
  if (files.empty()) {
    throw RuntimeError(ErrorNumber::kFileNotFound, "file not found: " + std::string(dos_pattern));
  }
  // Files go one by one: an error part way leaves the earlier ones deleted, with their space
  // already given back.
  for (const fs::path& file : files) {
    std::error_code ec;
    // Read before the unlink, after which there is nothing left to measure. When it fails, no
    // space is credited.
    const auto size = fs::file_size(file, ec);
    if (::unlink(file.c_str()) != 0) raise_errno(errno, "cannot delete " + file.string());
    if (const auto space = space_of(file); space && !ec) space->free += static_cast<int64_t>(size);
  }
}

void DosFileSystem::rename(std::string_view from, std::string_view to) {
  const DosPath from_path = normalise(from, false);
  const DosPath to_path = normalise(to, false);
  if (from_path.drive != to_path.drive) {
    throw RuntimeError(ErrorNumber::kRenameAcrossDisks, "rename across disks");
  }
  const fs::path source = host_path(from_path);
  const fs::path target = host_path(to_path);
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) {
    throw RuntimeError(ErrorNumber::kFileNotFound, "file not found: " + std::string(from));
  }
  // lstat doesn't follow links, so a link that points nowhere still counts as an existing name.
  // Renaming a file to its own name ends here too.
  if (::lstat(target.c_str(), &st) == 0) {
    throw RuntimeError(ErrorNumber::kFileAlreadyExists, "file already exists: " + std::string(to));
  }
  // RENAME_NOREPLACE makes the host refuse a target that appeared after the check above. Hosts or
  // file systems without the flag answer EINVAL or ENOSYS, and the plain rename is used.
  int rc = ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
    rc = ::rename(source.c_str(), target.c_str());
  if (rc != 0) {
    if (errno == EEXIST) {
      throw RuntimeError(ErrorNumber::kFileAlreadyExists,
                         "file already exists: " + std::string(to));
    }
    if (errno == EXDEV) throw RuntimeError(ErrorNumber::kRenameAcrossDisks, "rename across disks");
    raise_errno(errno, "cannot rename " + source.string(), true);
  }
}

void DosFileSystem::write_file_atomically(std::string_view dos_path, std::string_view bytes,
                                          FileAccess access) {
  const fs::path target = resolve(dos_path);
  // Renaming over the null device would put an ordinary file in its place, so the bytes are simply
  // dropped.
  if (target == "/dev/null") return;
  const fs::path dir = target.parent_path();
  // On a drive of fixed size the new file must fit beside the old one until the rename.
  const std::shared_ptr<DriveSpace> space = space_of(target);
  int64_t old_size = 0;
  if (space) {
    std::error_code ec;
    const auto size = fs::file_size(target, ec);
    if (!ec) old_size = static_cast<int64_t>(size);
    // The whole new size must be free, not just the growth: 600 bytes replacing 800 fail when only
    // 500 are free.
    if (static_cast<int64_t>(bytes.size()) > space->free) {
      throw RuntimeError(ErrorNumber::kDiskFull, "disk full writing " + target.string());
    }
  }
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = temporary_path(target, ++temp_serial_);
    // O_EXCL never opens a file that is already there; a leftover of the same name gives EEXIST
    // and the next serial is tried. An owner-only file is created as 0600, so there is no moment
    // at which others could open it.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                access == FileAccess::kOwnerOnly ? 0600 : 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) {
      raise_errno(errno, "cannot create " + temp.string(), true);
    }
  }
  struct stat old {};
  // The umask may have narrowed the mode given at creation, so the old file's permission bits are
  // copied onto the new one. With no old file, the mode from the open stands.
  if (access == FileAccess::kOwnerOnly) {
    (void)::fchmod(fd, 0600);  // whatever the umask or an old file allowed
  } else if (::stat(target.c_str(), &old) == 0) {
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  try {
    write_all_at(fd, 0, bytes, temp);
    // The data must reach the disk before the rename does; otherwise a crash could leave the new
    // name on a file without its contents.
    if (::fsync(fd) != 0) raise_errno(errno, "cannot write " + temp.string());
    if (::close(fd) != 0) {
      // The descriptor is gone even when close reports an error, so the handler below must not
      // close it again.
      fd = -1;
      raise_errno(errno, "cannot write " + temp.string());
    }
    fd = -1;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      raise_errno(errno, "cannot replace " + target.string());
    }
  } catch (...) {
    // Whatever failed, the temporary file is removed and the target still holds its old contents.
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // Now the old file is gone as well, so only the difference is charged: 600 bytes over 800 give
  // 200 back.
  if (space) space->free -= static_cast<int64_t>(bytes.size()) - old_size;
  // The rename itself reaches the disk with the directory.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
}

int DosFileSystem::remove_stale_upload_landings(std::string_view dos_directory) {
  // The helper (tools/xfer) names its landing directory after its process.
  constexpr std::string_view kLandingPrefix = ".xfer-landing-";
  const fs::path dir = resolve(dos_directory);
  std::error_code ec;
  int removed = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so links are ruled out separately; only real directories are
    // deleted.
    if (name.rfind(kLandingPrefix, 0) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec)) {
      continue;
    }
    const std::string_view rest = std::string_view(name).substr(kLandingPrefix.size());
    const size_t dash = rest.find('-');
    // For ".xfer-landing-1234-ab" the dash is at 4 and the owner is 1234. Up to 9 digits always
    // fit the conversion below.
    if (dash == std::string_view::npos || dash == 0 || dash > 9 ||
        !std::all_of(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(dash),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
      continue;  // not named after its helper: the helper's own age rule sees to it
    }
    const pid_t owner = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    if (owner <= 0 || !process_gone(owner)) continue;  // its helper is still at work
    std::error_code remove_error;
    // Counted only when the whole tree went; after an error part way, what is left stays for a
    // later call.
    if (fs::remove_all(entry.path(), remove_error) > 0 && !remove_error) ++removed;
  }
  return removed;
}

int DosFileSystem::remove_stale_temporaries(std::string_view dos_directory) {
  const fs::path dir = resolve(dos_directory);
  std::error_code ec;
  int removed = 0;
  // With ec given, a directory that can't be opened yields no entries and the result is 0. A bad
  // DOS path still throws, from resolve.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const pid_t owner = temporary_owner(entry.path().filename().string());
    // An owner of 0 marks a name that write_file_atomically didn't make, so ordinary files are
    // never touched.
    if (owner == 0 || !entry.is_regular_file(ec)) continue;
    // A process that is gone finished no rewrite; this one has none under way while it asks.
    const bool stale = owner == ::getpid() || process_gone(owner);
    if (stale && ::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace tw::platform
