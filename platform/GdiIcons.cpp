/*
 * Implements the Win32 calls for bitmaps, single pixels, icons and rectangle-list regions. Icons
 * and regions sit by value in one shared pair of tables, and the HICON or HRGN a caller gets is
 * just the numeric key cast to a pointer type, so calls taking one begin with a lookup and fail on
 * an unknown key. Bitmaps are DIB sections whose pixels are reached by selecting them into a
 * memory DC and resolving that DC to a Target with addressable rows. An icon owns private copies
 * of its bitmaps until DestroyIcon.
 */
#include "platform/GdiIcons.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <vector>

#include "platform/Errors.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/GdiInternal.h"
#include "platform/internal/GdiObjects.h"
#include "platform/internal/Handles.h"

using Platform::Internal::Fail;

Platform::Gdi::IconTables& Platform::Gdi::IconsAndRegions() {
  // Allocated once and never deleted, so the tables stay usable while other static objects are
  // being destroyed at exit.
  static auto* tables = new IconTables();
  return *tables;
}

namespace {

using Icon = Platform::Gdi::IconObject;
using Region = Platform::Gdi::RegionObject;

Platform::Gdi::IconTables& T() { return Platform::Gdi::IconsAndRegions(); }

std::uintptr_t NewHandle() { return Platform::Internal::NewHandleValue(); }

// Returns a pointer to the entry inside the table, or null for an unknown handle. It must not be
// kept past a DeleteRegion on the same handle.
Region* FindRegion(HRGN region) {
  auto it = T().regions.find(reinterpret_cast<std::uintptr_t>(region));
  return it == T().regions.end() ? nullptr : &it->second;
}

HBITMAP NewBitmap(int width, int height, int bitCount) {
  // BITMAPINFO declares room for one colour only; this layout has space for the 256 entries an
  // 8-bit DIB needs.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top line, matching the row order
  // CreateBitmap copies from its caller.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitCount);
  info.header.biCompression = BI_RGB;
  // Entry 0 is already black from the zeroed struct. Without this line a 1-bit bitmap would have
  // two black entries and set bits would not show as white.
  if (bitCount == 1) info.colours[1] = RGBQUAD{255, 255, 255, 0};
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
}

// A new bitmap with the pixels of another.
HBITMAP CopyBitmap(HBITMAP source) {
  int width, height, bits;
  if (!Platform::Gdi::BitmapSizeOf(source, width, height, bits)) return nullptr;
  HBITMAP copy = NewBitmap(width, height, bits);
  if (!copy) return nullptr;
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, source);
  HGDIOBJ oldTo = SelectObject(to, copy);
  Platform::Gdi::Target a, b;
  bool ok = oldFrom && oldTo && Platform::Gdi::TargetOf(from, a) && Platform::Gdi::TargetOf(to, b);
  if (ok) {
    // Copies only the bytes that hold pixels: 17 pixels at 1 bit need (17 + 7) / 8 = 3. The
    // product is formed in 64 bits so that a wide bitmap cannot overflow int.
    const size_t row = static_cast<size_t>((static_cast<long long>(width) * bits + 7) / 8);
    for (int y = 0; y < height; ++y) std::memcpy(b.Row(y), a.Row(y), row);
  }
  // Both bitmaps are selected out before the DCs go, and before the failure path deletes the copy,
  // because GDI does not delete a bitmap that is still selected.
  if (oldFrom) SelectObject(from, oldFrom);
  if (oldTo) SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  if (!ok) {
    DeleteObject(copy);
    return nullptr;
  }
  return copy;
}

// Swaps the byte order: stored pixels have red in bits 16 to 23, a COLORREF has it in the lowest
// byte, so 0x112233 becomes 0x332211.
COLORREF ToColorRef(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

namespace Platform::Gdi {
// False means that the handle is not in the region table and nothing was changed.
bool DeleteRegion(HGDIOBJ region) { return T().regions.erase(reinterpret_cast<std::uintptr_t>(region)) > 0; }
}  // namespace Platform::Gdi

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1) return nullptr;
  HBITMAP bitmap = NewBitmap(width, height, static_cast<int>(bitCount));
  if (!bitmap || !bits) return bitmap;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  Platform::Gdi::Target t;
  if (Platform::Gdi::TargetOf(dc, t)) {
    // The caller's rows are padded to 16 bits, so stride and copied length differ: 17 pixels at 1
    // bit give a stride of (17 + 15) / 16 * 2 = 4 bytes, of which 3 are copied.
    const size_t row = static_cast<size_t>((static_cast<long long>(width) * bitCount + 15) / 16 * 2);
    const size_t copy = static_cast<size_t>((static_cast<long long>(width) * bitCount + 7) / 8);
    for (int y = 0; y < height; ++y) std::memcpy(t.Row(y), static_cast<const BYTE*>(bits) + row * y, copy);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// The DC only has to resolve to a target; its own depth is not consulted, and the result has 32
// bits per pixel.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  Platform::Gdi::Target t;
  if (!Platform::Gdi::TargetOf(dc, t) || width <= 0 || height <= 0) return nullptr;
  return NewBitmap(width, height, 32);
}

// Answers for bitmaps only. A null buffer asks for the size needed, and a buffer that is too small
// gets nothing written.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  int width, height, bits;
  if (!Platform::Gdi::BitmapSizeOf(object, width, height, bits)) return 0;
  if (!buffer) return static_cast<int>(sizeof(BITMAP));
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = width;
  bm.bmHeight = height;
  bm.bmWidthBytes = static_cast<LONG>((static_cast<long long>(width) * bits + 15) / 16 * 2);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bits);
  std::memcpy(buffer, &bm, sizeof bm);
  return static_cast<int>(sizeof bm);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Platform::Gdi::Target t;
  if (!Platform::Gdi::TargetOf(dc, t) || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
  return ToColorRef(Platform::Gdi::ReadPixel(t, x, y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Platform::Gdi::Target t;
  if (!Platform::Gdi::TargetOf(dc, t) || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
  Platform::Gdi::WritePixel(t, x, y, Platform::Gdi::FromColorRef(colour));
  Platform::Gdi::Changed(t, y, y + 1);
  // Reads the pixel back, so the caller sees the colour as stored rather than the one it asked
  // for.
  return ToColorRef(Platform::Gdi::ReadPixel(t, x, y));
}

// The mask is required and the colour bitmap optional. Both are copied, so the caller still owns
// the ones it passed in.
HICON CreateIconIndirect(PICONINFO info) {
  if (!info || !info->hbmMask) return nullptr;
  if (Platform::Gdi::CheckFault("CreateIconIndirect")) return nullptr;
  Icon icon;
  icon.isIcon = info->fIcon;
  icon.hotX = info->xHotspot;
  icon.hotY = info->yHotspot;
  icon.mask = CopyBitmap(info->hbmMask);
  icon.colour = info->hbmColor ? CopyBitmap(info->hbmColor) : nullptr;
  // A colour bitmap that was not given is fine, one that failed to copy is not. No icon owns the
  // finished copy yet, so it is freed here.
  if (!icon.mask || (info->hbmColor && !icon.colour)) {
    if (icon.mask) DeleteObject(icon.mask);
    if (icon.colour) DeleteObject(icon.colour);
    return nullptr;
  }
  const std::uintptr_t handle = NewHandle();
  T().icons.emplace(handle, icon);
  return reinterpret_cast<HICON>(handle);
}

// The bitmaps handed out are new copies that the caller must delete; they stay valid after the
// icon is destroyed.
BOOL GetIconInfo(HICON icon, PICONINFO info) {
  auto it = T().icons.find(reinterpret_cast<std::uintptr_t>(icon));
  if (it == T().icons.end() || !info) return Fail(ERROR_INVALID_HANDLE, FALSE);
  const Icon& i = it->second;
  info->fIcon = i.isIcon;
  info->xHotspot = i.hotX;
  info->yHotspot = i.hotY;
  info->hbmMask = CopyBitmap(i.mask);
  info->hbmColor = i.colour ? CopyBitmap(i.colour) : nullptr;
  return info->hbmMask ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) {
  auto it = T().icons.find(reinterpret_cast<std::uintptr_t>(icon));
  if (it == T().icons.end()) return FALSE;
  DeleteObject(it->second.mask);
  if (it->second.colour) DeleteObject(it->second.colour);
  T().icons.erase(it);
  return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  Region r;
  RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  // Corners may come in either order, so (10, 10, 0, 0) gives 0..10 both ways. A zero width or
  // height still yields a valid handle, to a region with no rectangles.
  if (rect.left < rect.right && rect.top < rect.bottom) r.rects.push_back(rect);
  const std::uintptr_t handle = NewHandle();
  T().regions.emplace(handle, std::move(r));
  return reinterpret_cast<HRGN>(handle);
}

namespace {
// Judges by the number of stored rectangles, not their shape: two that together form one rectangle
// still count as complex.
int Complexity(const Region& r) {
  return r.rects.empty() ? NULLREGION : r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// Handles RGN_COPY, which ignores source2, and RGN_OR; other modes return RGN_ERROR and leave the
// destination as it was.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  Region* d = FindRegion(destination);
  Region* a = FindRegion(source1);
  if (!d || !a) return RGN_ERROR;
  if (mode == RGN_COPY) {
    d->rects = a->rects;
    return Complexity(*d);
  }
  Region* b = FindRegion(source2);
  if (!b || mode != RGN_OR) return RGN_ERROR;
  // Built in a separate vector because the destination may also be a source. Rectangles are
  // appended without merging, so overlaps and duplicates remain in the list.
  std::vector<RECT> both = a->rects;
  both.insert(both.end(), b->rects.begin(), b->rects.end());
  d->rects = std::move(both);
  return Complexity(*d);
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD count, const RGNDATA* data) {
  if (Platform::Gdi::CheckFault("ExtCreateRegion")) return nullptr;
  // The size test comes before any header field is read. Dividing the remaining bytes avoids the
  // overflow that multiplying nCount could cause: with a 32-byte header and 16-byte rectangles, a
  // count of 64 allows at most 2.
  if (transform || !data || count < sizeof(RGNDATAHEADER) || data->rdh.dwSize != sizeof(RGNDATAHEADER) ||
      data->rdh.iType != RDH_RECTANGLES || data->rdh.nCount > (count - sizeof(RGNDATAHEADER)) / sizeof(RECT))
    return nullptr;
  Region r;
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  // Empty or inverted rectangles are dropped, not reordered as in CreateRectRgn, so the region can
  // hold fewer than nCount.
  for (DWORD i = 0; i < data->rdh.nCount; ++i)
    if (rects[i].left < rects[i].right && rects[i].top < rects[i].bottom) r.rects.push_back(rects[i]);
  const std::uintptr_t handle = NewHandle();
  T().regions.emplace(handle, std::move(r));
  return reinterpret_cast<HRGN>(handle);
}

DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data) {
  Region* r = FindRegion(region);
  if (!r) return 0;
  const auto needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + r->rects.size() * sizeof(RECT));
  // With no buffer or a short one, only the required size is returned, so a caller can ask first
  // and allocate afterwards.
  if (!data || count < needed) return needed;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(r->rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(r->rects.size() * sizeof(RECT));
  RECT bound{0, 0, 0, 0};
  for (size_t i = 0; i < r->rects.size(); ++i) {
    const RECT& rc = r->rects[i];
    // Starts from the first rectangle; growing from the zero one would stretch the bounds of a
    // region at (5, 5) back to the origin. An empty region keeps zeros.
    if (i == 0) bound = rc;
    bound = RECT{std::min(bound.left, rc.left), std::min(bound.top, rc.top), std::max(bound.right, rc.right),
                 std::max(bound.bottom, rc.bottom)};
  }
  data->rdh.rcBound = bound;
  if (!r->rects.empty()) std::memcpy(data->Buffer, r->rects.data(), r->rects.size() * sizeof(RECT));
  return needed;
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFFFFF0)); }
