// Every fault point of the layer, in one table: the platform calls a test can
// make fail (platform/testing/Faults.h). A call that can be made to fail
// starts with its check, and sets the error the real call reports:
//   if (auto err = Platform::Faults::Check("CreateFileW")) { SetLastError(err); return INVALID_HANDLE_VALUE; }
// (COM methods answer the armed value as their HRESULT). A new point is added
// here, with a test that arms it.
#pragma once

#include <string_view>

namespace Platform::Faults {

inline constexpr std::string_view kFaultPoints[] = {
    // files
    "CloseHandle", "CreateFileW", "DeleteFileW", "FlushFileBuffers", "GetCurrentDirectoryW",
    "GetFileAttributesExW", "GetFileSize", "GetModuleFileNameW", "MoveFileExW", "ReadFile", "SetFilePointerEx",
    "WriteFile",
    // memory, modules and resources
    "GlobalAlloc", "GetModuleHandleA", "FindResourceW", "LoadResource", "LoadLibraryA",
    // windows
    "CreateWindowExA", "FindWindowA", "RegisterClassA",
    // GDI
    "CreateCompatibleDC", "CreateDIBSection", "CreateFontA", "GetSystemPaletteEntries",
    // DirectDraw
    "DirectDrawCreate", "IDirectDraw::CreatePalette", "IDirectDraw::CreateSurface", "IDirectDraw::GetCaps",
    "IDirectDraw::GetDisplayMode", "IDirectDraw::RestoreDisplayMode", "IDirectDraw::SetCooperativeLevel",
    "IDirectDraw::SetDisplayMode", "IDirectDrawPalette::SetEntries", "IDirectDrawSurface::Flip",
    "IDirectDrawSurface::GetAttachedSurface", "IDirectDrawSurface::Lock", "IDirectDrawSurface::Restore",
    "IDirectDrawSurface::SetPalette",
};

constexpr bool IsFaultPoint(std::string_view call) {
  for (std::string_view point : kFaultPoints)
    if (point == call) return true;
  return false;
}

}  // namespace Platform::Faults
