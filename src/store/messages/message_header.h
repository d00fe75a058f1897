#pragma once
// MessageHeader: one message of a sub, a 128-byte record of the sub's title/record file (oldest
// first). The unused bytes travel with the record unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

// The kinds of message a header names.
inline constexpr int16_t kTypedMessage = 1;
inline constexpr int16_t kUploadedMessage = 2;
inline constexpr int16_t kVotingTopic = 5;

struct MessageHeader {
  static constexpr size_t kSize = 128;

  FixedText<66> title;   // 0: the message's name or the voting question
  FixedText<30> author;  // 66: the poster's user name when posting
  std::array<char, 6> unused_96{};
  int16_t author_number = 0;  // 102
  std::array<char, 2> unused_104{};
  int16_t anonymous = 0;         // 106: 1 = posted anonymously
  int16_t line_count = 0;        // 108: lines typed; categories of a topic; 1 for an upload
  int16_t kind = kTypedMessage;  // 110
  int16_t in_file = 0;           // 112: 1 = the text is in M<serial>, 0 = in a slot of SUB.n
  std::array<char, 6> unused_114{};
  int32_t position = 0;  // 120: the first byte of the text's slot in SUB.n; 0 when in_file
  int32_t serial = 0;    // 124

  [[nodiscard]] bool is_voting_topic() const { return kind == kVotingTopic; }
  [[nodiscard]] bool kept_in_file() const { return in_file != 0; }

  bool operator==(const MessageHeader&) const = default;

  static constexpr auto kLayout = record_layout<kSize>(
      field(0, &MessageHeader::title), field(66, &MessageHeader::author),
      field(96, &MessageHeader::unused_96), field(102, &MessageHeader::author_number),
      field(104, &MessageHeader::unused_104), field(106, &MessageHeader::anonymous),
      field(108, &MessageHeader::line_count), field(110, &MessageHeader::kind),
      field(112, &MessageHeader::in_file), field(114, &MessageHeader::unused_114),
      field(120, &MessageHeader::position), field(124, &MessageHeader::serial));
};

}  // namespace tw::store
