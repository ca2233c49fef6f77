// Event objects for tests, as a program makes them for DirectSound's
// position notifications (IDirectSoundNotify), which the layer's sound
// device signals; WaitForSingleObject and CloseHandle take them.
#pragma once

#include "platform/File.h"

// A manual-reset event stays signalled until ResetEvent; an auto-reset one
// is reset by the wait it ends. Names are not shared between calls.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL ResetEvent(HANDLE event);
