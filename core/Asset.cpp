/*
 * Folds two names and compares them; null matches nothing, not even null.
 */
#include "core/Asset.h"

namespace Ostra::Asset {

bool OsAsset::IsProperty(const char* name, const char* property) {
  if (name == nullptr || property == nullptr) return false;
  // Uppercasing first makes letters that share a capital equal.
  return ToLower(ToUpper(Vek::string(name))) == ToLower(ToUpper(Vek::string(property)));
}

}  // namespace Ostra::Asset
