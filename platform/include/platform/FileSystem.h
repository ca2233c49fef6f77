// Folders and file searches: FindFirstFileExW, FindNextFileW, FindClose,
// CreateDirectoryW, RemoveDirectoryW, CopyFileW, GetFileTime, GetFileSizeEx
// and FileTimeToSystemTime.
//
// Names go through the path mapping of platform/Paths.h and failures set the
// Windows error codes of platform/Errors.h, as the other file calls do.
#pragma once

#include "platform/File.h"
#include "platform/Time.h"
#include "platform/Types.h"

inline constexpr int MAX_PATH = 260;
inline constexpr DWORD ERROR_DIRECTORY = 267;  // a folder name was expected

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic, FindExInfoMaxInfoLevel };
enum FINDEX_SEARCH_OPS { FindExSearchNameMatch, FindExSearchLimitToDirectories, FindExSearchLimitToDevices };

// Searches one folder for the names that match the last component of the
// pattern ("*" any run, "?" one character; letter case is ignored as the
// system's file names do). The folder's "." and ".." come first. Fails with
// ERROR_FILE_NOT_FOUND when nothing matches and ERROR_PATH_NOT_FOUND when the
// folder is missing. FindExInfoBasic leaves cAlternateFileName empty.
HANDLE FindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID findData, FINDEX_SEARCH_OPS search,
                        LPVOID searchFilter, DWORD additionalFlags);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE find);

// ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND when its
// parent folder is missing.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// The folder must be empty (ERROR_DIR_NOT_EMPTY).
BOOL RemoveDirectoryW(LPCWSTR path);
// Copies the bytes of a file; with failIfExists an existing target fails with
// ERROR_FILE_EXISTS. The copy is a whole file beside the target
// (platform/WholeFile.h), so a failed copy never leaves half a file.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

// The creation time is the birth time where the file system keeps it, else
// the earliest of the file's times (platform/FileInfo.h).
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// FILETIME (100 ns since 1601, UTC) to calendar fields, UTC; FALSE for
// values beyond the year 30827.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);

namespace Platform {
// Whole-name match of a search pattern: "*" any run of characters, "?" one;
// ASCII letters compared without regard to case when asked.
bool MatchWildcard(const char* pattern, const char* name, bool ignoreCase);
// The host file descriptor behind a file handle of CreateFileW, -1 for any
// other handle. For the layer's own calls.
int HostFileDescriptor(HANDLE file);
}  // namespace Platform
