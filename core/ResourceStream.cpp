#include "core/ResourceStream.h"

#include <string>

#include "core/Conversion.h"
#include "platform/Resource.h"

namespace Win::Helpers {

namespace {

// A name or type as the resource calls take it: an id passes as it is, a
// text is converted to UTF-16 (held in storage while the call runs).
LPCWSTR ResourceArgument(const char* value, std::u16string& storage) {
  if (IS_INTRESOURCE(value)) return MAKEINTRESOURCEW(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value)));
  storage = Vek::Conversion::UTF8ToUTF16(Vek::string(value));
  return storage.c_str();
}

}  // namespace

MemoryStream ResourceToStream(HMODULE module, const char* name, const char* type) {
  std::u16string nameText, typeText;
  const LPCWSTR typeArg = ResourceArgument(type, typeText);
  const LPCWSTR nameArg = ResourceArgument(name, nameText);
  HRSRC resource = FindResourceW(module, nameArg, typeArg);
  if (resource == nullptr) return MemoryStream();
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return MemoryStream();
  return MemoryStream(LockResource(loaded), SizeofResource(module, resource), 1);
}

}  // namespace Win::Helpers
