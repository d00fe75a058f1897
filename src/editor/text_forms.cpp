/*
 * Converts lines between the bytes that are stored and the characters the editor shows. shown_form
 * and stored_form undo each other's treatment of colour codes and pipes, while TABs, trailing
 * blanks and dropped control bytes do not come back.
 */
#include "editor/text_forms.h"

#include "platform/core/key_codes.h"
#include "store/kit/fixed_text.h"

namespace tw::editor {

namespace {
constexpr char kColourCode = 3;
using platform::key::kTab;
constexpr size_t kTabStop = 8;
}  // namespace

std::string shown_form(std::string_view stored) {
  std::string shown;
  shown.reserve(stored.size());
  for (const char c : stored) {
    if (c == kColourCode) {
      shown += kColourMarker;
    } else if (c == kColourMarker) {
      shown.append(2, kColourMarker);
    } else if (c == kTab) {
      // The width depends on what is shown so far: after three characters it is five blanks, after
      // eight it is eight more.
      shown.append(kTabStop - shown.size() % kTabStop, ' ');
    } else if (is_text_byte(c)) {
      shown += c;
    }
  }
  return store::rtrim(shown);
}

bool has_unshowable_bytes(std::string_view stored) {
  for (const char c : stored) {
    if (!is_text_byte(c) && c != kColourCode && c != kTab) return true;
  }
  return false;
}

std::string stored_form(std::string_view shown) {
  const std::string text = store::rtrim(shown);
  std::string stored;
  stored.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kColourMarker) {
      stored += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == kColourMarker) {
      // Pairs are taken from the left, so "|||1" is stored as one "|" followed by byte 3 and "1".
      stored += kColourMarker;
      ++i;
    } else {
      stored += kColourCode;
    }
  }
  return stored;
}

int visible_length(std::string_view shown) {
  int length = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // "|1ab" counts 2 and "||" counts 1; a lone "|" at the very end has no selector and counts as
    // a character.
    if (shown[i] == kColourMarker && i + 1 < shown.size()) {
      if (shown[i + 1] == kColourMarker) ++length;
      ++i;
    } else {
      ++length;
    }
  }
  return length;
}

}  // namespace tw::editor
