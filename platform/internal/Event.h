// Event objects: SetEvent; WaitForSingleObject (platform/Process.h) and
// CloseHandle (platform/File.h) take them too. The layer's sound device
// signals them for position notifications; the program makes them (test
// control makes them for tests: platform/testing/Events.h).
#pragma once

#include <cstdint>
#include <map>

#include "platform/File.h"
#include "platform/Types.h"

BOOL SetEvent(HANDLE event);

namespace Platform {
// For WaitForSingleObject: whether the handle is an event; when it is,
// signalled answers its state (and an auto-reset event that was signalled
// is reset).
bool TakeEvent(HANDLE handle, bool& signalled);
// For CloseHandle: true when the handle was an event, now closed.
bool CloseEventHandle(HANDLE handle);
}  // namespace Platform

namespace Platform::Internal {
// A manual-reset event stays signalled until it is reset; an auto-reset one
// is reset by the wait it ends.
struct EventObject {
  bool manualReset = false;
  bool signalled = false;
};
// The events by handle value. Never destroyed.
std::map<std::uintptr_t, EventObject>& Events();
}  // namespace Platform::Internal
