// Test control of scripted runs (the run an input script drives on the
// headless host, PELVORA_SCRIPT; see the README).
#pragma once

namespace Platform::Test {

// Begins the run of the script PELVORA_SCRIPT names, with its frames going
// to PELVORA_FRAMES, as the layer's start does: true when it plays (or no
// script is named), false when the script cannot be played.
bool BeginScriptedRun();

}  // namespace Platform::Test
