#pragma once
// Little-endian integers at a byte offset of a record, as every record file of the board stores
// them. The caller makes sure the offset and width lie inside the buffer.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::store {

inline void put_le16(std::string& out, size_t offset, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  out[offset] = static_cast<char>(v & 0xFF);
  out[offset + 1] = static_cast<char>(v >> 8);
}

inline void put_le32(std::string& out, size_t offset, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i)
    out[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

[[nodiscard]] inline int16_t get_le16(std::string_view in, size_t offset) {
  const auto lo = static_cast<uint16_t>(static_cast<unsigned char>(in[offset]));
  const auto hi = static_cast<uint16_t>(static_cast<unsigned char>(in[offset + 1]));
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

[[nodiscard]] inline int32_t get_le32(std::string_view in, size_t offset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace tw::store
