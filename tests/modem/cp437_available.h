#pragma once
// Whether the code page 437 tables are in this build yet (they come with the console's work).

#include <stdexcept>
#include <string>

#include "platform/core/cp437.h"

namespace tw::platform::testing {

inline bool cp437_available() {
  try {
    std::string out;
    append_utf8(out, U'\u2500');
    return unicode_to_cp437(U'\u2500') == 0xC4;
  } catch (const std::logic_error&) {
    return false;
  }
}

}  // namespace tw::platform::testing
