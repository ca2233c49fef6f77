#include "game/WholeFile.h"

#include "core/FileStream.h"
#include "platform/Windows.h"

namespace Game {

bool ReplaceFileWhole(const std::string& path, const std::function<bool(IIOStream&)>& write) {
  const std::string temporary = path + ".tmp";
  bool ok = false;
  {
    Vek::IO::FileStream file(temporary.c_str(), 2);
    if (!file.IsOpen()) return false;
    ok = write(file);
    ok = file.Flush() && ok;
    file.Close();
  }
  const std::u16string from = Vek::IO::FileStream::ToLongPath(Vek::string(temporary.c_str())),
                       to = Vek::IO::FileStream::ToLongPath(Vek::string(path.c_str()));
  if (ok) ok = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!ok) DeleteFileW(from.c_str());
  return ok;
}

bool MakeParentFolder(const std::string& path) {
  const size_t end = path.find_last_of("\\/");
  if (end == std::string::npos || end == 0) return true;
  const std::u16string folder = Vek::IO::FileStream::ToLongPath(Vek::string(path.substr(0, end).c_str()));
  return CreateDirectoryW(folder.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace Game
