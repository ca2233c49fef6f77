// Path mapping between the Windows paths the program sees and host paths.
//
// Windows -> host: a "\\?\" prefix and a drive ("C:") are dropped, '\' becomes
// '/'. Every drive stands for the host's root, so "Z:\home\me\a.txt" is
// "/home/me/a.txt"; a path without a drive keeps its meaning (relative paths
// stay relative to the host's current folder).
// Host -> Windows: absolute host paths are answered in drive form
// ("/home/me" -> "Z:\home\me"), '/' becomes '\'.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace Platform {

struct HostPath {
  std::string path;  // UTF-8 host path; empty when error is set
  DWORD error = 0;   // Windows error code for a path that cannot name anything

  explicit operator bool() const { return error == 0; }
};

// The drive letter absolute host paths are given.
inline constexpr char kHostDrive = 'Z';

// Maps a Windows path (UTF-16, or UTF-8 for the narrow calls) to a host path.
// Fails with ERROR_PATH_NOT_FOUND for an empty path, ERROR_BAD_NETPATH for a
// network path ("\\server\share") and ERROR_INVALID_NAME for characters a
// Windows name cannot hold (< > " | ? * and control characters). The text
// ends at its first 0 unit; a null pointer counts as empty.
HostPath ToHostPath(std::u16string_view windowsPath);
HostPath ToHostPath(const WCHAR* windowsPath);
HostPath ToHostPath(std::string_view windowsPath);
HostPath ToHostPath(const char* windowsPath);

// Maps a host path to the Windows form the program sees.
std::u16string ToWindowsPath(std::string_view hostPath);
std::string ToWindowsPathA(std::string_view hostPath);

// Windows error code for a failed file call on hostPath. ENOENT is told apart
// by the folder the name lives in: when that folder exists the final
// component is missing (ERROR_FILE_NOT_FOUND), otherwise a folder on the way
// is (ERROR_PATH_NOT_FOUND).
DWORD FileErrorFromErrno(int err, const std::string& hostPath);

}  // namespace Platform
