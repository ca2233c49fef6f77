// Libraries: LoadLibraryA, GetProcAddress and FreeLibrary over the layer's
// built-in modules and the host's shared libraries. A name such as
// "winmm.dll" or "dsound.dll" resolves to the module the layer registers
// under it, never to a file. Any other name is a plug-in library: a bare
// file name ("SoundPlug.dll"), or a path right in the application folder,
// names the host library "libSoundPlug.so" in the folder of the executable;
// it is never looked for in a search path or the current folder. Every
// other name fails with ERROR_MOD_NOT_FOUND (126).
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
