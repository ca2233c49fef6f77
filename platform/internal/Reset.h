// One reset of the whole layer, for test programs (platform_testing calls it
// after every test): windows and classes, the window manager's state, keys,
// GDI objects, the display, open files, modules, faults, the headless host's
// script and clock, the log. Handle values are not rewound.
#pragma once

namespace Platform::Internal {

void ResetLayer();

// The resets of the parts, each beside the state it resets; ResetLayer calls
// them all. A part with state of its own adds its reset here and to ResetLayer.
void ResetWindows();        // Window.cpp: windows, classes and posted messages, without messages to them
void ResetWindowManager();  // WindowManager.cpp: activation, focus, quit, cursor, loaded icons, message boxes
void ResetGdi();            // Gdi.cpp: every object but the stock ones, the system palette
void ResetFiles();          // File.cpp: open files are closed, the executable path is the process's own

}  // namespace Platform::Internal
