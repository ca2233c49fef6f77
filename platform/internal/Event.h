// Event objects: CreateEventA, SetEvent, ResetEvent; WaitForSingleObject
// (platform/Process.h) and CloseHandle (platform/File.h) take them too. The
// layer's sound device signals them for position notifications.
#pragma once

#include "platform/File.h"
#include "platform/Types.h"

// A manual-reset event stays signalled until ResetEvent; an auto-reset one
// is reset by the wait it ends. Names are not shared between calls.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

namespace Platform {
// For WaitForSingleObject: whether the handle is an event; when it is,
// signalled answers its state (and an auto-reset event that was signalled
// is reset).
bool TakeEvent(HANDLE handle, bool& signalled);
// For CloseHandle: true when the handle was an event, now closed.
bool CloseEventHandle(HANDLE handle);
}  // namespace Platform

namespace Platform::Internal {
void ResetEvents();
}  // namespace Platform::Internal
