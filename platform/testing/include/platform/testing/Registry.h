// Test control of the registry (platform/Registry.h): the folder its roots
// are kept in, and a fresh read of them as a new process would make.
#pragma once

#include <string>

namespace Platform::Registry {

// The folder the roots are kept in (a host path; the files go straight into
// it). Forgets every loaded root and closes every open key, so the next use
// reads the files again. An empty path goes back to the user's data folder,
// as the layer's reset does.
void SetFolder(const std::string& hostFolder);
// Forgets the loaded roots and open keys (the files stay).
void Reload();

}  // namespace Platform::Registry
