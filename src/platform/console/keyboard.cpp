/*
 * Queues keys first in, first out; type() splits a byte run into keys, and a NUL ending the run is
 * queued as a one-byte key.
 */
#include "platform/console/keyboard.h"

namespace tw::platform {

std::string KeyBuffer::inkey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyBuffer::type(std::string_view keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      push(std::string{'\0', keys[i + 1]});
      ++i;
    } else {
      push(std::string(1, keys[i]));
    }
  }
}

}  // namespace tw::platform
