// The layer's own side of whole files (platform/WholeFile.h), for its writers
// of host files: the registry roots, shell links and desktop entries, copies.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/Types.h"

namespace Platform::Internal {

// The mode and owner a whole file gets.
enum class WholeMode {
  kOfTarget,       // a target that is there keeps its own; a new one gets the mode less the umask
  kOfTargetExact,  // the same, but a new one gets exactly the mode
  kGiven,          // the mode less the umask and the writer's own, whatever the target had (a copy's)
};

// A whole file for a host path (platform/WholeFile.h: a link's file is
// written, a read-only file refused, the one a folder that takes no new file
// holds written in place); INVALID_HANDLE_VALUE with the last error when it
// cannot be made. The whole files of the same target that killed writers
// left are removed first.
HANDLE CreateWholeFile(const std::string& hostTarget, mode_t mode, WholeMode how = WholeMode::kOfTarget);

// Writes all the bytes through WriteFile; 0 or the Windows error.
DWORD WriteAllBytes(HANDLE file, const void* bytes, std::size_t size);

// Syncs a whole file and gives it its target's name, closing the handle, and
// syncs the target's folder (one written in place: writes its bytes over the
// target and syncs it); 0 or the first failure's Windows error (the file is
// then removed). With `replace` false the file takes the name only where
// nothing has it yet (ERROR_FILE_EXISTS otherwise).
DWORD KeepWholeFile(HANDLE file, bool replace = true);

// Writes bytes to a host file as a whole file; 0 or the Windows error (the
// target is then as it was). With `replace` false a file that is there
// already (or comes meanwhile) is never replaced: ERROR_FILE_EXISTS.
DWORD WriteWholeFile(const std::string& hostTarget, const void* bytes, std::size_t size, mode_t mode,
                     WholeMode how = WholeMode::kOfTarget, bool replace = true);

// Makes a folder (mkdir with `mode`, less the umask) and syncs the folder it
// is made in, so that its name outlasts a power cut; 0 or the errno.
int MakeFolder(const std::string& hostPath, mode_t mode);

}  // namespace Platform::Internal
