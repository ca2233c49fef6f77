// File attributes: GetFileAttributesExW.
//
// The creation time of a file, here and in GetFileTime and the find calls,
// is its birth time where the file system keeps it (statx); where it keeps
// none, the earliest of its other times stands in.
#pragma once

#include <sys/stat.h>

#include "platform/Types.h"

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
using LPWIN32_FILE_ATTRIBUTE_DATA = WIN32_FILE_ATTRIBUTE_DATA*;

// Fills a WIN32_FILE_ATTRIBUTE_DATA for a file or folder. On failure answers
// FALSE with the Windows error code set (ERROR_FILE_NOT_FOUND when the folder
// exists but the name does not, ERROR_PATH_NOT_FOUND when a folder on the way
// is missing, ERROR_INVALID_PARAMETER for a null argument or another level).
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);

namespace Platform {
// Seconds and nanoseconds since 1970 as a FILETIME (100 ns units since 1601).
FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds);
// The creation time that the file calls answer (as statx takes the file:
// `folder`, `path` and `flags`; `st` its stat record): the birth time where
// the file system keeps one; elsewhere the earliest of the times it has (last
// change of the contents, of the status, last access).
FILETIME CreationTime(int folder, const char* path, int flags, const struct stat& st);
}  // namespace Platform
