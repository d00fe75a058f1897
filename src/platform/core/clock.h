#pragma once
// The PC's clock: TIMER (seconds since midnight in timer ticks), DATE$ and TIME$, and a
// monotonic millisecond count for the PC's own deadlines.

#include <cstdint>
#include <memory>

namespace tw::platform {

struct DosDate {
  int year = 1992;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
};

struct DosTime {
  int hour = 0;  // 0..23
  int minute = 0;
  int second = 0;
};

// One timer tick of the PC: 65536 / 1193182 seconds, about 55 ms.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, as a whole number of timer ticks (0 <= timer < 86400).
  [[nodiscard]] virtual double timer() const = 0;
  [[nodiscard]] virtual DosDate date() const = 0;
  [[nodiscard]] virtual DosTime time_of_day() const = 0;
  // Milliseconds on a clock that never goes back; only differences mean anything.
  [[nodiscard]] virtual int64_t monotonic_ms() const = 0;
  // The same clock read cheaply, at most a few milliseconds behind monotonic_ms(): for stamping
  // every byte of a stream where a guard time of a second is what matters, never for deadlines.
  [[nodiscard]] virtual int64_t coarse_monotonic_ms() const { return monotonic_ms(); }
};

// The host's clock in local time.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] double timer() const override;
  [[nodiscard]] DosDate date() const override;
  [[nodiscard]] DosTime time_of_day() const override;
  [[nodiscard]] int64_t monotonic_ms() const override;
  [[nodiscard]] int64_t coarse_monotonic_ms() const override;
};

// A clock that moves only when told to. It starts at the given date and time of day.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(DosDate date = {1992, 8, 5}, DosTime time = {15, 7, 0});

  [[nodiscard]] double timer() const override;
  [[nodiscard]] DosDate date() const override;
  [[nodiscard]] DosTime time_of_day() const override;
  [[nodiscard]] int64_t monotonic_ms() const override { return monotonic_ms_; }

  void advance_ms(int64_t ms);
  void advance_seconds(double seconds) { advance_ms(static_cast<int64_t>(seconds * 1000.0 + 0.5)); }
  void set(DosDate date, DosTime time);

 private:
  int64_t days_since_epoch_ = 0;  // civil days since 1970-01-01
  int64_t ms_of_day_ = 0;         // 0 .. 86'399'999
  int64_t monotonic_ms_ = 0;
};

// Whole timer ticks in a number of seconds since midnight, as TIMER reports them.
[[nodiscard]] double quantise_to_ticks(double seconds_since_midnight);

}  // namespace tw::platform
