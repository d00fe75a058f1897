#pragma once
// The abort code: what every input returns when the call is ending or the input was abandoned
// (the sysop's F1 or F10, a ';' or '%' at a hot key). Callers give up the current step.

#include <string>
#include <string_view>

namespace tw::terminal {

inline const std::string kAbort = std::string(1, '\x01');
[[nodiscard]] inline bool is_abort(std::string_view text) {
  return text == kAbort;
}

}  // namespace tw::terminal
