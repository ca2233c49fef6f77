/*
 * Keeps a last error code for each thread and translates host errno values into Windows error
 * codes; the translation leaves the stored code alone.
 */
#include "platform/Errors.h"

#include <cerrno>

namespace {
DWORD& LastError() {
  // One thread's failure cannot overwrite the code another thread is about to read.
  static thread_local DWORD code = ERROR_SUCCESS;
  return code;
}
}  // namespace

DWORD GetLastError() { return LastError(); }

void SetLastError(DWORD code) { LastError() = code; }

DWORD PlatformErrorFromErrno(int err) {
  switch (err) {
    // Zero must stay success: KeepInPlace passes the result of CopyBytes through here without
    // testing it first.
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EIO: return ERROR_IO_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ELOOP: return ERROR_BAD_PATHNAME;
    // An errno not listed still gives a nonzero code, so a caller testing for zero never takes a
    // failure for success.
    default: return ERROR_INVALID_FUNCTION;
  }
}
