#include "platform/testing/Registry.h"

#include "platform/internal/RegistryFolder.h"

namespace Platform::Registry {

void SetFolder(const std::string& hostFolder) { Internal::SetRegistryFolder(hostFolder); }

void Reload() { Internal::ReloadRegistry(); }

}  // namespace Platform::Registry
