// Libraries: LoadLibraryA, GetProcAddress and FreeLibrary over the layer's
// built-in modules. A name such as "winmm.dll" or "dsound.dll" resolves to
// the module the layer registers under it, never to a file; any other name
// fails with ERROR_MOD_NOT_FOUND (126).
#pragma once

#include "platform/Types.h"

// An exported function as GetProcAddress answers it: cast to its real type.
using FARPROC = void (*)();

// The module of a name: case does not matter and ".dll" may be left out.
// Loading a loaded module answers the same handle and counts one more load.
HMODULE LoadLibraryA(LPCSTR name);
// An export by name, or by ordinal (MAKEINTRESOURCEA); null with
// ERROR_PROC_NOT_FOUND (127), or ERROR_INVALID_HANDLE for a handle that is
// not a loaded module.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Counts one load less; at none the handle is no longer valid.
BOOL FreeLibrary(HMODULE module);
