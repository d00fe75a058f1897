#pragma once
// The xfer command: what the protocol batch files ask of it.
//
//   xfer send PROTOCOL FILE         sends one file (zmodem, ymodem, xmodem)
//   xfer batch PROTOCOL LIST LOG    sends the files LIST names (zmodem, ymodem) and writes LOG,
//                                   one line per LIST line in its order
//   xfer receive PROTOCOL TARGET    receives one file as TARGET (zmodem, ymodem, xmodem,
//                                   xmodem-crc), never replacing a file
//
// LIST holds one DOS path a line (blanks after it are padding), read through the board's
// drives (TWBBS_DRIVES). TWBBS_UPLOAD_LIMIT caps the size of a received file in bytes. The exit
// status is 0 when every file went through, 1 when any did not, 2 for a bad command line.
// Nothing is ever written on the error stream: it is the caller's line.

#include <filesystem>
#include <string>
#include <vector>

namespace tw::xfer {

struct Environment {
  const char* drives = nullptr;        // TWBBS_DRIVES
  const char* upload_limit = nullptr;  // TWBBS_UPLOAD_LIMIT
  std::filesystem::path current_directory;
};

[[nodiscard]] int run_xfer(const std::vector<std::string>& args, const Environment& env);

}  // namespace tw::xfer
