/*
 * Creates a host by name and holds the one the process uses, which the first call of Current makes
 * and later calls share.
 */
#include "platform/host/Host.h"

#include "platform/host/Headless.h"
#include "platform/host/Sdl.h"

#include <cstdlib>

namespace Platform::Host {

int IHost::ShowMessageBox(HWND, const char*, const char*, unsigned) {
  constexpr int kOk = 1;
  return kOk;
}

bool IHost::BrowseForFolder(HWND, const std::u16string&, unsigned, std::u16string&) { return false; }

IHost* CreateHost(std::string_view name) {
  if (name == "headless") return new Headless();
  if (name == "sdl") return CreateSdlHost();
  return nullptr;
}

IHost& Current() {
  static IHost* host = [] {
    const char* wanted = std::getenv("PELVORA_HOST");
    // An unset or unknown name leaves null, so the choice falls to sdl and, where that gives none,
    // to headless.
    IHost* chosen = wanted ? CreateHost(wanted) : nullptr;
    if (!chosen) chosen = CreateHost("sdl");
    if (!chosen) chosen = CreateHost("headless");
    return chosen;
  }();
  return *host;
}

}  // namespace Platform::Host
