#include "platform/FileMove.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/internal/Faults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  if (auto err = Platform::Faults::Check("MoveFileExW")) {
    SetLastError(err);
    return FALSE;
  }
  if (!existingFileName || !newFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Platform::HostPath from = Platform::ToHostPath(existingFileName);
  Platform::HostPath to = Platform::ToHostPath(newFileName);
  if (!from || !to) {
    SetLastError(!from ? from.error : to.error);
    return FALSE;
  }
  struct stat st;
  if (stat(from.path.c_str(), &st) != 0) {
    SetLastError(Platform::FileErrorFromErrno(errno, from.path));
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(to.path.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (std::rename(from.path.c_str(), to.path.c_str()) != 0) {
    SetLastError(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : Platform::FileErrorFromErrno(errno, to.path));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (auto err = Platform::Faults::Check("DeleteFileW")) {
    SetLastError(err);
    return FALSE;
  }
  Platform::HostPath path = Platform::ToHostPath(fileName);
  if (!path) {
    SetLastError(path.error);
    return FALSE;
  }
  struct stat st;
  if (stat(path.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(path.path.c_str()) != 0) {
    SetLastError(Platform::FileErrorFromErrno(errno, path.path));
    return FALSE;
  }
  return TRUE;
}
