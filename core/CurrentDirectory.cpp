/*
 * Asks Windows for the working directory twice, first for its length, then for the text, and
 * returns it as UTF-8.
 */
#include <vector>

#include "core/Conversion.h"
#include "core/WinUtil.h"
#include "platform/File.h"

namespace Win::Util {

Vek::string CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::vector<WCHAR> buffer(length + 2, 0);
  GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  return Vek::Conversion::UTF16ToUTF8(std::u16string(buffer.data()));
}

}  // namespace Win::Util
