/*
 * Swaps a module's exports for a test's own functions, and empties the module table again.
 */
#include "platform/testing/Modules.h"

#include "platform/internal/Modules.h"
#include "platform/internal/SharedLibrary.h"

namespace Platform::Test {

void ReplaceModule(std::string_view name, const std::vector<std::pair<const char*, FARPROC>>& exports) {
  std::vector<Internal::ModuleExport> kept;
  for (const auto& [exportName, function] : exports) kept.push_back({exportName, function});
  Internal::RegisterModule(name, std::move(kept));
}

void ResetModules() {
  Internal::ModuleTable& table = Internal::Modules();
  // Closed before the table is replaced, which drops the library handles needed for it.
  for (auto& [handle, loaded] : table.loaded) Internal::CloseSharedLibrary(loaded.library);
  table = Internal::ModuleTable();
}

}  // namespace Platform::Test
