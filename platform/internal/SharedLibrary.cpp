/*
 * Turns a plug-in's name into the path of a .so file beside the running executable, and loads it
 * through dlopen. PluginFile refuses a name by giving an empty text, which OpenSharedLibrary
 * answers with null, so the two can be chained without a test between them. The handle then serves
 * SharedLibrarySymbol until CloseSharedLibrary gives it back.
 */
#include "platform/internal/SharedLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/internal/Log.h"

namespace Platform::Internal {
namespace {

// The folder of the running executable (host form, no trailing '/').
std::string ApplicationFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no terminating zero, so the text is built from the returned length; a failure
  // (-1) gives an empty folder, and PluginFile then refuses every name.
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Folds `text` only, so `end` must be given in lower case.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (Platform::AsciiLower(text[text.size() - end.size() + i]) != end[i]) return false;
  return true;
}

}  // namespace

std::string PluginFile(std::string_view name) {
  const std::string folder = ApplicationFolder();
  if (folder.empty() || name.empty()) return {};
  std::string_view bare = name;
  const auto separator = name.find_last_of("\\/:");
  if (separator != std::string_view::npos) {
    // A path is taken only when it names a file right in the application folder.
    const HostPath host = ToHostPath(name);
    if (!host) return {};
    const auto slash = host.path.rfind('/');
    if (slash == std::string::npos || host.path.substr(0, slash) != folder) return {};
    bare = name.substr(separator + 1);
  }
  if (bare.empty() || bare.find("..") != std::string_view::npos) return {};
  std::string_view stem = bare;
  // "Plug.DLL" leaves "Plug" and "a.b.dll" leaves "a.b", but "a.b" alone is refused for its other
  // extension.
  if (EndsWithNoCase(stem, ".dll")) {
    stem.remove_suffix(4);
  } else if (stem.find('.') != std::string_view::npos) {
    return {};
  }
  if (stem.empty()) return {};
  for (char c : stem)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>\"|?*").find(c) != std::string_view::npos)
      return {};
  return folder + "/lib" + std::string(stem) + ".so";
}

void* OpenSharedLibrary(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return nullptr;
  // RTLD_NOW makes a missing function fail here instead of at its first call; RTLD_LOCAL keeps the
  // plug-in's symbols from resolving those of libraries loaded later.
  void* library = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    Log(std::string("LoadLibraryA: ") + (why ? why : hostPath.c_str()));
  }
  return library;
}

void* SharedLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseSharedLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace Platform::Internal
