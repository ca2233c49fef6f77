/*
 * Tests for a path by asking Windows for its attributes and sorting the error codes when that
 * fails.
 */
#include "core/WinUtil.h"

#include "core/Conversion.h"
#include "platform/Errors.h"
#include "platform/FileInfo.h"

namespace Win::Util {

bool FileExists(const Vek::string& path) {
  // Behind this prefix Windows does not normalise the path, so forward slashes and ".." are not
  // resolved.
  std::u16string wide = u"\\\\?\\" + Vek::Conversion::UTF8ToUTF16(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return true;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return false;
    default: return true;
  }
}

}  // namespace Win::Util
