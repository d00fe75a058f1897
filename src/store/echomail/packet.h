#pragma once
// Packets of the FidoNet kind (type 2+): a 58-byte header naming the sending and receiving nodes,
// the time and the session password, then packed messages one after another, ended by two zero
// bytes. All integers little-endian. Reading is a pure function of the bytes, with a limit on
// every field: what does not fit the format is a fault, never a crash or a guess.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/echomail/ftn_address.h"

namespace tw::store {

inline constexpr size_t kPacketHeaderSize = 58;
// The longest fields of a packed message, their NUL included.
inline constexpr size_t kMostNameBytes = 36;
inline constexpr size_t kMostSubjectBytes = 72;
inline constexpr size_t kDateBytes = 20;
// A text longer than this is taken for a damaged packet (a missing NUL running on), not a
// message: 64 KB messages pass with room to spare.
inline constexpr size_t kMostTextBytes = 256 * 1024;

struct PacketTime {
  int year = 1980;
  int month = 0;  // 0 = January, as the header keeps it
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct PacketHeader {
  FtnAddress from;
  FtnAddress to;
  PacketTime time;
  std::string password;          // at most 8 bytes, without the padding
  uint16_t product_code = 0xFE;  // 0xFE: a program without a code of its own
  uint8_t revision_major = 0;
  uint8_t revision_minor = 1;
  uint16_t capability = 1;             // bit 0: type 2+
  std::array<char, 4> product_data{};  // travels as it is
};

// One packed message: the 2D addresses in the packet, and the four strings.
struct PackedMessage {
  uint16_t from_node = 0;
  uint16_t to_node = 0;
  uint16_t from_net = 0;
  uint16_t to_net = 0;
  uint16_t attribute = 0;
  uint16_t cost = 0;
  std::string date;  // "04 Jan 27  03:45:12", as the sender wrote it (19 bytes at most)
  std::string to;
  std::string from;
  std::string subject;
  std::string text;  // lines ended by CR, kludges and all
};

// A packed message as it lies in the packet's bytes: its strings point into them, so the bytes
// must outlive it. A tosser reads a packet this way and copies only what it passes on.
struct PackedView {
  uint16_t from_node = 0;
  uint16_t to_node = 0;
  uint16_t from_net = 0;
  uint16_t to_net = 0;
  uint16_t attribute = 0;
  uint16_t cost = 0;
  std::string_view date;
  std::string_view to;
  std::string_view from;
  std::string_view subject;
  std::string_view text;
  [[nodiscard]] PackedMessage copy() const;
};

struct PacketView {
  std::optional<PacketHeader> header;
  std::vector<PackedView> messages;
  std::string fault;
  [[nodiscard]] bool sound() const { return header && fault.empty(); }
};

struct PacketRead {
  std::optional<PacketHeader> header;  // nullopt: not a packet at all
  std::vector<PackedMessage> messages;
  // Empty when the whole packet is sound; otherwise what is wrong, and messages holds those read
  // before it.
  std::string fault;
  [[nodiscard]] bool sound() const { return header && fault.empty(); }
};

[[nodiscard]] std::string encode_header(const PacketHeader& header);
[[nodiscard]] std::optional<PacketHeader> decode_header(std::string_view bytes);
// One packed message; fields longer than the format allows are cut to fit.
[[nodiscard]] std::string encode_message(const PackedMessage& message);
// The same, added to the end of `out` (a packet being built).
void append_message(std::string& out, const PackedMessage& message);
// A whole packet: the header, the messages and the two zero bytes that end it.
[[nodiscard]] std::string encode_packet(const PacketHeader& header,
                                        const std::vector<PackedMessage>& messages);
[[nodiscard]] PacketRead read_packet(std::string_view bytes);
// The same reading, its messages pointing into `bytes`.
[[nodiscard]] PacketView view_packet(std::string_view bytes);

}  // namespace tw::store
