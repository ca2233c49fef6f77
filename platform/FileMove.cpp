/*
 * Moves and deletes files by mapping wide paths to host paths and calling rename or unlink. Checks
 * made beforehand give the errors that those calls would not produce by themselves.
 */
#include "platform/FileMove.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"

using Platform::Internal::Fail;

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  if (auto err = Platform::Faults::Check("MoveFileExW")) return Fail(err, FALSE);
  if (!existingFileName || !newFileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  Platform::HostPath from = Platform::ToHostPath(existingFileName);
  Platform::HostPath to = Platform::ToHostPath(newFileName);
  if (!from || !to) return Fail(!from ? from.error : to.error, FALSE);
  struct stat st;
  if (stat(from.path.c_str(), &st) != 0) return Fail(Platform::FileErrorFromErrno(errno, from.path), FALSE);
  // rename replaces an existing file silently, so the target is looked up first unless replacing
  // was requested. lstat makes even a dangling link count as existing.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(to.path.c_str(), &st) == 0)
    return Fail(ERROR_ALREADY_EXISTS, FALSE);
  // rename cannot cross file systems; that case gets its own error and no copy is attempted.
  if (std::rename(from.path.c_str(), to.path.c_str()) != 0)
    return Fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : Platform::FileErrorFromErrno(errno, to.path), FALSE);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (auto err = Platform::Faults::Check("DeleteFileW")) return Fail(err, FALSE);
  Platform::HostPath path = Platform::ToHostPath(fileName);
  if (!path) return Fail(path.error, FALSE);
  struct stat st;
  // A link to a folder is refused too, because stat follows it. A failed stat is not final: a
  // dangling link can still be unlinked.
  if (stat(path.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (unlink(path.path.c_str()) != 0) return Fail(Platform::FileErrorFromErrno(errno, path.path), FALSE);
  return TRUE;
}
