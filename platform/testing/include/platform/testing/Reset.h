// One reset of the whole layer, as the shared test main makes after every
// test: windows and classes, the window manager's state, keys, GDI objects,
// the display, open files, modules, faults, the headless host's script and
// clock, the log, and the test control's own records (the message boxes and
// folder dialogs seen). Handle values are not rewound.
#pragma once

namespace Platform::Test {

void ResetLayer();

}  // namespace Platform::Test
