// Plug-in libraries: shared libraries of the host, found only in the
// application folder (the folder of the running executable).
#pragma once

#include <string>
#include <string_view>

namespace Platform::Internal {

// The host file a plug-in name stands for: "SoundPlug.dll" (or "SoundPlug")
// is "<application folder>/libSoundPlug.so". The name must be a bare file
// name, or a path whose folder is the application folder; anything else
// (another folder, "..", another extension) gives an empty text.
std::string PluginFile(std::string_view name);

// The host's loader. Open answers null when the file cannot be loaded (the
// reason goes to the layer's log).
void* OpenSharedLibrary(const std::string& hostPath);
void* SharedLibrarySymbol(void* library, const char* name);
void CloseSharedLibrary(void* library);

}  // namespace Platform::Internal
