// Test control of the built-in libraries that LoadLibraryA resolves
// ("dsound.dll", "winmm.dll").
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/Module.h"

namespace Platform::Test {

// Makes the built-in library `name` export only `exports`, by name, as a
// library of the machine that lacks the others would; so it stays until
// ResetModules or the layer's reset.
void ReplaceModule(std::string_view name, const std::vector<std::pair<const char*, FARPROC>>& exports);
// No library loaded, the built-in ones only, as the layer's reset leaves them.
void ResetModules();

}  // namespace Platform::Test
