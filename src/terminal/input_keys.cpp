/*
 * Turns raw keys from the console or the caller into one menu answer. Keys are fetched until one
 * completes the answer, and the mode decides how early a key leaves the loop: chat keys go out
 * first, then the sysop's function keys are served, then More keys go out, and only the remaining
 * modes reach editing and echo. This order matters, because each stage hides its keys from the
 * later ones.
 */
#include "terminal/input_keys.h"

#include <cstdint>

#include "board/board.h"
#include "platform/console/keyboard.h"
#include "store/kit/text_case.h"
#include "terminal/colour_codes.h"
#include "terminal/input_line.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"

namespace tw::terminal {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string get_key(board::Board& board, KeyMode mode) {
  if (mode == KeyMode::kColour) return colour_choice(board);
  if (!enter_input(board, board.terminal.key_tone)) return kAbort;
  KeyWait wait(board);
  std::string collected;
  for (;;) {
    const Key key = wait.next();
    if (key.abort) return kAbort;

    if (mode == KeyMode::kChat) {
      const auto code = static_cast<uint8_t>(key.text()[0]);
      // The caller's keys are marked by adding 128 ('A', 65, comes back as 193), so a byte that is
      // already 128 or more has no room for the mark and is dropped.
      if (code >= 128) continue;
      if (key.is_local()) return key.local;
      return std::string(1, static_cast<char>(code + 128));
    }

    // The sysop's function keys work at every other prompt, the More prompt included.
    if (key.extended() && is_sysop_function_key(key.scan_code())) {
      if (function_key_ends_input(board, key.scan_code(), wait)) return kAbort;
      continue;
    }
    const std::string& raw = key.text();
    const char k = raw.size() == 1 ? store::ucase_char(raw[0]) : '\0';
    if (mode == KeyMode::kMore) return raw.size() == 1 ? std::string(1, k) : raw;

    if (key.extended()) continue;  // other extended keys are ignored
    // Only kNumbered can hold a digit here; the other modes leave the loop with their first key.
    if (k == 8 || k == 127) {
      if (!collected.empty()) {
        cursor_left(board, 1, true);
        collected.pop_back();
      }
      continue;
    }
    if (k == 1) return kAbort;
    if (k == ';') {
      print_text(board, colour(4) + ";" + colour(0));
      (void)get_line(board, {.max_length = 58});
      if (mode == KeyMode::kHotLine) new_line(board);
      return kAbort;
    }
    if (k == '%') {
      print_text(board, "%");
      if (mode == KeyMode::kHotLine) new_line(board);
      return kAbort;
    }
    if (k == 13) break;
    // Letters are upper-cased by now, so a limit of 96 still lets them all in.
    if (k >= 32 && k <= 96) {
      if (collected.empty()) {
        print_text(board, std::string(1, k));
        collected += k;
        // In kNumbered, 1 then 2 gives "12" and 1 then Enter gives "1"; a letter after the 1 is
        // ignored.
        if (!(mode == KeyMode::kNumbered && is_digit(k))) break;
      } else if (mode == KeyMode::kNumbered && is_digit(collected[0]) && is_digit(k)) {
        print_text(board, std::string(1, k));
        collected += k;
        break;
      }
    }
  }
  if (collected.empty()) collected = "\r";
  if (mode == KeyMode::kHotLine) new_line(board);
  return collected;
}

}  // namespace tw::terminal
