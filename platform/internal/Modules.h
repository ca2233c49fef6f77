// The built-in module table behind LoadLibraryA (platform/Module.h).
//
// A part of the layer that implements a library registers its exports:
//   Platform::Internal::RegisterModule("winmm.dll", {{"timeGetTime", Export(&timeGetTime)}});
// from its registration function, which RegisterBuiltinModules
// (internal/BuiltinModules.cpp) calls once, the first time the table is used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Module.h"

namespace Platform::Internal {

struct ModuleExport {
  const char* name;
  FARPROC function;
  WORD ordinal = 0;  // 0: by name only
};

// Casts any function pointer to the form GetProcAddress answers.
template <typename Function>
FARPROC Export(Function* function) {
  return reinterpret_cast<FARPROC>(function);
}

// Adds (or replaces) a built-in module; `name` as LoadLibraryA is given it
// ("winmm.dll"). Modules already loaded keep their exports until freed.
// Tests register their own.
void RegisterModule(std::string_view name, std::vector<ModuleExport> exports);

// Calls the registration function of every built-in module.
void RegisterBuiltinModules();
// Registers "winmm.dll" with its joystick exports (Joystick.cpp).
void RegisterWinmm();

// The table: the modules registered and those loaded. Until its first use
// the built-in modules are not registered yet.
struct Module {
  std::vector<ModuleExport> exports;
};
struct LoadedModule {
  std::shared_ptr<const Module> module;  // a built-in module, or
  void* library = nullptr;               // a plug-in library of the host
  int loads = 0;
};
struct ModuleTable {
  bool builtinsRegistered = false;
  std::map<std::string, std::shared_ptr<const Module>> registered;  // by key name
  std::map<std::uintptr_t, LoadedModule> loaded;                    // by handle value
  std::map<std::string, std::uintptr_t> loadedByName;
};
ModuleTable& Modules();

}  // namespace Platform::Internal
