// The application's data folder below the user's AppData folder.
#include <string>

#include "core/Conversion.h"
#include "core/PathUtil.h"
#include "shell/Rondel.h"
#include "winhelpers/FileUtil.h"
#include "winhelpers/Shell.h"

namespace {

using Vek::PathUtil::kPathSeparators;

// The stored application data name, as wide text.
std::u16string& AppDataName() {
  // Built on first use and empty until SetAppDataFolder stores a name.
  static std::u16string name;
  return name;
}

Vek::string UserAppData() { return Win::Shell::ShellFolder("AppData", true); }

}  // namespace

// The name is stored first, so AppDataFile uses it even when this returns false.
bool Rondel::SetAppDataFolder(const Vek::string& name) {
  AppDataName() = Vek::Conversion::UTF8ToUTF16(name);
  const Vek::string folder = Vek::PathUtil::Append(UserAppData(), name, kPathSeparators) + "\\";
  Win::Util::CreateSubDir(folder, kPathSeparators);
  // Asks the disk instead of relying on CreateSubDir, so a folder that already existed counts as
  // success.
  return Win::Util::DirectoryExists(folder);
}

// Only composes the path, without checking that the file exists.
Vek::string Rondel::AppDataFile(const Vek::string& name) {
  const Vek::string appName = Vek::Conversion::UTF16ToUTF8(AppDataName());
  return Vek::PathUtil::Append(Vek::PathUtil::Append(UserAppData(), appName, kPathSeparators), name, kPathSeparators);
}
