// The resets of the parts of the layer, each beside the state it resets:
// test control's reset of the whole layer (platform/testing/Reset.cpp) calls
// them all.
#pragma once

namespace Platform::Internal {

void ResetRegistry();       // Registry.cpp: loaded roots and open keys forgotten, the user's data folder again
void ResetShell();          // Shell.cpp: COM uninitialised
void ResetSystemFacts();    // System.cpp: the facts the system queries answer go back to their defaults

}  // namespace Platform::Internal
