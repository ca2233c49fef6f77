// Base types and constants of the Windows-style platform layer.
//
// The build is 64-bit: handles, WPARAM, LPARAM and LRESULT are pointer-wide.
// Wide text is 16-bit (WCHAR is char16_t). Nothing here renames functions.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using BOOLEAN = BYTE;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using FLOAT = float;
using HRESULT = std::int32_t;
using ATOM = WORD;
using COLORREF = DWORD;

using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

// Handles are opaque pointer-wide values. Each kind is its own type so that a
// window handle cannot be passed where a module handle is expected.
#define PELVORA_DECLARE_HANDLE(name) \
  struct name##__ {                  \
    int unused;                      \
  };                                 \
  using name = name##__*

// Each line makes an empty-purpose tag struct and a pointer alias to it, so HWND is HWND__*. The
// tag is never a real object: a handle is compared, stored and cast, not dereferenced.
PELVORA_DECLARE_HANDLE(HWND);
PELVORA_DECLARE_HANDLE(HINSTANCE);
PELVORA_DECLARE_HANDLE(HDC);
// HGDIOBJ_ is distinct from HGDIOBJ, which is void* further down: bitmap, brush, pen and font
// handles convert to that one implicitly, while the way back needs a cast.
PELVORA_DECLARE_HANDLE(HGDIOBJ_);
PELVORA_DECLARE_HANDLE(HBITMAP);
PELVORA_DECLARE_HANDLE(HBRUSH);
PELVORA_DECLARE_HANDLE(HPEN);
PELVORA_DECLARE_HANDLE(HFONT);
PELVORA_DECLARE_HANDLE(HPALETTE);
PELVORA_DECLARE_HANDLE(HICON);
PELVORA_DECLARE_HANDLE(HMENU);
PELVORA_DECLARE_HANDLE(HRSRC);
PELVORA_DECLARE_HANDLE(HKEY);
PELVORA_DECLARE_HANDLE(HRGN);
PELVORA_DECLARE_HANDLE(HMONITOR);
#undef PELVORA_DECLARE_HANDLE

using HANDLE = void*;
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using LPHANDLE = HANDLE*;

// BOOL is an int, so a non-zero answer other than 1 is true as well; test against FALSE or zero,
// not for equality with TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// All bits set, so a null test does not catch it. It is const, not constexpr, because
// reinterpret_cast is not allowed in a constant expression.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
// A wait or a duration without end.
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;

inline constexpr HRESULT S_OK = 0;
// A success code despite its name: SUCCEEDED(S_FALSE) is true, so callers that care must compare
// with S_OK.
inline constexpr HRESULT S_FALSE = 1;
// The cast turns the unsigned pattern into a negative number, here -2147467259, and FAILED relies
// on that sign.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// The mask matters because the argument is 64 bits wide: bits 32 and up are dropped. The result is
// unsigned, so a packed -1 reads as 65535 until it is cast to SHORT.
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The high word is widened before the shift, which keeps the arithmetic unsigned: lo 0x1234 and hi
// 0xABCD give 0xABCD1234.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
// Going through DWORD zero-extends the value: a high word of 0x8000 gives 0x80000000, not a
// negative LPARAM.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
// Red takes the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
  LONG x;
  LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
  LONG cx;
  LONG cy;
};
using LPSIZE = SIZE*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Both views share the same eight bytes, low half first as on a little-endian machine. The sign
// lives in HighPart: a QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// IID and CLSID are aliases of GUID, so this compares them too, and the compiler does not notice
// one passed for the other.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
