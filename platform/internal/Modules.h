// The built-in module table behind LoadLibraryA (platform/Module.h).
//
// A part of the layer that implements a library registers its exports:
//   Platform::Internal::RegisterModule("winmm.dll", {{"timeGetTime", Export(&timeGetTime)}});
// from its registration function, which RegisterBuiltinModules
// (internal/BuiltinModules.cpp) calls once, the first time the table is used.
#pragma once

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
void RegisterModule(std::string_view name, std::vector<ModuleExport> exports);
// Removes a module (tests register their own).
void UnregisterModule(std::string_view name);

// Calls the registration function of every built-in module.
void RegisterBuiltinModules();
// Registers "winmm.dll" with its joystick exports (Joystick.cpp).
void RegisterWinmm();

// Back to the start: no module loaded, the built-in modules only.
void ResetModules();

}  // namespace Platform::Internal
