// A reply packet's insides from any bytes, as a caller may upload them: the reply file's reader
// never reads a reply past the end, never hands on a text over its limit, and every reply it
// gives, written out again, reads back the same; the zip listing's reader takes any bytes, and
// never calls a name safe that climbs out of its directory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "qwk/qwk_format.h"
#include "qwk/rep_unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tw::fuzz::check;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr size_t kLimit = 2048;
  const tw::qwk::ReplyFile file = tw::qwk::parse_reply_file(bytes, kLimit);
  check(file.replies.size() <= size / tw::qwk::kBlockSize);
  std::string again = tw::qwk::first_block(file.bbs_id);
  for (const tw::qwk::PacketMessage& m : file.replies) {
    check(m.text.size() <= kLimit);
    tw::qwk::PacketMessage copy = m;
    copy.number = m.conference;
    again += tw::qwk::encode_message(copy);
  }
  const tw::qwk::ReplyFile reread = tw::qwk::parse_reply_file(again, 1 << 20);
  check(reread.replies.size() == file.replies.size());
  for (size_t i = 0; i < file.replies.size(); ++i) {
    check(reread.replies[i].conference == file.replies[i].conference);
    check(reread.replies[i].text == file.replies[i].text);
  }

  if (const auto entries = tw::qwk::parse_zip_listing(bytes)) {
    for (const tw::qwk::ZipEntry& entry : *entries) {
      if (!tw::qwk::unsafe_entry_name(entry.name)) {
        check(entry.name.front() != '/');
        // No part of the path climbs out: "comp../" (a directory named "comp..") is fine.
        const std::string_view name = entry.name;
        for (size_t at = 0; at <= name.size();) {
          const size_t end = std::min(name.find('/', at), name.size());
          check(name.substr(at, end - at) != "..");
          at = end + 1;
        }
      }
    }
  }
  return 0;
}
