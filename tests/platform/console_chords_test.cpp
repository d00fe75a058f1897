// The console's function keys and their second bindings: Esc and a key of the number row.
#include "platform/console/console_chords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::platform {
namespace {

// Feeds the keys, each at its time, then lets time run to `until`; the keys that reached the
// buffer and the Scroll Lock state.
struct Typed {
  std::vector<std::string> keys;
  bool scroll_lock = false;
};
Typed type(const std::vector<std::pair<std::string, int64_t>>& keys, int64_t until) {
  ConsoleChords chords;
  KeyBuffer out;
  for (const auto& [key, at] : keys)
    chords.take(key, at, out);
  chords.expire(until, out);
  Typed typed;
  for (std::string k = out.inkey(); !k.empty(); k = out.inkey())
    typed.keys.push_back(k);
  typed.scroll_lock = out.scroll_lock();
  return typed;
}

TEST(ConsoleChords, EachFunctionKeyHasASecondBinding) {
  const std::string esc = "\x1b";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int64_t>> keys;
    std::vector<std::string> out;
    bool scroll_lock;
  } cases[] = {
      {"F1", {{extended_key(scan::kF1), 0}}, {extended_key(scan::kF1)}, false},
      {"Esc 1", {{esc, 0}, {"1", 400}}, {extended_key(scan::kF1)}, false},
      {"Esc 5", {{esc, 0}, {"5", 10}}, {extended_key(scan::kF5)}, false},
      {"Esc 0", {{esc, 0}, {"0", 10}}, {extended_key(scan::kF10)}, false},
      {"F12", {{extended_key(scan::kF12), 0}}, {}, true},
      {"Esc =", {{esc, 0}, {"=", 10}}, {}, true},
      {"F12 twice", {{extended_key(scan::kF12), 0}, {esc, 5}, {"=", 10}}, {}, false},
      // Esc that begins no chord is still Esc.
      {"Esc alone", {{esc, 0}}, {esc}, false},
      {"Esc x", {{esc, 0}, {"x", 10}}, {esc, "x"}, false},
      {"Esc Esc", {{esc, 0}, {esc, 10}}, {esc}, false},
      {"Esc, late 1", {{esc, 0}, {"1", kChordWaitMs}}, {esc, "1"}, false},
      {"Esc then F12", {{esc, 0}, {extended_key(scan::kF12), 10}}, {esc}, true},
      {"plain keys", {{"a", 0}, {"\r", 1}}, {"a", "\r"}, false},
  };
  for (const auto& c : cases) {
    const Typed typed = type(c.keys, 10 * kChordWaitMs);
    EXPECT_EQ(typed.keys, c.out) << c.what;
    EXPECT_EQ(typed.scroll_lock, c.scroll_lock) << c.what;
  }
}

TEST(ConsoleChords, AHeldEscIsDueAfterItsMoment) {
  ConsoleChords chords;
  KeyBuffer out;
  EXPECT_EQ(chords.due_ms(), -1);
  chords.take("\x1b", 500, out);
  EXPECT_EQ(chords.due_ms(), 500 + kChordWaitMs);
  chords.expire(500 + kChordWaitMs - 1, out);
  EXPECT_TRUE(out.empty()) << "held until its moment has passed";
  chords.expire(500 + kChordWaitMs, out);
  EXPECT_EQ(out.inkey(), "\x1b");
  EXPECT_EQ(chords.due_ms(), -1);
}

}  // namespace
}  // namespace tw::platform
