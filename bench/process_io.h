#pragma once
// What this process has asked of the kernel so far, as /proc/self/io counts it: the read calls it
// made and the bytes it handed to write calls (a benchmark takes the difference around its work).

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace tw::bench {

// One counter of /proc/self/io by its name ("syscr:", "wchar:"); 0 when there is none.
inline int64_t process_io(std::string_view counter) {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == counter) return value;
  return 0;
}

inline int64_t read_calls() {
  return process_io("syscr:");
}
inline int64_t bytes_written() {
  return process_io("wchar:");
}

}  // namespace tw::bench
