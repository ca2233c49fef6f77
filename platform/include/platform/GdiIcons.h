// Icons, regions and plain bitmaps on top of the software GDI:
// CreateBitmap, CreateCompatibleBitmap, GetObjectW (bitmaps), GetPixel,
// SetPixel, CreateIconIndirect, GetIconInfo, DestroyIcon, CreateRectRgn,
// CombineRgn, ExtCreateRegion, GetRegionData and GetDesktopWindow.
//
// Bitmaps are DIB sections in memory (monochrome ones with the colour table
// black, white). An icon keeps copies of the bitmaps it was made from;
// GetIconInfo hands out new copies. A region is a list of rectangles; of
// the combinations only RGN_COPY and RGN_OR are given.
#pragma once

#include "platform/Gdi.h"
#include "platform/Types.h"

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

struct RGNDATAHEADER {
  DWORD dwSize;  // 32
  DWORD iType;   // RDH_RECTANGLES
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];  // nCount RECTs
};
struct XFORM;

inline constexpr DWORD RDH_RECTANGLES = 1;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr DWORD SRCAND = 0x008800C6;

// A bitmap of 1, 4, 8, 16, 24 or 32 bits with one plane; `bits` (rows
// top-down, each a whole number of 16-bit words) may be null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A BITMAP record for a bitmap; answers the bytes written (0 on failure).
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the picture
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

HICON CreateIconIndirect(PICONINFO info);
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DestroyIcon(HICON icon);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
HRGN ExtCreateRegion(const XFORM* transform, DWORD count, const RGNDATA* data);
// With a null buffer (or one too small) answers the bytes needed.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data);

// The desktop window: GetDC of it is the screen's device context.
HWND GetDesktopWindow();
