#pragma once
// The run-time errors of the PC: what a failed DOS call or a bad value raises. The board's phase
// handlers catch them and report their number, as the run-time of the board's era numbered them.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tw::platform {

enum class ErrorNumber : int16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(ErrorNumber number, const std::string& what)
      : std::runtime_error(what), number_(number) {}
  [[nodiscard]] ErrorNumber number() const { return number_; }
  [[nodiscard]] int code() const { return static_cast<int>(number_); }

 private:
  ErrorNumber number_;
};

// Maps a POSIX errno from a file operation to the error number the board reports.
[[nodiscard]] ErrorNumber error_number_from_errno(int err, bool is_directory_lookup);

}  // namespace tw::platform
