/*
 * Turns terminal keys into buffer entries, with the time of a held Esc as its only state. Each key
 * first lets an overdue Esc out, and then counts as a fresh key.
 */
#include "platform/console/console_chords.h"

#include "platform/core/key_codes.h"

namespace tw::platform {

namespace {

using key::kEsc;

}  // namespace

void ConsoleChords::deliver(const std::string& key, KeyBuffer& out) {
  if (key == extended_key(scan::kF12)) {
    out.toggle_scroll_lock();
  } else {
    out.push(key);
  }
}

void ConsoleChords::take(const std::string& key, int64_t now_ms, KeyBuffer& out) {
  expire(now_ms, out);
  if (esc_since_ < 0) {
    if (key.size() == 1 && key[0] == kEsc) {
      esc_since_ = now_ms;
    } else {
      deliver(key, out);
    }
    return;
  }
  esc_since_ = -1;
  // An extended key has two bytes and becomes NUL here, so it matches no chord.
  const char second = key.size() == 1 ? key[0] : '\0';
  if (second >= '1' && second <= '9') {
    // F1 to F9 have consecutive scan codes: '5' gives 59 + 4 = 63, which is F5.
    out.push(extended_key(static_cast<uint8_t>(scan::kF1 + (second - '1'))));
  } else if (second == '0') {
    out.push(extended_key(scan::kF10));
  } else if (second == '=') {
    out.toggle_scroll_lock();
  } else if (second == kEsc) {
    out.push(key);
  } else {
    out.push(std::string(1, kEsc));
    deliver(key, out);
  }
}

void ConsoleChords::expire(int64_t now_ms, KeyBuffer& out) {
  if (esc_since_ < 0 || now_ms < due_ms()) return;
  esc_since_ = -1;
  out.push(std::string(1, kEsc));
}

}  // namespace tw::platform
