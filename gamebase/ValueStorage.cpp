/*
 * Joins a name, with null taken as empty text, to one of two folders; each operation returns text
 * from one function-level static that all instances share.
 */
#include "gamebase/ValueStorage.h"

#include "core/PathUtil.h"

namespace Vek::Gamebase {

namespace {

Vek::string Joined(const Vek::string& folder, const char* name) {
  return Vek::PathUtil::Append(folder, Vek::string(name != nullptr ? name : ""), "\\/");
}

}  // namespace

const char* ValueStorage::UserFile(const char* name) {
  static Vek::string path;
  path = Joined(userFolder_, name);
  return path.CStr();
}

const char* ValueStorage::AppFile(const char* name) {
  static Vek::string path;
  path = Joined(appFolder_, name);
  return path.CStr();
}

}  // namespace Vek::Gamebase
