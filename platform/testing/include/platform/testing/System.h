// Test control of the facts the system queries answer (platform/System.h).
#pragma once

namespace Platform::System {

// The facts back to Default(), as the layer's reset does.
void ResetFacts();

}  // namespace Platform::System
