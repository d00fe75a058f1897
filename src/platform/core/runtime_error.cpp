/*
 * Turns a POSIX errno into the board's error number with one stateless switch, an unlisted value
 * falling to kDeviceIoError.
 */
#include "platform/core/runtime_error.h"

#include <cerrno>

namespace tw::platform {

ErrorNumber error_number_from_errno(int err, bool is_directory_lookup) {
  switch (err) {
    // The flag matters for ENOENT alone: it gives 76 for a directory lookup and 53 for a file.
    case ENOENT:
      return is_directory_lookup ? ErrorNumber::kPathNotFound : ErrorNumber::kFileNotFound;
    case ENOTDIR:
      return ErrorNumber::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorNumber::kDiskFull;
    case EMFILE:
    case ENFILE:
      return ErrorNumber::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
      return ErrorNumber::kPathFileAccessError;
    case ENAMETOOLONG:
      return ErrorNumber::kBadFileName;
    case EIO:
    default:
      return ErrorNumber::kDeviceIoError;
  }
}

}  // namespace tw::platform
