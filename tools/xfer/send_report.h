#pragma once
// What sz says about each file it sends, read from its verbose error stream ("Sending: NAME",
// "Bytes Sent: N   BPS:M" when a file is done, "sz: skipped: NAME"). The reader is a state
// machine fed with whatever bytes arrive; lines end in CR or LF, progress lines included.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::xfer {

struct SentFile {
  bool complete = false;
  int64_t bytes = 0;
  int64_t cps = 0;  // sz's figure: bytes per second over the file
};

class SendReport {
 public:
  void feed(std::string_view bytes);
  // Call once the stream has ended: a last line without its end is read too.
  void finish();
  // One entry per file sz began, in the order it sent them.
  [[nodiscard]] const std::vector<SentFile>& files() const { return files_; }

 private:
  void line(std::string_view text);
  static constexpr size_t kLongestLine = 512;  // longer lines are progress noise, dropped
  std::string pending_;
  bool overlong_ = false;
  std::vector<SentFile> files_;
};

// A number read from the digits after a label ("BPS:1234"), blanks skipped; -1 when none follow.
[[nodiscard]] int64_t number_after(std::string_view text, std::string_view label);

}  // namespace tw::xfer
