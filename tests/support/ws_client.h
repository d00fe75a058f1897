#pragma once
// A WebSocket client made of a plain socket, for tests of the web side of the line: the
// upgrade request and client frames are built here byte by byte (so a test can send what no
// browser would), and the server's frames are read back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/socket_client.h"

namespace tw::testing {

enum class WsOpcode : uint8_t {
  kContinuation = 0,
  kText = 1,
  kBinary = 2,
  kClose = 8,
  kPing = 9,
  kPong = 10
};

// A client's frame; masked with a fixed key unless `masked` is false.
inline std::string ws_frame(WsOpcode opcode, std::string_view payload, bool final = true,
                            bool masked = true) {
  std::string out;
  out.push_back(static_cast<char>((final ? 0x80 : 0) | static_cast<int>(opcode)));
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  const size_t n = payload.size();
  if (n < 126) {
    out.push_back(static_cast<char>(mask_bit | static_cast<char>(n)));
  } else if (n < 65536) {
    out.push_back(static_cast<char>(mask_bit | 126));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n & 0xFF));
  } else {
    out.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((static_cast<uint64_t>(n) >> shift) & 0xFF));
  }
  if (!masked) return out.append(payload);
  const char key[4] = {0x37, static_cast<char>(0xFA), 0x21, 0x3D};
  out.append(key, 4);
  for (size_t i = 0; i < n; ++i)
    out.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
  return out;
}

// The upgrade request a browser sends; the key is RFC 6455's example.
inline std::string ws_upgrade(std::string_view path = "/call",
                              std::string_view key = "dGhlIHNhbXBsZSBub25jZQ==",
                              std::string_view version = "13", std::string_view extra = "") {
  return "GET " + std::string(path) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: " +
         std::string(key) + "\r\nSec-WebSocket-Version: " + std::string(version) + "\r\n" +
         std::string(extra) + "\r\n";
}
// The answer to RFC 6455's example key.
inline constexpr std::string_view kWsExampleAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

struct WsFrame {
  WsOpcode opcode;
  std::string payload;
};

// The server's frames in `bytes` (after the HTTP answer's head); takes the whole ones out.
inline std::vector<WsFrame> ws_frames(std::string& bytes) {
  std::vector<WsFrame> frames;
  for (;;) {
    if (bytes.size() < 2) break;
    const auto b1 = static_cast<uint8_t>(bytes[1]);
    uint64_t n = b1 & 0x7F;
    size_t at = 2;
    if (n == 126 || n == 127) {
      const size_t width = n == 126 ? 2 : 8;
      if (bytes.size() < 2 + width) break;
      n = 0;
      for (size_t i = 0; i < width; ++i)
        n = n << 8 | static_cast<uint8_t>(bytes[2 + i]);
      at = 2 + width;
    }
    if (bytes.size() < at + n) break;
    frames.push_back({static_cast<WsOpcode>(bytes[0] & 0x0F), bytes.substr(at, n)});
    bytes.erase(0, at + n);
  }
  return frames;
}

// The payload of the data frames the server sent so far (after its 101 answer), and whether a
// close frame came. Reads nothing itself: the test reads into got() first.
class WsReader {
 public:
  // False until the 101 answer's head has come (and while got() holds only part of it).
  bool take(std::string& got) {
    if (!upgraded_) {
      const size_t end = got.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      head_ = got.substr(0, end);
      got.erase(0, end + 4);
      upgraded_ = true;
    }
    for (WsFrame& f : ws_frames(got)) {
      if (f.opcode == WsOpcode::kClose) closed_ = true;
      if (f.opcode == WsOpcode::kPong) ++pongs_;
      if (f.opcode == WsOpcode::kText || f.opcode == WsOpcode::kBinary ||
          f.opcode == WsOpcode::kContinuation) {
        data_ += f.payload;
      }
    }
    return true;
  }
  [[nodiscard]] const std::string& head() const { return head_; }
  [[nodiscard]] std::string& data() { return data_; }
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] int pongs() const { return pongs_; }

 private:
  bool upgraded_ = false;
  std::string head_;
  std::string data_;
  bool closed_ = false;
  int pongs_ = 0;
};

}  // namespace tw::testing
