#include "xfer/send_report.h"

namespace tw::xfer {

int64_t number_after(std::string_view text, std::string_view label) {
  const size_t at = text.find(label);
  if (at == std::string_view::npos) return -1;
  size_t i = at + label.size();
  while (i < text.size() && text[i] == ' ')
    ++i;
  int64_t value = -1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < 0) value = 0;
    if (value < INT64_MAX / 100) value = value * 10 + (text[i] - '0');
  }
  return value;
}

void SendReport::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') {
      if (!overlong_) line(pending_);
      pending_.clear();
      overlong_ = false;
    } else if (pending_.size() < kLongestLine) {
      pending_ += c;
    } else {
      overlong_ = true;
    }
  }
}

void SendReport::finish() {
  if (!overlong_ && !pending_.empty()) line(pending_);
  pending_.clear();
  overlong_ = false;
}

void SendReport::line(std::string_view text) {
  // XMODEM says "Sending NAME, N blocks: ...", the batch protocols "Sending: NAME"; the end of
  // a YMODEM batch is an empty "Sending: ".
  if (text.rfind("Sending", 0) == 0) {
    std::string_view rest = text.substr(7);
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    if (!rest.empty()) files_.emplace_back();
    return;
  }
  if (files_.empty() || files_.back().complete) return;
  // A finished file's line has no "/ total" as the progress lines do.
  if (text.rfind("Bytes Sent:", 0) == 0 && text.find('/') == std::string_view::npos) {
    SentFile& file = files_.back();
    file.bytes = std::max<int64_t>(0, number_after(text, "Bytes Sent:"));
    file.cps = std::max<int64_t>(0, number_after(text, "BPS:"));
    file.complete = true;
  }
}

}  // namespace tw::xfer
