#include "store/echomail/echo_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tw::store {

namespace {

void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) throw std::runtime_error("cannot write the echomail journal");
    done += static_cast<size_t>(n);
  }
}

void append_number(std::string& out, int64_t n) {
  char digits[24];
  const auto r = std::to_chars(std::begin(digits), std::end(digits), n);
  out.append(digits, r.ptr);
}

void append_entry(std::string& out, const EchoJournal::Entry& e) {
  out += "P ";
  append_number(out, e.serial);
  out += ' ';
  append_number(out, e.abs_number);
  out += ' ';
  out += e.key;
  out += '\n';
}

}  // namespace

EchoJournal::EchoJournal(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  std::vector<Entry> open_batch;
  bool in_batch = false;
  while (start < all.size()) {
    const size_t end = all.find('\n', start);
    if (end == std::string::npos) {
      torn_ = true;  // a line the crash cut short
      break;
    }
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "B") {
      in_batch = true;
      open_batch.clear();
    } else if (kind == "P") {
      Entry e;
      words >> e.serial >> e.abs_number;
      std::getline(words >> std::ws, e.key);
      if (e.key.empty()) continue;
      if (in_batch) {
        open_batch.push_back(e);
      } else {
        add(e);
      }
    } else if (kind == "E") {
      for (const Entry& e : open_batch)
        add(e);
      open_batch.clear();
      in_batch = false;
    } else if (kind == "S") {
      int16_t abs = 0;
      int32_t serial = 0;
      if (words >> abs >> serial) marks_[abs] = serial;
    }
  }
  pending_ = open_batch;
}

const EchoJournal::Entry* EchoJournal::find(const std::string& key) const {
  const auto it = by_key_.find(key);
  return it == by_key_.end() ? nullptr : &entries_[it->second];
}

const EchoJournal::Entry* EchoJournal::tossed(int32_t serial) const {
  const auto it = by_serial_.find(serial);
  return it == by_serial_.end() ? nullptr : &entries_[it->second];
}

std::optional<int32_t> EchoJournal::mark(int16_t abs_number) const {
  const auto it = marks_.find(abs_number);
  if (it == marks_.end()) return std::nullopt;
  return it->second;
}

void EchoJournal::add(Entry e) {
  const size_t at = entries_.size();
  entries_.push_back(std::move(e));
  const Entry& kept = entries_.back();
  // A key seen again (a crash's batch settled, then tossed anew) names its newest entry.
  by_key_.insert_or_assign(std::string_view(kept.key), at);
  by_serial_[kept.serial] = at;
}

void EchoJournal::settle(const std::set<int32_t>& held) {
  for (const Entry& e : pending_)
    if (held.contains(e.serial)) add(e);
  pending_.clear();
  rewrite();
}

void EchoJournal::rewrite() {
  std::string text;
  text.reserve(entries_.size() * 40);
  for (const Entry& e : entries_)
    append_entry(text, e);
  for (const auto& [abs, serial] : marks_)
    text += "S " + std::to_string(abs) + " " + std::to_string(serial) + "\n";
  const std::filesystem::path temporary = file_.string() + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + temporary.string());
  write_all(fd, text);
  ::fsync(fd);
  ::close(fd);
  std::filesystem::rename(temporary, file_);
  torn_ = false;
}

void EchoJournal::append(const std::string& lines) {
  if (torn_) rewrite();
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + file_.string());
  write_all(fd, lines);
  ::close(fd);
}

void EchoJournal::begin(std::vector<Entry> entries) {
  std::string lines = "B\n";
  size_t size = lines.size();
  for (const Entry& e : entries)
    size += e.key.size() + 24;
  lines.reserve(size);
  for (const Entry& e : entries)
    append_entry(lines, e);
  append(lines);
  pending_ = std::move(entries);
}

void EchoJournal::end() {
  append("E\n");
  by_key_.reserve(by_key_.size() + pending_.size());
  by_serial_.reserve(by_serial_.size() + pending_.size());
  for (Entry& e : pending_)
    add(std::move(e));
  pending_.clear();
}

void EchoJournal::set_mark(int16_t abs_number, int32_t serial) {
  marks_[abs_number] = serial;
  append("S " + std::to_string(abs_number) + " " + std::to_string(serial) + "\n");
}

}  // namespace tw::store
