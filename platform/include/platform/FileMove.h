// Moving, renaming and deleting files by name.
#pragma once

#include "platform/Types.h"

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;

// Renames a file (or a folder) within one volume. Without
// MOVEFILE_REPLACE_EXISTING an existing target fails with
// ERROR_ALREADY_EXISTS; with it, an existing file is replaced. A move to
// another volume fails with ERROR_NOT_SAME_DEVICE (no copy is made).
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
BOOL DeleteFileW(LPCWSTR fileName);
