// Stand-ins for pieces of the lower layers that are being written on other branches, so that the
// terminal's tests link meanwhile. Each goes as soon as the real piece is merged.
#include <cmath>

#include "board/activity_log.h"
#include "board/board.h"
#include "board/time_helpers.h"
#include "platform/pc.h"

namespace tw::board {
void ActivityLog::reset() {
  bytes_.fill(' ');
  bytes_[0] = kEndMarker;
}
size_t ActivityLog::end_position() const {
  for (size_t i = 0; i < kSize; ++i)
    if (bytes_[i] == kEndMarker) return i + 1;
  return kSize;
}
void ActivityLog::append(std::string_view entry) {
  const std::string text = std::string(entry) + ",";
  const size_t at = end_position() - 1;
  if (at + text.size() + 1 > kSize) return;
  std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<long>(at));
  bytes_[at + text.size()] = kEndMarker;
}
bool ActivityLog::contains(std::string_view text) const {
  return std::string_view(bytes_.data(), end_position() - 1).find(text) != std::string_view::npos;
}
double elapsed(const platform::Clock& clock, double start) {
  const double d = clock.timer() - start;
  return d >= -1 ? d : 86400 - start + clock.timer();
}
int16_t SecondsSince(const platform::Clock& clock, int32_t start) {
  const double s = std::round(elapsed(clock, start));
  return s < 0 || s > 32767 ? 0 : static_cast<int16_t>(s);
}
int16_t TimeLeft(const Board& board) {
  const int allowance =
      board.user.max_minutes_per_day != 0
          ? board.user.max_minutes_per_day
          : board.config.time_limits[static_cast<size_t>(board.user.security_level / 10)];
  const int r = allowance * 60 - SecondsSince(board.pc.clock(), board.call.logon_time) +
                board.call.bonus_seconds - board.user.seconds_today;
  return r > 0 && r < 32000 ? static_cast<int16_t>(r) : 0;
}
}  // namespace tw::board
