#include "platform/Resource.h"
#include "platform/internal/Handles.h"

#include "platform/Errors.h"
#include "platform/internal/Faults.h"

#include <vector>

namespace {

struct Entry {
  Platform::ResourceKey type;
  Platform::ResourceKey name;
  const void* data;
  DWORD size;
  bool live;
};

// Never destroyed: resources stay reachable during process exit.
std::vector<Entry>& Entries() {
  static auto* entries = new std::vector<Entry>();
  return *entries;
}

char16_t Lower(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; }

bool Matches(const Platform::ResourceKey& key, LPCWSTR wanted) {
  if (IS_INTRESOURCE(wanted)) return key.text.empty() && key.id == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
  if (key.text.empty()) return false;
  std::size_t i = 0;
  for (; wanted[i] != 0; ++i)
    if (i >= key.text.size() || Lower(key.text[i]) != Lower(wanted[i])) return false;
  return i == key.text.size();
}

bool KnownModule(HMODULE module) { return module == nullptr || module == Platform::ExecutableModule(); }

// HRSRC values are entry numbers + 1, so a removed entry's handle stays
// invalid (numbers are never handed out again).
Entry* FromHandle(HRSRC resource) {
  const auto n = reinterpret_cast<ULONG_PTR>(resource);
  auto& entries = Entries();
  if (n == 0 || n > entries.size() || !entries[n - 1].live) return nullptr;
  return &entries[n - 1];
}

const BYTE kNoBytes = 0;

}  // namespace

namespace Platform {

HMODULE ExecutableModule() {
  static const HMODULE module = Internal::NewHandle<HMODULE>();
  return module;
}

unsigned RegisterResource(const ResourceKey& type, const ResourceKey& name, const void* data, DWORD size) {
  auto& entries = Entries();
  entries.push_back(Entry{type, name, data != nullptr ? data : &kNoBytes, data != nullptr ? size : 0, true});
  return static_cast<unsigned>(entries.size());
}

void UnregisterResource(unsigned registration) {
  auto& entries = Entries();
  if (registration > 0 && registration <= entries.size()) entries[registration - 1].live = false;
}

}  // namespace Platform

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (auto err = Platform::Faults::Check("GetModuleHandleA")) {
    SetLastError(err);
    return nullptr;
  }
  if (moduleName != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return Platform::ExecutableModule();
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (auto err = Platform::Faults::Check("FindResourceW")) {
    SetLastError(err);
    return nullptr;
  }
  if (!KnownModule(module) || name == nullptr || type == nullptr) {
    SetLastError(module && !KnownModule(module) ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto& entries = Entries();
  bool typeKnown = false;
  for (std::size_t i = entries.size(); i > 0; --i) {
    const Entry& e = entries[i - 1];
    if (!e.live || !Matches(e.type, type)) continue;
    typeKnown = true;
    if (Matches(e.name, name)) return reinterpret_cast<HRSRC>(static_cast<ULONG_PTR>(i));
  }
  SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (auto err = Platform::Faults::Check("LoadResource")) {
    SetLastError(err);
    return nullptr;
  }
  const Entry* e = KnownModule(module) ? FromHandle(resource) : nullptr;
  if (!e) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The caller gets the registered bytes themselves; they are only read.
  return const_cast<void*>(e->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const Entry* e = KnownModule(module) ? FromHandle(resource) : nullptr;
  if (!e) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return e->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
