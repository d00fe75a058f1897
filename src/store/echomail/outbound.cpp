#include "store/echomail/outbound.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tw::store {

namespace fs = std::filesystem;

namespace {

std::string hex(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", width, value);
  return text;
}

void write_fd(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) throw std::runtime_error("cannot write to binkd's directories");
    done += static_cast<size_t>(n);
  }
}

}  // namespace

fs::path flow_base(const fs::path& outbound, uint16_t own_zone, const FtnAddress& node) {
  fs::path dir = outbound;
  if (node.zone != own_zone) dir = outbound.string() + "." + hex(node.zone, 3);
  const std::string base = hex(node.net, 4) + hex(node.node, 4);
  if (node.point != 0) return dir / (base + ".pnt") / ("0000" + hex(node.point, 4));
  return dir / base;
}

fs::path write_unique(const fs::path& directory, std::string_view bytes,
                      std::string_view extension) {
  UniqueFile file(directory, extension);
  file.append(bytes);
  return file.finish();
}

namespace {

constexpr size_t kUniqueFileBuffer = 1 << 20;

fs::path random_name(const fs::path& directory, std::string_view extension) {
  std::random_device seed;
  std::mt19937 random(seed());
  return directory / (hex(static_cast<unsigned>(random()), 8) + std::string(extension));
}

}  // namespace

UniqueFile::UniqueFile(const fs::path& directory, std::string_view extension)
    : directory_(directory), extension_(extension) {
  fs::create_directories(directory);
  while (fd_ < 0) {
    temporary_ = random_name(directory_, extension_).string() + ".tmp";
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST)
      throw std::runtime_error("cannot write in " + directory.string());
  }
}

UniqueFile::~UniqueFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
}

void UniqueFile::append(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kUniqueFileBuffer) flush();
  if (bytes.size() >= kUniqueFileBuffer) {
    write_fd(fd_, bytes);
  } else {
    if (buffer_.capacity() < kUniqueFileBuffer) buffer_.reserve(kUniqueFileBuffer);
    buffer_.append(bytes);
  }
}

void UniqueFile::flush() {
  write_fd(fd_, buffer_);
  buffer_.clear();
}

fs::path UniqueFile::finish() {
  flush();
  ::close(fd_);
  fd_ = -1;
  // The temporary's name was ours alone; the final one is tried until one is free. link()
  // refuses an existing name, so no file is ever replaced.
  fs::path path = temporary_;
  path.replace_extension();
  while (::link(temporary_.c_str(), path.c_str()) != 0) {
    if (errno != EEXIST) {
      ::unlink(temporary_.c_str());
      throw std::runtime_error("cannot write in " + directory_.string());
    }
    path = random_name(directory_, extension_);
  }
  ::unlink(temporary_.c_str());
  return path;
}

namespace {

// The node's busy file, which binkd also honours, made with this program's pid in it: written
// whole under another name and linked into place, which fails when the name exists. One left by
// a program that is gone (a board killed while it held it) is taken over.
bool take_busy(const fs::path& busy) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  const fs::path temporary = busy.string() + "." + std::to_string(::getpid());
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    write_fd(fd, pid);
    ::close(fd);
    const bool taken = ::link(temporary.c_str(), busy.c_str()) == 0;
    ::unlink(temporary.c_str());
    if (taken) return true;
    std::ifstream in(busy);
    long holder = 0;
    if (!(in >> holder) || holder <= 0) return false;  // not ours to judge
    if (::kill(static_cast<pid_t>(holder), 0) == 0 || errno != ESRCH) return false;
    ::unlink(busy.c_str());
  }
  return false;
}

}  // namespace

bool queue_for_node(const fs::path& outbound, uint16_t own_zone, const FtnAddress& node,
                    const fs::path& packet) {
  const fs::path base = flow_base(outbound, own_zone, node);
  fs::create_directories(base.parent_path());
  const fs::path busy = base.string() + ".bsy";
  if (!take_busy(busy)) return false;  // binkd is in a session with the node: the next round
  // The flow file with the packet's line added, replaced whole: binkd leaves it alone while the
  // busy file is there, and a crash leaves it as it was or with the line.
  const fs::path flow = base.string() + ".flo";
  std::string lines;
  {
    std::ifstream in(flow, std::ios::binary);
    lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  lines += "^" + fs::absolute(packet).string() + "\n";
  const fs::path temporary = flow.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool queued = false;
  if (fd >= 0) {
    write_fd(fd, lines);
    ::close(fd);
    queued = ::rename(temporary.c_str(), flow.c_str()) == 0;
  }
  ::unlink(busy.c_str());
  return queued;
}

fs::path move_aside(const fs::path& file, const fs::path& directory) {
  fs::create_directories(directory);
  fs::path target = directory / file.filename();
  for (int n = 1; fs::exists(target); ++n)
    target = directory / (file.filename().string() + "." + std::to_string(n));
  fs::rename(file, target);
  return target;
}

}  // namespace tw::store
