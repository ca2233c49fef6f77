// Where the registry keeps its roots, for the layer's own use and its test
// control.
#pragma once

#include <string>

namespace Platform::Internal {

// The folder the roots are kept in: a host folder the files go straight
// into, or (empty) the user's data folder again. Forgets every loaded root
// and open key, so the next use reads the files again as a new process would.
void SetRegistryFolder(const std::string& hostFolder);
// Forgets the loaded roots and open keys (the files stay).
void ReloadRegistry();

}  // namespace Platform::Internal
