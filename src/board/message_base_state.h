#pragma once
// What the message base keeps between the caller's visits during one call.

#include <cstdint>

namespace tw::board {

struct MessageBaseState {
  // The caller's place among the subs open to them, counted from 1; it starts at 1 for every
  // call.
  int16_t sub_position = 1;
};

}  // namespace tw::board
