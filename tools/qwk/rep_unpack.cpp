/*
 * Gets the reply file out of an uploaded zip packet by way of unzip. The archive is listed first
 * and the listing parsed into entries; each entry is checked before anything is unpacked, and one
 * refused entry refuses the packet. The chosen file is then read from unzip's output into memory,
 * so no entry is written to disk.
 */
#include "qwk/rep_unpack.h"

#include <sstream>

#include "qwk/door_programs.h"

namespace tw::qwk {

namespace {

constexpr size_t kMostEntries = 64;
constexpr size_t kMostListing = 64 * 1024;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The next blank-separated word of a line from `at`, which moves past it.
std::string_view word(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ')
    ++at;
  const size_t start = at;
  while (at < line.size() && line[at] != ' ')
    ++at;
  return line.substr(start, at - start);
}

}  // namespace

// Refuses empty names, absolute paths, colons, backslashes and any path part that is exactly "..":
// "a/../b" is refused, while "a..b" passes.
bool unsafe_entry_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
  if (name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return true;
  size_t at = 0;
  // The bound includes name.size() so that the walk ends cleanly after a last part or a closing
  // slash.
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

// Returns nullopt as soon as a line does not fit the expected form, so a half-understood listing
// is not acted on.
std::optional<std::vector<ZipEntry>> parse_zip_listing(std::string_view listing) {
  std::vector<ZipEntry> entries;
  std::optional<size_t> stated;
  size_t at = 0;
  while (at < listing.size()) {
    size_t end = listing.find('\n', at);
    if (end == std::string_view::npos) end = listing.size();
    const std::string_view line = listing.substr(at, end - at);
    at = end + 1;
    if (line.rfind("Archive:", 0) == 0 || line.empty()) continue;
    if (line.rfind("Zip file size:", 0) == 0) {
      // The last colon on the line stands before the entry count: "Zip file size: 812 bytes,
      // number of entries: 3" yields 3.
      const size_t colon = line.rfind(": ");
      stated = static_cast<size_t>(
          std::strtoull(std::string(line.substr(colon + 2)).c_str(), nullptr, 10));
      continue;
    }
    size_t w = 0;
    const std::string_view mode = word(line, w);
    if (mode.empty()) continue;
    if (mode.front() >= '0' && mode.front() <= '9') continue;  // the closing totals
    if (mode.front() != '-' && mode.front() != 'd' && mode.front() != 'l') return std::nullopt;
    (void)word(line, w);  // version
    (void)word(line, w);  // system
    const std::string_view size = word(line, w);
    for (int skip = 0; skip < 4; ++skip)
      (void)word(line, w);  // type, method, date, time
    if (w + 1 > line.size() || size.empty()) return std::nullopt;
    ZipEntry entry;
    // The rest of the line after one blank, not the next word, so names with blanks inside stay
    // whole.
    entry.name = std::string(line.substr(w + 1));
    entry.size = std::strtoull(std::string(size).c_str(), nullptr, 10);
    entry.link = mode.front() == 'l';
    entry.directory = mode.front() == 'd' || (!entry.name.empty() && entry.name.back() == '/');
    entries.push_back(std::move(entry));
  }
  // The count must match the entries parsed; a listing cut short or misread fails here.
  if (!stated || *stated != entries.size()) return std::nullopt;
  return entries;
}

// Each failure leaves reply_file unset and puts a line for the caller in problem.
Unpacked unpack_reply_packet(const std::string& host_path, std::string_view bbs_id, size_t most) {
  Unpacked out;
  const std::optional<std::string> listing =
      captured_output({"unzip", "-Z", "--", host_path}, kMostListing);
  const std::optional<std::vector<ZipEntry>> entries =
      listing ? parse_zip_listing(*listing) : std::nullopt;
  if (!entries) {
    out.problem = "That is no zip packet I can read.";
    return out;
  }
  if (entries->size() > kMostEntries) {
    out.problem = "The packet holds too many files.";
    return out;
  }
  const std::string wanted = upper(bbs_id) + ".MSG";
  const ZipEntry* reply = nullptr;
  for (const ZipEntry& entry : *entries) {
    if (entry.link || unsafe_entry_name(entry.name)) {
      out.problem =
          "The packet holds a link or a path outside it (" + entry.name + "): refused whole.";
      return out;
    }
    // Compares the whole name without regard to case, so a file inside a folder does not match; of
    // several matches the last one wins.
    if (!entry.directory && upper(entry.name) == wanted) reply = &entry;
  }
  if (reply == nullptr) {
    out.problem = "The packet holds no " + wanted + ".";
    return out;
  }
  if (reply->size > most) {
    out.problem = wanted + " is larger than " + std::to_string(most) + " bytes: refused.";
    return out;
  }
  // Uses the name as the archive spells it, since the match ignored case. The cap is passed again
  // because the size checked above is merely what the listing states.
  out.reply_file = captured_output({"unzip", "-p", "-qq", "--", host_path, reply->name}, most);
  if (!out.reply_file) out.problem = wanted + " could not be read from the packet.";
  return out;
}

}  // namespace tw::qwk
