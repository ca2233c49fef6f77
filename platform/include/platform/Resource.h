// The executable's resources: GetModuleHandleA, FindResourceW, LoadResource,
// LockResource, SizeofResource, FreeResource.
//
// The table is filled before main runs by the code that the build generates
// from a resource list (cmake/PelvoraResources.cmake); tests register their
// own entries. Resource bytes are never copied: the pointer a lookup answers
// is the registered one and stays valid for as long as the entry is
// registered (for compiled-in resources, the whole run).
#pragma once

#include <string>

#include "platform/Types.h"

// A resource id in place of a name or type (values up to 0xFFFF).
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

// The module of the executable for a null name; no other module is loaded
// by name here (null with ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleA(LPCSTR moduleName);
// Finds a resource by name (or id) and type (or id) in the executable's
// table; names compare without regard to ASCII letter case. Null with
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The same in one language only (note the order: type before name).
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources stay loaded; answers FALSE like the system it models.
BOOL FreeResource(HGLOBAL loaded);

namespace Platform {

// The module handle of the executable itself.
HMODULE ExecutableModule();

// A resource type or name: an id (when text is empty) or a text.
struct ResourceKey {
  WORD id = 0;
  std::u16string text;

  ResourceKey(WORD value) : id(value) {}               // NOLINT: ids convert freely
  ResourceKey(const char16_t* value) : text(value) {}  // NOLINT: as do names
};

// Adds an entry to the executable's table (a later entry of the same type
// and name hides an earlier one) and answers a number for
// UnregisterResource. The bytes are not copied.
unsigned RegisterResource(const ResourceKey& type, const ResourceKey& name, const void* data, DWORD size);
// The same for one language (entries without one are language 0, neutral).
unsigned RegisterResource(const ResourceKey& type, const ResourceKey& name, WORD language, const void* data,
                          DWORD size);
void UnregisterResource(unsigned registration);
// FindResourceW (language -1: any) and FindResourceExW.
HRSRC FindResourceIn(HMODULE module, LPCWSTR name, LPCWSTR type, int language);

}  // namespace Platform
