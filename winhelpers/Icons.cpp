/*
 * Builds icons and window regions from bitmaps and grey icons from coloured ones, working pixel by
 * pixel through GDI. IconFromBitmap lets IconInfoFromBitmap prepare a mask and a colour bitmap and
 * turns the pair into an icon; RegionFromBitmap scans the pixels of a DIB section directly. Both
 * take their pixels from Copy32, so the caller's bitmap is not changed. GrayedIcon works on the
 * bitmaps GetIconInfo hands it. No state is kept between calls, and the icon or region returned
 * belongs to the caller.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Gdi.h"
#include "platform/GdiIcons.h"
#include "platform/Memory.h"
#include "winhelpers/Bitmaps.h"

namespace Win::Helpers {
namespace {

// A 32-bit DIB section with the pixels of a bitmap; positive height (rows
// stored bottom-up) when asked.
HBITMAP Copy32(HDC compatible, HBITMAP source, int width, int height, bool bottomUp, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top row in memory; a positive one puts the bottom row first.
  info.bmiHeader.biHeight = bottomUp ? height : -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HBITMAP copy = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (!copy) return nullptr;
  HDC from = CreateCompatibleDC(compatible);
  HDC to = CreateCompatibleDC(compatible);
  HGDIOBJ oldFrom = from ? SelectObject(from, source) : nullptr;
  HGDIOBJ oldTo = to ? SelectObject(to, copy) : nullptr;
  const bool ok = oldFrom && oldTo && BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
  // The old bitmaps go back before the contexts are deleted: DeleteObject fails on a bitmap that
  // is still selected, and the copy must be free for the caller to select elsewhere.
  if (oldFrom) SelectObject(from, oldFrom);
  if (oldTo) SelectObject(to, oldTo);
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  if (!ok) {
    DeleteObject(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

// Fills info with two new bitmaps, which the caller must delete. The transparent colour is a
// COLORREF, with red in the lowest byte, because it is compared with what GetPixel returns.
bool IconInfoFromBitmap(HDC dc, HBITMAP bitmap, ICONINFO* info, COLORREF transparent) {
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  HDC maskDC = CreateCompatibleDC(dc);
  HDC colourDC = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
  // The colours are a copy: the caller's bitmap stays as it is.
  HBITMAP colour = Copy32(dc, bitmap, bm.bmWidth, bm.bmHeight, false, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  HGDIOBJ oldColour = SelectObject(colourDC, colour);
  // Transparent pixels: 1 in the mask, black in the colours; all others 0 and kept.
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) {
      const bool clear = GetPixel(colourDC, x, y) == transparent;
      // In the one-bit mask white is stored as 1 and black as 0. An icon is drawn by ANDing the
      // mask and then XORing the colours, so 1 with black leaves the screen as it was.
      SetPixel(maskDC, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
      if (clear) SetPixel(colourDC, x, y, RGB(0, 0, 0));
    }
  if (oldMask) SelectObject(maskDC, oldMask);
  if (oldColour) SelectObject(colourDC, oldColour);
  DeleteDC(maskDC);
  DeleteDC(colourDC);
  info->fIcon = TRUE;
  info->xHotspot = 0;
  info->yHotspot = 0;
  info->hbmMask = mask;
  info->hbmColor = colour;
  return true;
}

HICON IconFromBitmap(HDC dc, HBITMAP bitmap, COLORREF transparent) {
  ICONINFO info{};
  IconInfoFromBitmap(dc, bitmap, &info, transparent);
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
  // made.
  HICON icon = CreateIconIndirect(&info);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return icon;
}

// Gathers each horizontal run of non-transparent pixels as a rectangle one row high and unites
// them. The colour is compared with the raw 32-bit pixel, top byte included, so red is 0x00FF0000
// here but 0x000000FF as the COLORREF that IconFromBitmap takes.
HRGN RegionFromBitmap(HBITMAP bitmap, std::uint32_t transparent) {
  if (!bitmap) return nullptr;
  BITMAP bm{};
  if (!GetObjectW(bitmap, sizeof bm, &bm)) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  void* bits = nullptr;
  HBITMAP section = Copy32(dc, bitmap, bm.bmWidth, bm.bmHeight, true, &bits);
  if (!section) {
    DeleteDC(dc);
    return nullptr;
  }
  constexpr DWORD kStep = 100;
  constexpr DWORD kBatch = 2000;
  DWORD room = kStep;
  // Room for 100 rectangles at first: 32 bytes of header and 100 times 16, so 1632 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(RGNDATAHEADER) + sizeof(RECT) * room);
  auto* data = block ? static_cast<RGNDATA*>(GlobalLock(block)) : nullptr;
  HRGN result = nullptr;
  if (data) {
    auto fresh = [&]() {
      // The bounds start inside out, so the first rectangle's min and max replace all four sides.
      data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 0, 0, RECT{INT_MAX, INT_MAX, 0, 0}};
    };
    // Unites the rectangles gathered so far with the result.
    auto flush = [&]() {
      // The byte count covers the whole room; nCount in the header tells how many rectangles are
      // filled in.
      HRGN part = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + sizeof(RECT) * room, data);
      if (result && part) {
        CombineRgn(result, result, part, RGN_OR);
        DeleteObject(part);
      } else if (part) {
        result = part;
      }
      fresh();
    };
    fresh();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    bool failed = false;
    for (int y = 0; y < bm.bmHeight && !failed; ++y) {
      // The section is stored bottom-up: with a height of 10, picture row 0 is memory row 9. Rows
      // of 32-bit pixels need no padding, so the width alone is the step.
      const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(bm.bmHeight - 1 - y) * bm.bmWidth;
      for (int x = 0; x < bm.bmWidth; ++x) {
        if (row[x] == transparent) continue;
        // The run ends one past its last pixel: pixels 3 to 6 leave x at 7 and give left 3, right
        // 7. The loop's own step then passes over pixel 7, already known to be transparent or
        // beyond the row.
        const int x0 = x;
        while (x < bm.bmWidth && row[x] != transparent) ++x;
        if (data->rdh.nCount >= room) {
          // A moveable block may change its address when it grows, so it is unlocked first and the
          // data pointer fetched anew.
          GlobalUnlock(block);
          HGLOBAL grown = GlobalReAlloc(block, sizeof(RGNDATAHEADER) + sizeof(RECT) * (room + kStep), GMEM_MOVEABLE);
          if (!grown) {
            // A failed GlobalReAlloc leaves the old block valid; it is locked again to match the
            // unlock after the loop.
            data = static_cast<RGNDATA*>(GlobalLock(block));
            failed = true;
            break;
          }
          block = grown;
          room += kStep;
          data = static_cast<RGNDATA*>(GlobalLock(block));
        }
        auto* rects = reinterpret_cast<RECT*>(data->Buffer);
        rects[data->rdh.nCount] = RECT{x0, y, x, y + 1};
        RECT& b = data->rdh.rcBound;
        b = RECT{std::min<LONG>(b.left, x0), std::min<LONG>(b.top, y), std::max<LONG>(b.right, x),
                 std::max<LONG>(b.bottom, y + 1)};
        // A full batch joins the result and the count restarts at 0, while the room stays. The
        // block therefore never holds more than 2000 rectangles.
        if (++data->rdh.nCount == kBatch) flush();
      }
    }
    if (!failed) flush();
    GlobalUnlock(block);
  }
  if (block) GlobalFree(block);
  DeleteObject(section);
  DeleteDC(dc);
  return result;
}

// A flat value other than 0 turns every non-black pixel into the same mid grey; 0 keeps the
// brightness. An icon without a colour bitmap gives null.
HICON GrayedIcon(HICON icon, std::uint8_t flat) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return nullptr;
  HDC desktop = GetDC(GetDesktopWindow());
  HDC from = desktop ? CreateCompatibleDC(desktop) : nullptr;
  HDC to = desktop ? CreateCompatibleDC(desktop) : nullptr;
  HICON grey = nullptr;
  BITMAP bm{};
  if (from && to && info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
    // The copy has the colour bitmap's own size.
    HBITMAP copy = CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    HGDIOBJ oldFrom = SelectObject(from, info.hbmColor);
    HGDIOBJ oldTo = copy ? SelectObject(to, copy) : nullptr;
    if (oldFrom && oldTo && BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY)) {
      for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
          const COLORREF c = GetPixel(to, x, y);
          // Black stays black: transparent pixels are black in the colour bitmap, and a grey there
          // would be XORed onto the screen.
          if (c == 0) continue;
          int g = 128;
          // Weighted brightness, cut to a whole number: red 200, green 100, blue 50 give 58.7 +
          // 59.8 + 5.7 = 124.2, so 124.
          if (!flat) g = static_cast<int>((0.587 * GetGValue(c) + 0.299 * GetRValue(c)) + 0.114 * GetBValue(c));
          SetPixel(to, x, y, RGB(static_cast<BYTE>(g), static_cast<BYTE>(g), static_cast<BYTE>(g)));
        }
      // The copy leaves its context before the icon is made from it; clearing oldTo keeps the
      // cleanup below from restoring a second time.
      SelectObject(to, oldTo);
      oldTo = nullptr;
      ICONINFO made{TRUE, info.xHotspot, info.yHotspot, info.hbmMask, copy};
      grey = CreateIconIndirect(&made);
    }
    if (oldFrom) SelectObject(from, oldFrom);
    if (oldTo) SelectObject(to, oldTo);
    if (copy) DeleteObject(copy);
  }
  // GetIconInfo made these bitmaps for the caller, so they are deleted on every path.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  if (desktop) ReleaseDC(GetDesktopWindow(), desktop);
  return grey;
}

}  // namespace Win::Helpers
