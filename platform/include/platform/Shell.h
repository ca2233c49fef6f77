// COM for the shell objects and the shell's own calls: CoInitialize,
// CoUninitialize, CoCreateInstance of the shell-link object (IShellLinkW with
// IPersistFile), CoTaskMemAlloc/CoTaskMemFree, SHGetFolderPathW,
// SHBrowseForFolderW and SHGetPathFromIDListEx.
//
// A shell link is saved in a file form of this layer: "PVLINK", 0x1A and a
// version byte 1, then the target, the arguments, the working folder, the
// description and the icon file (each a 32-bit count of UTF-16 units and the
// units) and the 32-bit icon index. It is written as a whole file
// (platform/WholeFile.h), under an advisory lock on the folder. A shell folder that the "Shell Folders" registry key
// names and that does not exist yet (the program menu of a fresh account) is
// made when a link is first saved into it. When the link's folder is the
// desktop or the program menu (or a folder in the menu), a matching
// freedesktop ".desktop" entry is written beside it so the desktop shows the
// link; the entries carry a line "X-Pelvora-Link=true", and a file of that
// name without it (the user's own) is left alone.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/Unknown.h"
#include "platform/Window.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);

inline constexpr CLSID CLSID_ShellLink = {0x5045C001, 0x7368, 0x4C4B, {0x53, 0x48, 0x45, 0x4C, 0x00, 0x00, 0x00, 0x01}};
inline constexpr IID IID_IShellLinkW = {0x5045C001, 0x7368, 0x4C4B, {0x53, 0x48, 0x45, 0x4C, 0x00, 0x00, 0x00, 0x02}};
inline constexpr IID IID_IPersistFile = {0x5045C001, 0x7368, 0x4C4B, {0x53, 0x48, 0x45, 0x4C, 0x00, 0x00, 0x00, 0x03}};

// COM for the calling thread: S_OK for the first call, S_FALSE for a nested
// one; each needs its CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// Only CLSID_ShellLink in-process (CLSCTX_INPROC_SERVER) is known.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
LPVOID CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(LPVOID block);

class IShellLinkW : public IUnknown {
 public:
  // `size` counts UTF-16 units; texts are cut to fit and always terminated.
  virtual HRESULT GetPath(LPWSTR file, int size, void* findData, DWORD flags) = 0;
  virtual HRESULT SetPath(LPCWSTR file) = 0;
  virtual HRESULT GetArguments(LPWSTR args, int size) = 0;
  virtual HRESULT SetArguments(LPCWSTR args) = 0;
  virtual HRESULT GetWorkingDirectory(LPWSTR dir, int size) = 0;
  virtual HRESULT SetWorkingDirectory(LPCWSTR dir) = 0;
  virtual HRESULT GetDescription(LPWSTR name, int size) = 0;
  virtual HRESULT SetDescription(LPCWSTR name) = 0;
  virtual HRESULT GetIconLocation(LPWSTR iconPath, int size, int* icon) = 0;
  virtual HRESULT SetIconLocation(LPCWSTR iconPath, int icon) = 0;
};

class IPersistFile : public IUnknown {
 public:
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPCWSTR fileName, DWORD mode) = 0;
  // remember: the file becomes the object's current file.
  virtual HRESULT Save(LPCWSTR fileName, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(LPCWSTR fileName) = 0;
  virtual HRESULT GetCurFile(LPWSTR* fileName) = 0;  // CoTaskMemFree the text
};

// CSIDL numbers of SHGetFolderPathW.
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The folder from the "Shell Folders" registry key ("AppData", "Common
// AppData", "Desktop", "Programs"); E_FAIL when the value cannot be read,
// E_INVALIDARG for another CSIDL. `path` holds MAX_PATH units.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

struct ITEMIDLIST;  // an item of the shell's name space; CoTaskMemFree frees it
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;

struct BROWSEINFOW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;  // MAX_PATH units: the chosen folder's name
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

// Lets the user choose a folder: the host shows the dialog (the headless
// host answers from the test script, the SDL host answers "cancelled").
// Null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
// The folder of an item in Windows form; FALSE when it does not fit `size`
// units.
BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE item, LPWSTR path, DWORD size, int flags);

namespace Platform::ShellLinks {

struct Link {
  std::u16string target, arguments, workingFolder, description, iconFile;
  int iconIndex = 0;
};
std::vector<BYTE> Serialize(const Link& link);
// False for anything but a whole, well-formed file.
bool Parse(const BYTE* data, size_t size, Link& link);

}  // namespace Platform::ShellLinks
