// The layer's own side of whole files (platform/WholeFile.h), for its writers
// of host files: the registry roots, shell links and desktop entries, copies.
#pragma once

#include "platform/Types.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace Platform::Internal {

// A whole file for a host path, made with `mode` (less the umask);
// INVALID_HANDLE_VALUE with the last error when it cannot be made.
HANDLE CreateWholeFile(const std::string& hostTarget, mode_t mode);

// Writes all the bytes through WriteFile; 0 or the Windows error.
DWORD WriteAllBytes(HANDLE file, const void* bytes, std::size_t size);

// Syncs a whole file and gives it its target's name, closing the handle; 0
// or the first failure's Windows error (the file is then removed). With
// `replace` false the file takes the name only where nothing has it yet
// (ERROR_FILE_EXISTS otherwise).
DWORD KeepWholeFile(HANDLE file, bool replace = true);

// Whether `name`, in the folder of a file named `targetName`, is a whole file
// of that target's (one that a program killed half-way left behind).
bool IsWholeFileOf(const std::string& name, const std::string& targetName);

}  // namespace Platform::Internal
