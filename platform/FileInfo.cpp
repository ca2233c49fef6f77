#include "platform/FileInfo.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/internal/Faults.h"

#include <sys/stat.h>

#include <cerrno>

namespace Platform {

FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  std::uint64_t ticks = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000u +
                        static_cast<std::uint64_t>(nanoseconds / 100);
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace Platform

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (auto err = Platform::Faults::Check("GetFileAttributesExW")) {
    SetLastError(err);
    return FALSE;
  }
  if (!fileName || !info || level != GetFileExInfoStandard) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Platform::HostPath host = Platform::ToHostPath(fileName);
  if (!host) {
    SetLastError(host.error);
    return FALSE;
  }
  struct stat st;
  if (stat(host.path.c_str(), &st) != 0) {
    SetLastError(Platform::FileErrorFromErrno(errno, host.path));
    return FALSE;
  }
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  // The host keeps no creation time; the last change of the contents stands in.
  data->ftCreationTime = Platform::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  data->ftLastAccessTime = Platform::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  data->ftLastWriteTime = data->ftCreationTime;
  std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  return TRUE;
}
