// A message loop for tests of scripted host events.
#pragma once

#include "platform/Windows.h"
#include "platform/testing/Script.h"

namespace PlatformTest {

// Runs the message loop, translating and dispatching, until WM_QUIT or until
// it waits with no scripted event left. False when it did not end.
inline bool RunScriptedLoop() {
  MSG msg;
  for (int guard = 0; guard < 1000; ++guard) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) return true;
    if (msg.message == WM_NULL && !msg.hwnd && Platform::Test::ScriptedEvents() == 0) return true;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return false;
}

}  // namespace PlatformTest
