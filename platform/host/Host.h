// The one narrow interface between the platform layer and the machine.
//
// Two hosts exist: "headless" (virtual devices for tests and scripted runs)
// and "sdl" (a real window, input and sound). The environment setting
// PELVORA_HOST picks one; without it the real host is used where it is built.
// The interface grows as the layer needs the machine (clock, display, input,
// audio); only platform/ code calls it.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace Platform::Host {

class IHost {
 public:
  virtual ~IHost() = default;
  // The name PELVORA_HOST gives this host.
  virtual const char* Name() const = 0;
  // Turns what the machine has to say (keys, mouse, focus, close) into window
  // messages. Called by PeekMessageA before it looks at the queue.
  virtual void PumpEvents() {}
  // Waits a little for the machine to have something; false when nothing can
  // ever come (GetMessageA then stops waiting).
  virtual bool WaitForEvents() { return false; }
  // Shows a message box (texts in Windows-1252, `type` the MB_ flags) and
  // answers the button chosen (IDOK, IDCANCEL, IDYES, IDNO). Without a screen
  // it is answered with OK at once.
  virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type);
  // Lets the user choose a folder (title as given, `flags` the BIF_ flags);
  // false when the choice was cancelled, which is the answer without a dialog.
  virtual bool BrowseForFolder(HWND owner, const std::u16string& title, unsigned flags, std::u16string& folder);
};

// Makes the named host, or answers null for an unknown or unbuilt one.
IHost* CreateHost(std::string_view name);

// The host of this process: chosen and created on first use, never destroyed.
// An unknown PELVORA_HOST falls back to the default.
IHost& Current();

}  // namespace Platform::Host
