/*
 * Implements folder searches, folder creation and removal, file copying, and queries for file
 * times and sizes on top of POSIX calls. A search reads the whole folder at once and stores its
 * matches in a shared table under a new handle; FindNextFileW then steps through that stored list
 * until FindClose erases it. Copying writes to a separate whole file that takes the target's name
 * at the end. FileTimeToSystemTime is pure arithmetic and touches no file.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/FileInfo.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/FileAttributes.h"
#include "platform/internal/FileTable.h"
#include "platform/internal/Handles.h"
#include "platform/internal/WholeFile.h"
#include "platform/internal/WideText.h"

namespace {

using Platform::Internal::Fail;

using Search = Platform::Internal::FileSearch;
using Platform::Internal::Searches;
using Platform::Internal::SearchTable;

void Fill(WIN32_FIND_DATAW& data, const std::string& name, const std::string& path, const struct stat& st) {
  // Clearing first also supplies the name's terminator: at most MAX_PATH - 1 units are copied, so
  // a 300-unit name keeps 259 and the last element stays zero.
  std::memset(&data, 0, sizeof data);
  Platform::Internal::FillAttributes(data, path, st);
  const std::u16string wide = Platform::Utf8ToUtf16(name);
  const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
  std::memcpy(data.cFileName, wide.data(), n * sizeof(WCHAR));
}

}  // namespace

Platform::Internal::SearchTable& Platform::Internal::Searches() {
  // The table is allocated once and never deleted, so it stays usable while other static objects
  // are being destroyed at exit.
  static auto* table = new SearchTable();
  return *table;
}

namespace Platform {

// Matches greedily and backtracks only to the latest star, so it needs no recursion. With "*ab"
// against "aab", the star first covers nothing and 'b' fails against the second 'a'; the star then
// takes one character and the remaining "ab" matches.
bool MatchWildcard(const char* pattern, const char* name, bool ignoreCase) {
  auto same = [ignoreCase](char a, char b) {
    return ignoreCase ? Platform::AsciiLower(a) == Platform::AsciiLower(b) : a == b;
  };
  const char* star = nullptr;  // the pattern position after the last star
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      // A star at the end of the pattern accepts whatever is left of the name.
      if (!pattern[1]) return true;
      // Remember where to restart: the pattern just after the star, and the name position up to
      // which the star has matched so far.
      star = ++pattern;
      resume = name;
      continue;
    }
    if (*pattern == '?' || same(*pattern, *name)) {
      ++pattern;
      ++name;
      continue;
    }
    // With no star to widen, a mismatch is final. Otherwise the star swallows one more character
    // and the rest of the pattern is tried again from there.
    if (!star) return false;
    pattern = star;
    name = ++resume;
  }
  while (*pattern == '*') ++pattern;
  // The name is used up, so only trailing stars, which can match nothing, may remain in the
  // pattern.
  return *pattern == 0;
}

}  // namespace Platform

HANDLE FindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID findData, FINDEX_SEARCH_OPS search, LPVOID,
                        DWORD) {
  if (auto err = Platform::Faults::Check("FindFirstFileExW")) return Fail(err, INVALID_HANDLE_VALUE);
  if (!pattern || !findData || level >= FindExInfoMaxInfoLevel || search != FindExSearchNameMatch)
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::u16string text(pattern);
  // The four-character long-path prefix is removed before splitting, since its own backslashes and
  // question mark would otherwise be taken as part of the pattern.
  if (text.rfind(u"\\\\?\\", 0) == 0) text.erase(0, 4);
  // The wildcards live in the last component only; the folder is mapped alone.
  const size_t cut = text.find_last_of(u"\\/");
  const std::u16string folder = cut == std::u16string::npos ? u"" : text.substr(0, cut + 1);
  const std::string name = Platform::Utf16ToUtf8(cut == std::u16string::npos ? text : text.substr(cut + 1));
  std::string hostFolder = ".";
  if (!folder.empty() && !(folder.size() == 3 && folder[1] == u':')) {
    const Platform::HostPath host = Platform::ToHostPath(folder);
    if (!host) return Fail(host.error, INVALID_HANDLE_VALUE);
    hostFolder = host.path.empty() ? "/" : host.path;
  } else if (!folder.empty()) {
    hostFolder = "/";
  }
  // A pattern ending in a separator names no entry to look for.
  if (name.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  DIR* dir = opendir(hostFolder.c_str());
  if (!dir) {
    const int err = errno;
    return Fail(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : PlatformErrorFromErrno(err),
                INVALID_HANDLE_VALUE);
  }
  Search found;
  // Names are collected and the folder closed before any matching, so an open search holds no
  // descriptor and does not see later changes to the folder's list.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  // "." and ".." first, then the names in the order the host lists them.
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "." || n == ".."; });
  for (const std::string& n : names) {
    if (!Platform::MatchWildcard(name.c_str(), n.c_str(), true)) continue;
    struct stat st;
    const std::string path = hostFolder + "/" + n;
    // lstat is the fallback that keeps dangling links in the results. An entry that fails both
    // calls, for instance one deleted since the listing, is skipped.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAW data;
    Fill(data, n, path, st);
    found.entries.push_back(data);
  }
  if (found.entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  std::memcpy(findData, &found.entries[0], sizeof(WIN32_FIND_DATAW));
  // Entry 0 has just been given to the caller, so FindNextFileW must start at 1.
  found.next = 1;
  SearchTable& table = Searches();
  const std::uintptr_t handle = Platform::Internal::NewHandleValue();
  table.searches.emplace(handle, std::move(found));
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(handle);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
  if (auto err = Platform::Faults::Check("FindNextFileW")) return Fail(err, FALSE);
  auto& searches = Searches().searches;
  auto it = searches.find(reinterpret_cast<std::uintptr_t>(find));
  if (it == searches.end()) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!findData) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  Search& s = it->second;
  // Reaching the end leaves the search in the table, so further calls give the same error until
  // FindClose is called.
  if (s.next >= s.entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
  *findData = s.entries[s.next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  auto& searches = Searches().searches;
  // erase frees the stored entries along with the handle. It returns 0 for an unknown or already
  // closed handle, which makes a second close an error.
  if (searches.erase(reinterpret_cast<std::uintptr_t>(find)) == 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (auto err = Platform::Faults::Check("CreateDirectoryW")) return Fail(err, FALSE);
  const Platform::HostPath host = Platform::ToHostPath(path);
  if (!host) return Fail(host.error, FALSE);
  // MakeFolder returns an errno value, with 0 for success. A missing parent arrives as ENOENT and
  // is reported as a path error, not a file error.
  if (const int err = Platform::Internal::MakeFolder(host.path, 0777)) {
    if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (err == ENOENT || err == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    return Fail(PlatformErrorFromErrno(err), FALSE);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (auto err = Platform::Faults::Check("RemoveDirectoryW")) return Fail(err, FALSE);
  const Platform::HostPath host = Platform::ToHostPath(path);
  if (!host) return Fail(host.error, FALSE);
  if (rmdir(host.path.c_str()) != 0) {
    // errno is copied at once because later calls may overwrite it. POSIX lets rmdir report a
    // non-empty folder as EEXIST or ENOTEMPTY; the latter goes through the shared mapping below.
    const int err = errno;
    if (err == ENOTDIR) return Fail(ERROR_DIRECTORY, FALSE);
    if (err == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY, FALSE);
    return Fail(Platform::FileErrorFromErrno(err, host.path), FALSE);
  }
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  if (auto err = Platform::Faults::Check("CopyFileW")) return Fail(err, FALSE);
  const Platform::HostPath from = Platform::ToHostPath(existingFileName);
  if (!from) return Fail(from.error, FALSE);
  const Platform::HostPath to = Platform::ToHostPath(newFileName);
  if (!to) return Fail(to.error, FALSE);
  struct stat st;
  if (stat(from.path.c_str(), &st) != 0) return Fail(Platform::FileErrorFromErrno(errno, from.path), FALSE);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct stat target;
  if (stat(to.path.c_str(), &target) == 0) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
    if (S_ISDIR(target.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Equal device and inode numbers mean both paths reach one file, perhaps through a hard or
    // symbolic link, even when the names differ.
    if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  }
  const int in = open(from.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(Platform::FileErrorFromErrno(errno, from.path), FALSE);
  // The copy is a whole file beside the target: it takes the target's name
  // only once it is complete, with the mode of the file it copies.
  const HANDLE out = Platform::Internal::CreateWholeFile(to.path, st.st_mode & 0777,
                                                         Platform::Internal::WholeMode::kGiven);
  if (out == INVALID_HANDLE_VALUE) {
    // The error is saved before close, which could disturb it, and the source descriptor must be
    // released on this path as well.
    const DWORD err = GetLastError();
    close(in);
    return Fail(err, FALSE);
  }
  char buffer[65536];
  DWORD error = 0;
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    // A read interrupted by a signal has transferred nothing and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = PlatformErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    if ((error = Platform::Internal::WriteAllBytes(out, buffer, static_cast<size_t>(n)))) break;
  }
  close(in);
  if (error) {
    // A partial copy never reaches KeepWholeFile, the step that completes a copy.
    Platform::CloseWholeFile(out, FALSE);
    return Fail(error, FALSE);
  }
  // The caller's choice about replacing is passed on again here, since a target may have appeared
  // after the earlier stat.
  if ((error = Platform::Internal::KeepWholeFile(out, !failIfExists))) return Fail(error, FALSE);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  if (auto err = Platform::Faults::Check("GetFileTime")) return Fail(err, FALSE);
  const int fd = Platform::HostFileDescriptor(file);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail(PlatformErrorFromErrno(errno), FALSE);
  const FILETIME modified = Platform::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  // The empty path with AT_EMPTY_PATH makes statx examine the descriptor itself. Each of the three
  // outputs is optional and skipped when null.
  if (creation) *creation = Platform::CreationTime(fd, "", AT_EMPTY_PATH, st);
  if (lastAccess) *lastAccess = Platform::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (lastWrite) *lastWrite = modified;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  if (auto err = Platform::Faults::Check("GetFileSizeEx")) return Fail(err, FALSE);
  const int fd = Platform::HostFileDescriptor(file);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!size) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail(PlatformErrorFromErrno(errno), FALSE);
  size->QuadPart = static_cast<LONGLONG>(st.st_size);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
  // Values with the top bit set would be negative as signed 64-bit times and are rejected.
  if (ticks >= 0x8000000000000000ull) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const std::int64_t seconds = static_cast<std::int64_t>(ticks / 10000000u);
  std::int64_t days = seconds / 86400;
  const std::int64_t rest = seconds % 86400;
  // Days since 1601-01-01 (a Monday) to a civil date.
  const int weekday = static_cast<int>((days + 1) % 7);
  // The weekday had to be taken before this shift. Counting from 1 March puts the leap day at the
  // end of the year. For 1601-01-01, days becomes 584694, era 4 and doe 306; then yoe is 0, doy
  // 306, mp 10, day 1 and month 1.
  days += 584694;  // 1601-01-01 counted from 0000-03-01
  const std::int64_t era = days / 146097;
  const std::int64_t doe = days - era * 146097;
  // The corrections remove leap days before dividing by 365, giving a year of the era from 0 to
  // 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t year = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and five of them span 153 days, which lets integer division find
  // the month without a table.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year that began before them, so 1600 becomes
  // 1601 in the example.
  if (month <= 2) ++year;
  // Ticks just under the limit above reach year 30828, so this check is still needed. The output
  // is written only after it, leaving the structure untouched on failure.
  if (year > 30827) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  systemTime->wYear = static_cast<WORD>(year);
  systemTime->wMonth = static_cast<WORD>(month);
  // Sunday is 0; day 0 of the count gives 1, a Monday.
  systemTime->wDayOfWeek = static_cast<WORD>(weekday);
  systemTime->wDay = static_cast<WORD>(day);
  systemTime->wHour = static_cast<WORD>(rest / 3600);
  systemTime->wMinute = static_cast<WORD>(rest / 60 % 60);
  systemTime->wSecond = static_cast<WORD>(rest % 60);
  // Finer digits are dropped, not rounded: 12345678 ticks give 1 second and 234 milliseconds.
  systemTime->wMilliseconds = static_cast<WORD>(ticks / 10000u % 1000u);
  return TRUE;
}
