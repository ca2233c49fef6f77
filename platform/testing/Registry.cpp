/*
 * Points the registry at a host folder, and forgets the loaded roots and open keys of the earlier
 * one.
 */
#include "platform/testing/Registry.h"

#include "platform/internal/RegistryState.h"

namespace Platform::Registry {

void SetFolder(const std::string& hostFolder) {
  TheRegistry().folder = hostFolder;
  Reload();
}

void Reload() {
  State& s = TheRegistry();
  for (LoadedRoot& root : s.roots) root.Forget();
  s.open.clear();
}

}  // namespace Platform::Registry
