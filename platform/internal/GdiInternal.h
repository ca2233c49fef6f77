// Shared pieces of the software GDI: the pixel target of a device context and
// the pixel helpers that the block copies, the fills and the text use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Gdi.h"
#include "platform/internal/FaultPoints.h"

namespace Platform::Gdi {

// 0 when the named call may go ahead, else the error it is to fail with, which
// is then the last error, as the failing call reports it.
DWORD CheckFault(Faults::FaultPoint call);

// Where a device context draws: rows of pixels of one bit count (1, 4, 8,
// 16 = X1R5G5B5, 24 = B,G,R, 32 = 0x00RRGGBB), row y at row0 + y * stride.
struct Target {
  std::uint8_t* row0 = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int bitCount = 32;
  const RGBQUAD* colours = nullptr;  // colour table of indexed targets
  int colourCount = 0;
  HWND window = nullptr;     // the window whose picture this is, if any
  HGDIOBJ bitmap = nullptr;  // the bitmap of a memory DC, if it has pixels

  std::uint8_t* Row(int y) const { return row0 + stride * y; }
};

// The target of a device context; false for an unknown one. A target without
// pixels (the screen, a memory DC with its default bitmap) has size 0.
bool TargetOf(HDC dc, Target& target);
// The size and depth of a bitmap; false for anything else.
bool BitmapSizeOf(HGDIOBJ bitmap, int& width, int& height, int& bitCount);
// DeleteObject of a region (platform/GdiIcons.h); false for anything else.
bool DeleteRegion(HGDIOBJ region);
// Drawing into a window's picture ended: the display is told that it may
// have changed rows [top, bottom) (all of them by default).
void Changed(const Target& target, int top = 0, int bottom = 1 << 30);

// Colours as 0x00RRGGBB.
std::uint32_t ReadPixel(const Target& t, int x, int y);
void WritePixel(const Target& t, int x, int y, std::uint32_t rgb);
// Mixes rgb over the pixel with coverage 0..255.
void BlendPixel(const Target& t, int x, int y, std::uint32_t rgb, unsigned coverage);
// Fills the part of rect (right and bottom exclusive) that lies in the target.
void FillTarget(const Target& t, RECT rect, std::uint32_t rgb);

constexpr std::uint32_t FromColorRef(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// What text output needs of a device context.
struct TextState {
  HFONT font = nullptr;
  COLORREF textColour = 0;
  COLORREF bkColour = 0xFFFFFF;
  int bkMode = OPAQUE;
};
bool TextStateOf(HDC dc, TextState& state);

// The font record behind a font handle: what CreateFontA was given.
struct FontSpec {
  int height = 0;  // < 0: character height, > 0: cell height, 0: default
  int weight = FW_NORMAL;
  bool italic = false;
  DWORD quality = DEFAULT_QUALITY;
};
bool FontSpecOf(HFONT font, FontSpec& spec);

}  // namespace Platform::Gdi
