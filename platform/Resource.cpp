/*
 * Keeps registered resources in one process-wide table and serves them through the Win32 resource
 * calls. Registering an entry yields a number, and that number cast to HRSRC is the handle the
 * find functions return and the load and size functions look up again. The table stores the
 * caller's pointer, not a copy, so the bytes must stay in place as long as anyone may load them.
 */
#include "platform/Resource.h"

#include <limits>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/ResourceTable.h"

using Platform::Internal::Fail;

// The table is allocated on first use and not destroyed, so it can be reached from static
// initialisers and during exit.
Platform::Internal::ResourceTable& Platform::Internal::Resources() {
  static auto* table = new ResourceTable();
  return *table;
}

namespace {

using Entry = Platform::Internal::ResourceEntry;
using Platform::Internal::ResourceTable;

ResourceTable& Entries() { return Platform::Internal::Resources(); }

bool Matches(const Platform::ResourceKey& key, LPCWSTR wanted) {
  if (IS_INTRESOURCE(wanted))
    return key.text.empty() && key.id == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
  if (key.text.empty()) return false;
  // A wanted text longer than the key fails inside the loop before the key is read past its end; a
  // shorter one fails the length test after it. Against the key "MENU", "menus" fails at i = 4 and
  // "men" stops at i = 3.
  std::size_t i = 0;
  for (; wanted[i] != 0; ++i)
    if (i >= key.text.size() || Platform::AsciiLower(key.text[i]) != Platform::AsciiLower(wanted[i])) return false;
  return i == key.text.size();
}

bool KnownModule(HMODULE module) { return module == nullptr || module == Platform::ExecutableModule(); }

// HRSRC values are registration numbers, so a removed entry's handle stays
// invalid.
Entry* FromHandle(HRSRC resource) {
  const auto n = reinterpret_cast<ULONG_PTR>(resource);
  auto& entries = Entries().entries;
  // The range test comes before the cast, which would otherwise cut a 64-bit value such as
  // 0x100000001 down to 1 and find a different entry.
  auto it = n <= std::numeric_limits<unsigned>::max() ? entries.find(static_cast<unsigned>(n)) : entries.end();
  return it == entries.end() ? nullptr : &it->second;
}

// Gives an entry registered with null data an address, because a null result from LoadResource
// means failure.
const BYTE kNoBytes = 0;

}  // namespace

namespace Platform {

HMODULE ExecutableModule() {
  static const HMODULE module = Internal::NewHandle<HMODULE>();
  return module;
}

unsigned RegisterResource(const ResourceKey& type, const ResourceKey& name, const void* data, DWORD size) {
  return RegisterResource(type, name, 0, data, size);
}

unsigned RegisterResource(const ResourceKey& type, const ResourceKey& name, WORD language, const void* data,
                          DWORD size) {
  ResourceTable& table = Entries();
  // 0 is no handle: after the numbers wrap (4 billion registrations) it is
  // passed over.
  if (++table.last == 0) ++table.last;
  const unsigned registration = table.last;
  table.entries.emplace(registration,
                        Entry{type, name, data != nullptr ? data : &kNoBytes, data != nullptr ? size : 0, language});
  return registration;
}

void UnregisterResource(unsigned registration) { Entries().entries.erase(registration); }

}  // namespace Platform

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (auto err = Platform::Faults::Check("GetModuleHandleA")) return Fail(err, nullptr);
  if (moduleName != nullptr) return Fail(ERROR_MOD_NOT_FOUND, nullptr);
  return Platform::ExecutableModule();
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return Platform::FindResourceIn(module, name, type, -1);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  return Platform::FindResourceIn(module, name, type, language);
}

HRSRC Platform::FindResourceIn(HMODULE module, LPCWSTR name, LPCWSTR type, int language) {
  if (auto err = Platform::Faults::Check("FindResourceW")) return Fail(err, nullptr);
  if (!KnownModule(module) || name == nullptr || type == nullptr)
    return Fail(module && !KnownModule(module) ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER, nullptr);
  const auto& entries = Entries().entries;
  bool typeKnown = false;
  // Walks from the highest registration number down, so of two entries with the same type and
  // name, say 3 and 7, the later one (7) is found. A negative language accepts an entry of
  // whichever language.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const Entry& e = it->second;
    if (!Matches(e.type, type)) continue;
    typeKnown = true;
    if (Matches(e.name, name) && (language < 0 || e.language == language))
      return reinterpret_cast<HRSRC>(static_cast<ULONG_PTR>(it->first));
  }
  SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (auto err = Platform::Faults::Check("LoadResource")) return Fail(err, nullptr);
  const Entry* e = KnownModule(module) ? FromHandle(resource) : nullptr;
  if (!e) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, nullptr);
  // The caller gets the registered bytes themselves; they are only read.
  return const_cast<void*>(e->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const Entry* e = KnownModule(module) ? FromHandle(resource) : nullptr;
  if (!e) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, 0);
  return e->size;
}

// FALSE is the success result in the Win32 contract, and the bytes still belong to whoever
// registered them.
BOOL FreeResource(HGLOBAL) { return FALSE; }
