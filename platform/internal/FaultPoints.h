// Every fault point of the layer, in one table: the platform calls a test can
// make fail (platform/testing/Faults.h). A call that can be made to fail
// starts with its check, and sets the error the real call reports:
//   if (auto err = Platform::Faults::Check("CreateFileW")) { SetLastError(err); return INVALID_HANDLE_VALUE; }
// (COM methods answer the armed value as their HRESULT). The name checked is
// a FaultPoint, made from a name of this table when the layer is compiled: a
// name that is not in it does not compile. A point is the call's own: a step
// of the layer's own that a test must fail on its own (a step of the
// whole-file writer, say) gets a point of its own rather than the point of
// the call it stands in for. A new point is added here, with a test that
// arms it.
#pragma once

#include <string_view>

namespace Platform::Faults {

inline constexpr std::string_view kFaultPoints[] = {
    // files
    "CloseHandle",
    "CreateFileW",
    "DeleteFileW",
    "FlushFileBuffers",
    "GetCurrentDirectoryW",
    "GetFileAttributesExW",
    "GetFileSize",
    "GetModuleFileNameW",
    "MoveFileExW",
    "ReadFile",
    "SetFilePointerEx",
    "WriteFile",
    // whole files ("WholeFileTemporary" refuses the file made beside the target,
    // as a folder that takes no new file does; "WholeFileMode" the owner and mode
    // it takes from the target; "WholeFileInPlace" the write over a target that
    // such a folder holds; "WholeFileSync" the sync of its bytes to the disk;
    // "WholeFileRename" the rename that gives it the target's name;
    // "FolderSync" the sync of a folder's names after a whole file took its
    // name there or a folder was made there, which is logged, not undone.
    // The open of a whole file checks "CreateFileW", as every open does, and
    // its writes "WriteFile")
    "WholeFileTemporary",
    "WholeFileMode",
    "WholeFileInPlace",
    "WholeFileSync",
    "WholeFileRename",
    "FolderSync",
    // memory, modules and resources
    "GlobalAlloc",
    "GetModuleHandleA",
    "FindResourceW",
    "LoadResource",
    "LoadLibraryA",
    // windows
    "CreateWindowExA",
    "FindWindowA",
    "RegisterClassA",
    // GDI
    "CreateCompatibleDC",
    "CreateDIBSection",
    "CreateFontA",
    "GetSystemPaletteEntries",
    // DirectDraw
    "DirectDrawCreate",
    "IDirectDraw::CreatePalette",
    "IDirectDraw::CreateSurface",
    "IDirectDraw::GetCaps",
    "IDirectDraw::GetDisplayMode",
    "IDirectDraw::RestoreDisplayMode",
    "IDirectDraw::SetCooperativeLevel",
    "IDirectDraw::SetDisplayMode",
    "IDirectDrawPalette::SetEntries",
    "IDirectDrawSurface::Flip",
    "IDirectDrawSurface::GetAttachedSurface",
    "IDirectDrawSurface::Lock",
    "IDirectDrawSurface::Restore",
    "IDirectDrawSurface::SetPalette",
    // DirectSound
    "DirectSoundCreate",
    "IDirectSound::SetCooperativeLevel",
    "IDirectSound::CreateSoundBuffer",
    "IDirectSound::DuplicateSoundBuffer",
    "IDirectSoundBuffer::GetCurrentPosition",
    "IDirectSoundBuffer::GetStatus",
    "IDirectSoundBuffer::Lock",
    "IDirectSoundBuffer::Unlock",
    "IDirectSoundBuffer::Play",
    "IDirectSoundBuffer::Stop",
    "IDirectSoundBuffer::SetCurrentPosition",
    "IDirectSoundBuffer::SetVolume",
    "IDirectSoundBuffer::SetPan",
    "IDirectSoundBuffer::SetFrequency",
    "IDirectSound3DBuffer::SetPosition",
    "IDirectSound3DListener::SetPosition",
    "IDirectSound3DListener::SetOrientation",
    "IDirectSound3DListener::SetVelocity",
    "IDirectSoundNotify::SetNotificationPositions",
    // folders, searches and file information
    "CopyFileW",
    "CreateDirectoryW",
    "FindFirstFileExW",
    "FindNextFileW",
    "GetFileSizeEx",
    "GetFileTime",
    "RemoveDirectoryW",
    "GlobalReAlloc",
    // code pages
    "MultiByteToWideChar",
    "WideCharToMultiByte",
    // registry ("RegistrySave" stops a root file's write half-way, as a crash would)
    "RegCreateKeyExW",
    "RegDeleteKeyW",
    "RegDeleteValueW",
    "RegOpenKeyExW",
    "RegQueryInfoKeyW",
    "RegQueryValueExW",
    "RegSetValueExW",
    "RegistrySave",
    // COM and the shell
    "CoCreateInstance",
    "CoInitialize",
    "IPersistFile::Save",
    // processes and the system ("ReaperThread" refuses the thread that waits for
    // a child still running once its last handle is closed, as a process limit would)
    "AllocateAndInitializeSid",
    "ReaperThread",
    "CreateProcessW",
    "GetFileVersionInfoSizeW",
    "GetFileVersionInfoW",
    "GetTokenInformation",
    "OpenProcessToken",
    // icons and regions
    "CreateIconIndirect",
    "ExtCreateRegion",
    // DirectInput
    "DirectInput8Create",
    "IDirectInput8A::CreateDevice",
    "IDirectInput8A::EnumDevices",
    "IDirectInputDevice8A::Acquire",
    "IDirectInputDevice8A::CreateEffect",
    "IDirectInputDevice8A::EnumObjects",
    "IDirectInputDevice8A::GetDeviceState",
    "IDirectInputDevice8A::GetProperty",
    "IDirectInputDevice8A::Poll",
    "IDirectInputDevice8A::SetCooperativeLevel",
    "IDirectInputDevice8A::SetDataFormat",
    "IDirectInputDevice8A::SetProperty",
    "IDirectInputEffect::SetParameters",
    "IDirectInputEffect::Start",
};

constexpr bool IsFaultPoint(std::string_view call) {
  for (std::string_view point : kFaultPoints)
    if (point == call) return true;
  return false;
}

// The name of a fault point as the layer checks it: made only from a name of
// the table, when the layer is compiled. A helper that checks a point for
// its callers takes a FaultPoint, so that their names are held against the
// table too.
class FaultPoint {
 public:
  consteval FaultPoint(const char* name) : name_(name) {
    if (!IsFaultPoint(name_)) NotInTheTableOfFaultPoints();
  }
  constexpr std::string_view Name() const { return name_; }

 private:
  // Never defined: a constant expression cannot call it, so a name that
  // reaches it does not compile.
  static void NotInTheTableOfFaultPoints();

  std::string_view name_;
};

}  // namespace Platform::Faults
