// Files: CreateFileW, ReadFile, WriteFile, FlushFileBuffers, GetFileSize,
// SetFilePointerEx, CloseHandle, and the process's folders
// (GetCurrentDirectoryW, GetModuleFileNameW).
//
// Names go through the path mapping of platform/Paths.h; failures set the
// Windows error codes the callers test for. File handles are numbers from a
// table that never hands out a value twice, so a stale handle stays invalid.
// Sharing is enforced between the handles of this process: an open that the
// share mode of an open handle (or its own share mode against an open
// handle's access) does not allow fails with ERROR_SHARING_VIOLATION.
#pragma once

#include <string>
#include <vector>

#include "platform/FileInfo.h"
#include "platform/Types.h"

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_READ_DATA = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Only synchronous calls exist; an OVERLAPPED argument must be null.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Opens or creates a file. FILE_APPEND_DATA without GENERIC_WRITE gives a
// handle whose every write lands at the end of the file. Folders cannot be
// opened (ERROR_ACCESS_DENIED). On success the last error is
// ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found the file,
// else 0.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reading at the end of the file succeeds with fewer bytes (or none).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);
// The low 32 bits of the size (the high ones into *high when given);
// INVALID_FILE_SIZE with ERROR_INVALID_HANDLE for a handle that is not a file.
DWORD GetFileSize(HANDLE file, LPDWORD high);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);
BOOL CloseHandle(HANDLE object);

// The current folder in drive form. With a buffer that is too small (or
// none) answers the length needed including the terminating 0; else copies
// the text and answers its length without the 0.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
// The path of the executable (module null or GetModuleHandleA(nullptr)) in
// drive form. A buffer that is too small gets the truncated, terminated text;
// the answer is then the buffer size and the error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
