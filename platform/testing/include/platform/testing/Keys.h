// Test control of the keyboard state the layer keeps.
#pragma once

namespace Platform::Test {

// Forgets every key and button state (all up, Caps Lock off), as the layer's
// reset does.
void ResetKeyState();

}  // namespace Platform::Test
