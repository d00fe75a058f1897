#pragma once
// Taking the reply file out of an uploaded reply packet without trusting the packet: the zip's
// listing is read first (unzip -Z), and a packet holding a link, a path that climbs (../) or
// starts at a root, more entries than a packet has, or a reply file larger than we take, is
// refused whole. The reply file itself is read from unzip's standard output (unzip -p) with a
// cap on what it may write, so a zip bomb is stopped, and nothing of the packet is ever written
// to a disk.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::qwk {

struct ZipEntry {
  std::string name;
  uint64_t size = 0;  // as the listing states it
  bool link = false;
  bool directory = false;
};

// The entries of unzip -Z's listing; nullopt when it is not one (or its count does not match).
[[nodiscard]] std::optional<std::vector<ZipEntry>> parse_zip_listing(std::string_view listing);

struct Unpacked {
  std::optional<std::string> reply_file;  // BBSID.MSG's bytes
  std::string problem;                    // why there are none, for the caller
};

// Whether a name could land outside the directory it is unpacked in.
[[nodiscard]] bool unsafe_entry_name(std::string_view name);

// BBSID.MSG of the packet at `host_path`, at most `most` bytes.
[[nodiscard]] Unpacked unpack_reply_packet(const std::string& host_path, std::string_view bbs_id,
                                           size_t most);

}  // namespace tw::qwk
