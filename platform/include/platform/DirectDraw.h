// The first DirectDraw interface: an exclusive full-screen mode of a chosen
// size and depth, a primary surface with one back buffer that flips, and 8-bit
// palettes.
//
// Surfaces are memory in the mode's pixel layout (8: palette index; 15 and 16:
// 16-bit words with the masks GetDisplayMode reports; 24: blue, green, red;
// 32: 0x00RRGGBB). A flip shows the new front buffer through the display.
// Releasing the DirectDraw object releases every surface and palette it
// created.
#pragma once

#include "platform/Gdi.h"
#include "platform/Types.h"
#include "platform/Unknown.h"

// The top bit marks failure, so the cast value is negative and a test for result >= 0 rejects it.
// The code fills the low 16 bits: 120 gives 0x88760000 | 0x78 = 0x88760078. A code above 0xFFFF
// would run into the fixed part.
constexpr HRESULT MakeDirectDrawError(unsigned code) { return static_cast<HRESULT>(0x88760000u | code); }

inline constexpr HRESULT DD_OK = S_OK;
// This and the next three share their values with the general COM results, so a caller cannot tell
// DDERR_GENERIC from a plain E_FAIL.
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDirectDrawError(120);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDirectDrawError(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDirectDrawError(150);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDirectDrawError(225);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDirectDrawError(230);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDirectDrawError(430);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDirectDrawError(450);      // 0x887601C2
inline constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDirectDrawError(540);  // 0x8876021C
inline constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDirectDrawError(561);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDirectDrawError(564);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDirectDrawError(581);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDirectDrawError(584);

// Surface description flags.
inline constexpr DWORD DDSD_CAPS = 0x00000001;
// Each bit names a part of DDSURFACEDESC that holds a value, so a reader goes by dwFlags and not
// by whether a member is zero. Asking for back buffers takes DDSD_CAPS | DDSD_BACKBUFFERCOUNT =
// 0x21.
inline constexpr DWORD DDSD_HEIGHT = 0x00000002;
inline constexpr DWORD DDSD_WIDTH = 0x00000004;
inline constexpr DWORD DDSD_PITCH = 0x00000008;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
inline constexpr DWORD DDSD_LPSURFACE = 0x00000800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
inline constexpr DWORD DDSD_REFRESHRATE = 0x00020000;

// Surface capabilities.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
// A primary surface that flips combines several bits: PRIMARYSURFACE | FLIP | COMPLEX is 0x200 |
// 0x10 | 0x08 = 0x218. Test one with &, not with ==.
inline constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
inline constexpr DWORD DDSCAPS_FLIP = 0x00000010;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
inline constexpr DWORD DDSCAPS_PALETTE = 0x00000100;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;

// Cooperative levels.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
inline constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
inline constexpr DWORD DDSCL_NORMAL = 0x00000008;
// Goes together with DDSCL_FULLSCREEN for a full-screen mode: 0x10 | 0x01 = 0x11.
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// Pixel format flags.
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
inline constexpr DWORD DDPF_RGB = 0x00000040;

// Palette capabilities.
inline constexpr DWORD DDPCAPS_8BIT = 0x00000004;
inline constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;

// Lock and flip flags (the layer never waits: "still drawing" is answered at once).
inline constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
inline constexpr DWORD DDLOCK_WAIT = 0x00000001;
inline constexpr DWORD DDFLIP_WAIT = 0x00000001;

// The masks say which bits of a pixel belong to each colour. In a 5-6-5 layout they are 0xF800,
// 0x07E0 and 0x001F, in a 5-5-5 layout 0x7C00, 0x03E0 and 0x001F, so code that writes 16-bit
// pixels has to read them first.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS {
  DWORD dwCaps;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// dwSize must be sizeof(DDSURFACEDESC).
struct DDSURFACEDESC {
  // The structure holds a pointer, so its size differs between 32-bit and 64-bit builds; take it
  // from sizeof, not from a number.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  // Bytes from one row to the next, which may exceed the row's own pixels: at 16 bits, pixel (x,
  // y) lies at lpSurface + y * lPitch + 2 * x.
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

// dwSize must be sizeof(DDCAPS).
struct DDCAPS {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwPalCaps;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DDSCAPS ddsCaps;
};

// The three interface identifiers differ in the last byte alone, so a comparison has to reach all
// 16 bytes.
inline constexpr IID IID_IDirectDraw = {0x5045C001, 0x7664, 0x4444, {0x44, 0x52, 0x41, 0x57, 0x00, 0x00, 0x00, 0x01}};
inline constexpr IID IID_IDirectDrawSurface = {0x5045C001,
                                               0x7664,
                                               0x4444,
                                               {0x44, 0x52, 0x41, 0x57, 0x00, 0x00, 0x00, 0x02}};
inline constexpr IID IID_IDirectDrawPalette = {0x5045C001,
                                               0x7664,
                                               0x4444,
                                               {0x44, 0x52, 0x41, 0x57, 0x00, 0x00, 0x00, 0x03}};

// Virtual methods take their table slots in declaration order, after those of IUnknown, so moving
// or inserting one means rebuilding implementers and callers together.
class IDirectDrawPalette : public IUnknown {
 public:
  virtual HRESULT GetCaps(DWORD* caps) = 0;
  virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) = 0;
  virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) = 0;
};

// Lock gives the pixel address and pitch, which hold until Unlock; a flip belongs between such
// pairs, not inside one. After DDERR_SURFACELOST the surface needs Restore, and its picture has to
// be drawn again.
class IDirectDrawSurface : public IUnknown {
 public:
  virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Unlock(void* data) = 0;
};

// SetCooperativeLevel comes first, then SetDisplayMode, then CreateSurface: the mode change needs
// exclusive use, and surfaces take the mode's pixel layout.
class IDirectDraw : public IUnknown {
 public:
  virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette, IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;

// Only the default driver (null GUID) exists; aggregation is not supported.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
