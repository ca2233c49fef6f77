/*
 * Resolves a relative name by joining it to the source folders in list order and probing the disk
 * afresh on each call, so nothing found earlier is remembered. OpenFile and LocateFile share the
 * search in Find, but log an empty folder list separately from a missing file. Callers of Find
 * turn a null name into empty text first.
 */
#include "core/FileLocator.h"

#include "core/Debug.h"
#include "core/PathUtil.h"
#include "core/WinUtil.h"

namespace Vek::IO {

FileLocator& FileLocator::Instance() {
  static FileLocator locator;
  return locator;
}

void FileLocator::AddSourceFolder(const char* folder) { folders_.push_back(folder ? folder : ""); }

void FileLocator::RemoveSourceFolder(const char* folder) {
  const Vek::string gone(folder ? folder : "");
  folders_.remove(gone);
}

Vek::string FileLocator::Find(const char* name) const {
  for (const Vek::string& folder : folders_) {
    Vek::string path = Vek::PathUtil::Append(folder, name, Vek::PathUtil::kPathSeparators);
    if (Win::Util::FileExists(path)) return path;
  }
  return Vek::string();
}

bool FileLocator::FileExists(const char* name) { return Find(name ? name : "").Length() != 0; }

const char* FileLocator::LocateFile(const char* name) {
  // Allocated once and never deleted, so code running in static destructors at exit can still use
  // it.
  static Vek::string* result = new Vek::string();  // shared by all callers
  if (!name) name = "";
  result->Clear();
  if (folders_.empty()) {
    LogToViewer("Vek::IO::FileLocator::LocateFile No source folders given when trying to open %s", name);
    return result->CStr();
  }
  *result = Find(name);
  if (result->Length() == 0) LogToViewer("Vek::IO::FileLocator::LocateFile File not found %s", name);
  return result->CStr();
}

bool FileLocator::OpenFile(const char* name, FileStream& stream) {
  if (!name) name = "";
  if (folders_.empty()) {
    LogToViewer("Vek::IO::FileLocator::OpenFile No source folders given when trying to open %s", name);
    return false;
  }
  const Vek::string path = Find(name);
  if (path.Length() == 0) {
    LogToViewer("Vek::IO::FileLocator::OpenFile File not found %s", name);
    return false;
  }
  // Find proved only that the file was there. Open can still fail, for instance when another
  // program denies shared reading.
  stream.Open(path, 1);
  return true;
}

}  // namespace Vek::IO
