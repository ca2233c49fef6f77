/*
 * Loads modules by name and counts the loads of each handle. RegisterModule stores the built-in
 * ones, LoadLibraryA gives a module a handle, GetProcAddress searches it and FreeLibrary drops it
 * at the last load. A built-in entry has a module and no library, a plug-in the reverse, and
 * GetProcAddress chooses its search by that. The tables loaded and loadedByName have to change
 * together, because LoadLibraryA takes a value from one as the key of the other.
 */
#include "platform/Module.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Resource.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/Modules.h"
#include "platform/internal/SharedLibrary.h"

using Platform::Internal::Fail;

namespace Platform::Internal {

ModuleTable& Modules() {
  static ModuleTable* table = new ModuleTable();  // never destroyed: modules may be freed during exit
  return *table;
}

namespace {

using Loaded = LoadedModule;

ModuleTable& Raw() { return Modules(); }

ModuleTable& Table() {
  ModuleTable& t = Raw();
  if (!t.builtinsRegistered) {
    // Set before the call, because RegisterModule comes through Table as well: a registration made
    // during the call would otherwise start the whole round again.
    t.builtinsRegistered = true;
    RegisterBuiltinModules();
  }
  return t;
}

// The table key of a module name: lower case, with ".dll" when it has no
// extension. Empty for a name with a folder part (a file, never built in).
std::string KeyOf(std::string_view name) {
  // "WINMM" becomes "winmm.dll" and "Foo.drv" becomes "foo.drv", while "plug\\foo.dll" gives an
  // empty key.
  if (name.find_first_of("\\/:") != std::string_view::npos) return {};
  std::string key = Platform::AsciiLowerText(name);
  if (!key.empty() && key.find('.') == std::string::npos) key += ".dll";
  return key;
}

}  // namespace

void RegisterModule(std::string_view name, std::vector<ModuleExport> exports) {
  const std::string key = KeyOf(name);
  if (key.empty()) return;
  auto module = std::make_shared<Module>();
  module->exports = std::move(exports);
  // Registering a name again replaces the module for later loads.
  Table().registered[key] = std::move(module);
}

}  // namespace Platform::Internal

namespace I = Platform::Internal;

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER, nullptr);
  if (auto err = Platform::Faults::Check("LoadLibraryA")) return Fail(err, nullptr);
  I::ModuleTable& t = I::Table();
  const std::string key = I::KeyOf(name);
  auto byName = t.loadedByName.find(key);
  // LoadLibraryA stores no empty name, so a name with a folder part finds nothing here and goes on
  // to the plug-in search.
  if (byName != t.loadedByName.end()) {
    ++t.loaded[byName->second].loads;
    return reinterpret_cast<HMODULE>(byName->second);
  }
  auto it = t.registered.find(key);
  if (!key.empty() && it != t.registered.end()) {
    const std::uintptr_t value = I::NewHandleValue();
    t.loaded[value] = I::Loaded{it->second, nullptr, 1};
    t.loadedByName[key] = value;
    return reinterpret_cast<HMODULE>(value);
  }
  // A plug-in library: only from the application folder.
  const std::string file = I::PluginFile(name);
  if (file.empty()) return Fail(ERROR_MOD_NOT_FOUND, nullptr);
  // Plug-ins are entered under the file that PluginFile answers, so two names that lead to the
  // same file share one handle and one count.
  auto loadedFile = t.loadedByName.find(file);
  if (loadedFile != t.loadedByName.end()) {
    ++t.loaded[loadedFile->second].loads;
    return reinterpret_cast<HMODULE>(loadedFile->second);
  }
  void* library = I::OpenSharedLibrary(file);
  if (!library) return Fail(ERROR_MOD_NOT_FOUND, nullptr);
  const std::uintptr_t value = I::NewHandleValue();
  t.loaded[value] = I::Loaded{nullptr, library, 1};
  t.loadedByName[file] = value;
  return reinterpret_cast<HMODULE>(value);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  I::ModuleTable& t = I::Table();
  auto it = t.loaded.find(reinterpret_cast<std::uintptr_t>(module));
  if (it == t.loaded.end()) return Fail(ERROR_INVALID_HANDLE, nullptr);
  if (!name) return Fail(ERROR_PROC_NOT_FOUND, nullptr);
  // A pointer value below 65536 is an ordinal and not an address, so name must not be read as text
  // in that case.
  const bool byOrdinal = IS_INTRESOURCE(name);
  if (it->second.library) {
    // Plug-in libraries export by name only.
    void* symbol = byOrdinal ? nullptr : I::SharedLibrarySymbol(it->second.library, name);
    if (!symbol) return Fail(ERROR_PROC_NOT_FOUND, nullptr);
    return reinterpret_cast<FARPROC>(symbol);
  }
  const auto& exports = it->second.module->exports;
  const auto found = std::find_if(exports.begin(), exports.end(), [&](const I::ModuleExport& e) {
    // An export whose ordinal is 0 can be found by name only.
    if (byOrdinal) return e.ordinal != 0 && e.ordinal == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return std::string_view(e.name) == name;
  });
  if (found == exports.end()) return Fail(ERROR_PROC_NOT_FOUND, nullptr);
  return found->function;
}

BOOL FreeLibrary(HMODULE module) {
  I::ModuleTable& t = I::Table();
  const auto value = reinterpret_cast<std::uintptr_t>(module);
  auto it = t.loaded.find(value);
  if (it == t.loaded.end()) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (--it->second.loads == 0) {
    I::CloseSharedLibrary(it->second.library);
    t.loaded.erase(it);
    // The entry in loaded does not carry its name, so the name is found through the handle value.
    // Each handle is entered under one name, so the search can stop at the first.
    for (auto n = t.loadedByName.begin(); n != t.loadedByName.end(); ++n)
      if (n->second == value) {
        t.loadedByName.erase(n);
        break;
      }
  }
  return TRUE;
}
