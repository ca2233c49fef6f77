/*
 * Converts Unix file times to FILETIME counts of 100 ns since 1601 and answers attribute queries
 * by path. GetFileAttributesExW maps the path, stats it and passes the result to FillAttributes.
 * CreationTime picks a creation time from what the file system records, and both its routes end in
 * FileTimeFromUnix.
 */
#include "platform/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/FileAttributes.h"

using Platform::Internal::Fail;

namespace Platform {

FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  // The offset is added while the sum is still signed, so times between 1601 and 1970, negative in
  // Unix terms, convert correctly. Second 0 with 250 ns gives 116444736000000002.
  std::uint64_t ticks = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000u +
                        static_cast<std::uint64_t>(nanoseconds / 100);
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

namespace {
FILETIME FromStatx(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, static_cast<long>(t.tv_nsec)); }

bool EarlierStamp(const struct statx_timestamp& a, const struct statx_timestamp& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
}  // namespace

FILETIME CreationTime(int folder, const char* path, int flags, const struct stat& st) {
  struct statx x;
  if (statx(folder, path, flags, STATX_BTIME | STATX_BASIC_STATS, &x) == 0) {
    // statx can succeed without a birth time, so the mask decides whether stx_btime may be read.
    // Otherwise the earliest of the three other stamps stands in.
    if (x.stx_mask & STATX_BTIME) return FromStatx(x.stx_btime);
    struct statx_timestamp earliest = x.stx_mtime;
    for (const struct statx_timestamp& t : {x.stx_ctime, x.stx_atime})
      if (EarlierStamp(t, earliest)) earliest = t;
    return FromStatx(earliest);
  }
  // When statx fails, the caller's stat result supplies the same earliest-of-three choice.
  struct timespec earliest = st.st_mtim;
  for (const struct timespec& t : {st.st_ctim, st.st_atim})
    if (t.tv_sec < earliest.tv_sec || (t.tv_sec == earliest.tv_sec && t.tv_nsec < earliest.tv_nsec)) earliest = t;
  return FileTimeFromUnix(earliest.tv_sec, earliest.tv_nsec);
}

}  // namespace Platform

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (auto err = Platform::Faults::Check("GetFileAttributesExW")) return Fail(err, FALSE);
  if (!fileName || !info || level != GetFileExInfoStandard) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  Platform::HostPath host = Platform::ToHostPath(fileName);
  if (!host) return Fail(host.error, FALSE);
  struct stat st;
  // stat follows symbolic links, so a dangling link fails here.
  if (stat(host.path.c_str(), &st) != 0) return Fail(Platform::FileErrorFromErrno(errno, host.path), FALSE);
  Platform::Internal::FillAttributes(*static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info), host.path, st);
  return TRUE;
}
