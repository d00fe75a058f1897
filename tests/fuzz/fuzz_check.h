#pragma once
// The fuzz targets' check: a broken promise stops the run on the spot, and the fuzzer keeps the
// input that broke it.

namespace tw::fuzz {

inline void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace tw::fuzz
