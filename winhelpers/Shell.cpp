/*
 * Looks up per-user or all-users folders in the registry, creates program groups in them and
 * writes shortcut files through COM. The desktop and program-menu functions first resolve their
 * folder, give up when it is empty, and otherwise pass everything to CreateShortcut. That function
 * opens a COM scope of its own, fills in a link object and saves it, so no state is kept between
 * calls.
 */
#include "winhelpers/Shell.h"

#include "core/PathUtil.h"
#include "platform/Shell.h"
#include "winhelpers/FileUtil.h"
#include "winhelpers/Registry.h"

namespace Win::Shell {
namespace {

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Releases a COM interface at the end of a scope.
template <typename T>
struct Releaser {
  T* p = nullptr;
  ~Releaser() {
    if (p) p->Release();
  }
};

// CoInitialize also succeeds on a thread that is already initialised, and that success still needs
// its own CoUninitialize. A failed call must not be balanced, hence the flag.
struct ComScope {
  bool ok = SUCCEEDED(CoInitialize(nullptr));
  ~ComScope() {
    if (ok) CoUninitialize();
  }
};

}  // namespace

Vek::string ShellFolder(const Vek::string& folderName, bool currentUser) {
  Vek::string value;
  const Vek::string name = currentUser ? folderName : Vek::string("Common ") + folderName;
  RegistryUtil::ReadString(currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, kShellFolders, name, value);
  return value;
}

Vek::string ProgramsFolder(bool currentUser) { return ShellFolder("Programs", currentUser); }

Vek::string CurrentVersionValue(const Vek::string& valueName) {
  Vek::string value;
  // A failed read returns here, so the separator is only added to a value that was really read.
  if (!RegistryUtil::ReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", valueName, value))
    return Vek::string();
  return Vek::PathUtil::AddSeparator(value, "\\/");
}

Vek::string ShortcutFileName(const Vek::string& folder, const Vek::string& linkName) {
  Vek::string name = folder;
  // The length is tested first because Length() - 1 has no valid index in an empty name.
  // "C:\Links" and "App" give "C:\Links\App.lnk".
  if (name.Length() > 0 && name[name.Length() - 1] != '\\' && name[name.Length() - 1] != '/') name += "\\";
  return name + linkName + ".lnk";
}

bool CreateShortcut(const Vek::string& folder, const Vek::string& linkName, const Vek::string& target,
                    const char* iconFile, int iconIndex, const char* arguments) {
  // Declared before the two interface holders so that it is destroyed after them: both interfaces
  // must be released before COM is closed.
  ComScope com;
  if (!com.ok) return false;
  Releaser<IShellLinkW> link;
  Releaser<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link.p))) ||
      FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))))
    return false;
  link.p->SetPath(UTF8ToWide(target).c_str());
  link.p->SetWorkingDirectory(UTF8ToWide(Vek::PathUtil::ParentDirectory(target, "\\/")).c_str());
  if (arguments) link.p->SetArguments(UTF8ToWide(arguments).c_str());
  if (iconFile) link.p->SetIconLocation(UTF8ToWide(iconFile).c_str(), iconIndex);
  // The save replaces an earlier file as a whole, so it is not deleted first.
  const std::u16string name = UTF8ToWide(ShortcutFileName(folder, linkName));
  return SUCCEEDED(file.p->Save(name.c_str(), FALSE));
}

bool CreateDesktopShortcut(const Vek::string& linkName, const Vek::string& target, const char* iconFile, int iconIndex,
                           bool currentUser) {
  const Vek::string desktop = ShellFolder("Desktop", currentUser);
  // An empty folder would make ShortcutFileName return a bare file name, and the link would land
  // in the current directory.
  if (desktop.Length() == 0) return false;
  return CreateShortcut(desktop, linkName, target, iconFile, iconIndex, nullptr);
}

bool CreateProgramShortcut(const Vek::string& linkName, const Vek::string& target, const char* arguments,
                           const char* iconFile, int iconIndex, bool currentUser) {
  const Vek::string programs = ProgramsFolder(currentUser);
  if (programs.Length() == 0) return false;
  return CreateShortcut(programs, linkName, target, iconFile, iconIndex, arguments);
}

bool CreateProgramGroup(const Vek::string& groupName, bool currentUser) {
  Vek::string folder = ProgramsFolder(currentUser);
  if (folder.Length() == 0) return false;
  folder += "\\";
  if (groupName.Length() > 0) folder += groupName;
  // A group that already exists counts as success. With an empty group name the folder tested, and
  // made if missing, is the program menu itself.
  if (Util::DirectoryExists(folder)) return true;
  return Util::CreateSubDir(folder, "\\/");
}

}  // namespace Win::Shell
