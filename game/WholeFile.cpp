/*
 * Creates the directory part of a file path through the Windows API.
 */
#include "game/WholeFile.h"

#include "core/FileStream.h"
#include "platform/Windows.h"

namespace Game {

bool MakeParentFolder(const std::string& path) {
  const size_t end = path.find_last_of("\\/");
  // A bare file name, or one directly below the root, needs no folder made.
  if (end == std::string::npos || end == 0) return true;
  const std::u16string folder = Vek::IO::FileStream::ToLongPath(Vek::string(path.substr(0, end).c_str()));
  return CreateDirectoryW(folder.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace Game
