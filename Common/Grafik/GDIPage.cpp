/*
 * Holds a page's pixels in a DIB section that both GDI and the page's own drawing code write to.
 * Create sets the size, makes the section and its device context and prepares the palette; Display
 * then copies the result to a window. For depths up to 8, the colours live in the logical palette,
 * the palette handle and the section's colour table, which SetPalette updates together. Release
 * gives everything back and can run more than once.
 */
#include "Common/Grafik/GDIPage.h"

#include <algorithm>
#include <cstring>

#include "core/Debug.h"

namespace Vek::Graphic {

GDIPage::GDIPage() {
  logical_.version = 0x300;
  logical_.count = 256;
  for (auto& e : logical_.entries) e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
  HDC screen = ::GetDC(nullptr);
  if (HPALETTE made = MakePalette()) {
    // The black palette is realized on the screen and the former one put back before the temporary
    // one is deleted.
    HPALETTE old = SelectPalette(screen, made, FALSE);
    RealizePalette(screen);
    if (old) SelectPalette(screen, old, FALSE);
    DeleteObject(made);
  }
  // NUMCOLORS is -1 on screens deeper than 8 bits. On paletted ones the ten system colours at
  // either end are copied in.
  if (GetDeviceCaps(screen, NUMCOLORS) != -1) {
    GetSystemPaletteEntries(screen, 0, 10, logical_.entries);
    GetSystemPaletteEntries(screen, 246, 10, logical_.entries + 246);
  }
  ReleaseDC(nullptr, screen);
}

GDIPage::~GDIPage() { Release(); }

bool GDIPage::Destroy() {
  Release();
  return true;
}

// The former bitmap is selected back first, because GDI does not delete a bitmap that is still
// selected into a device context.
void GDIPage::DropSectionAndDC() {
  if (dibSection_) {
    SelectObject(memoryDC_, previousBitmap_);
    DeleteObject(dibSection_);
    dibSection_ = nullptr;
    previousBitmap_ = nullptr;
  }
  if (memoryDC_) DeleteDC(memoryDC_);
  memoryDC_ = nullptr;
}

// Each handle is cleared once deleted, so the destructor may follow Destroy without harm. Reset
// comes last and forgets the pixel pointer, whose memory went with the section.
void GDIPage::Release() {
  DropSectionAndDC();
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
  window_ = nullptr;
  Reset();
}

// The cast relies on LogicalPalette having the layout of LOGPALETTE: version, count, then the
// entries.
HPALETTE GDIPage::MakePalette() const { return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical_)); }

// Only a size of 0 by 0 becomes 1 by 1. The depth is checked before anything is released, so an
// unsupported one leaves the existing page usable.
bool GDIPage::Create(HWND window, int width, int height, unsigned depthArg) {
  if (width == 0 && height == 0) width = height = 1;
  const unsigned depth = depthArg & 0xFF;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 15 && depth != 16 && depth != 24 &&
      depth != 32) {
    LogToViewer("GDIPage::Create Unsupported Bit Depth %d.", depth);
    return false;
  }
  SetSize(static_cast<unsigned>(width), height, depth);
  window_ = window;

  // The header and its colour table: for paletted depths the entries are the
  // indices 0..2^depth-1 into the DC's palette, so the section reads only what
  // is given here.
  struct {
    BITMAPINFOHEADER header;
    WORD indices[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height puts the top row first in memory, which the drawing code relies on when it
  // finds row y at y times the pitch.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(depth == 15 ? 16 : depth);
  info.header.biCompression = BI_RGB;
  const unsigned colours = depth <= 8 ? 1u << depth : 0;
  info.header.biClrUsed = colours;
  for (unsigned i = 0; i < colours; ++i) info.indices[i] = static_cast<WORD>(i);

  HDC dc = CreateCompatibleDC(nullptr);
  // Must run before memoryDC_ takes the new context, because the old section has to be deselected
  // from the old one.
  DropSectionAndDC();
  memoryDC_ = dc;

  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(memoryDC_, reinterpret_cast<const BITMAPINFO*>(&info), DIB_PAL_COLORS, &bits,
                                     nullptr, 0);
  pixels_ = static_cast<uint8_t*>(bits);
  PixelsChanged();
  if (section) {
    dibSection_ = section;
    previousBitmap_ = SelectObject(memoryDC_, section);
  }

  auto blackFrom = [&](int from, int to) {
    for (int i = from; i < to; ++i) logical_.entries[i] = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
  };
  switch (depth) {
    case 1:
    case 2:
    case 4:
      logical_.count = static_cast<WORD>(colours);
      blackFrom(0, static_cast<int>(colours));
      break;
    case 8:
      // The ten entries at either end keep their colours and only lose their flags; the 236
      // between them turn black.
      for (int i = 0; i < 10; ++i) {
        logical_.entries[i].peFlags = 0;
        logical_.entries[246 + i].peFlags = 0;
      }
      blackFrom(10, 246);
      break;
    case 15:
    case 16:
      // This also sets the page's depth to 15, so a page asked for with 16 packs its colours as
      // 5-5-5 from here on.
      SetFormatFlags(Is555);  // a 16-bit BI_RGB section holds 5-5-5 pixels
      break;
    default: break;
  }
  if (depth <= 8) {
    if (palette_) DeleteObject(palette_);
    palette_ = MakePalette();
  }
  if (!pixels_) return false;
  Box(0, 0, width - 1, height - 1, 0, false);
  return true;
}

// Without a given window or DC this answers a paint and gets its DC from BeginPaint. Otherwise it
// draws into the caller's DC, and a given window supplies the client area and the scroll position.
bool GDIPage::Display(bool stretch, bool useGivenWindow, HWND window, HDC dc, bool dcGiven) {
  const int width = Width(), height = Height();
  PAINTSTRUCT ps{};
  const bool painting = !useGivenWindow && !dcGiven;
  if (painting) dc = BeginPaint(window_, &ps);
  if (palette_) {
    // The palette is realized before the copy so that the page's indices meet the right colours.
    SelectPalette(dc, palette_, FALSE);
    RealizePalette(dc);
  }
  HWND target = useGivenWindow ? window : window_;
  RECT client{};
  GetClientRect(target, &client);
  const int sx = GetScrollPos(target, SB_HORZ), sy = GetScrollPos(target, SB_VERT);
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  // A paint with nothing drawn on the page since the last one need not
  // look through the pixels again, when the window still shows that copy.
  const bool unchanged = painting && painted_ == PixelMark();
  if (stretch) {
    SetStretchBltMode(dc, COLORONCOLOR);
    // When the repeat reports false, the full copy follows, so the window is drawn either way.
    if (!unchanged ||
        !Platform::Windows::RepeatUnchangedCopy(dc, client.left, client.top, cw, ch, memoryDC_, 0, 0, width, height))
      StretchBlt(dc, client.left, client.top, cw, ch, memoryDC_, 0, 0, width, height, SRCCOPY);
  } else {
    // Limits the copy to the client area plus one pixel: a page 640 wide in a client area of 300
    // copies 301 columns.
    const int w = std::min(width, cw + 1), h = std::min(height, ch + 1);
    if (!unchanged || !Platform::Windows::RepeatUnchangedCopy(dc, sx, sy, w, h, memoryDC_, sx, sy, w, h))
      BitBlt(dc, sx, sy, w, h, memoryDC_, sx, sy, SRCCOPY);
  }
  if (painting) {
    EndPaint(window_, &ps);
    // Recorded only for paints, since a copy into a caller's DC says nothing about what the page's
    // own window shows.
    painted_ = PixelMark();
  }
  return true;
}

void GDIPage::SetPalette(const ::Palette& palette) {
  if (Depth() > 8) return;
  PixelsChanged();
  const int size = 1 << Depth();
  // At most the palette's own entries; the rest stay as they are.
  const int n = std::clamp(palette.Entries(), 0, size);
  RGBQUAD table[256];
  for (int i = 0; i < n; ++i) {
    const uint8_t* c = palette.Data() + i * 3;
    // The palette stores red, green, blue while RGBQUAD starts with blue, hence the reversed
    // order.
    table[i] = RGBQUAD{c[2], c[1], c[0], 0};
    logical_.entries[i] = PALETTEENTRY{c[0], c[1], c[2], PC_NOCOLLAPSE};
  }
  // The colour table is written whole, so entries beyond the given palette are refilled from the
  // logical one.
  for (int i = n; i < size; ++i) {
    const PALETTEENTRY& e = logical_.entries[i];
    table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
  SetDIBColorTable(memoryDC_, 0, static_cast<UINT>(size), table);
  if (palette_) DeleteObject(palette_);
  palette_ = MakePalette();
}

// Reads back from the logical palette; entries of the target beyond the page's colours stay
// untouched.
void GDIPage::GetPalette(::Palette& palette) {
  if (Depth() > 8) return;
  const int n = std::clamp(palette.Entries(), 0, 1 << Depth());
  for (int i = 0; i < n; ++i) {
    uint8_t* c = palette.Data() + i * 3;
    c[0] = logical_.entries[i].peRed;
    c[1] = logical_.entries[i].peGreen;
    c[2] = logical_.entries[i].peBlue;
  }
}

void GDIPage::SetDIBSection(HBITMAP section) {
  PixelsChanged();
  if (dibSection_) DeleteObject(dibSection_);
  dibSection_ = section;
}

void GDIPage::SetMemoryDC(HDC dc) {
  PixelsChanged();
  if (memoryDC_) DeleteDC(memoryDC_);
  memoryDC_ = dc;
}

// The page owns the handle from here on: the next replacement or Release deletes it.
void GDIPage::SetPaletteHandle(HPALETTE palette) {
  if (palette_) DeleteObject(palette_);
  palette_ = palette;
}

}  // namespace Vek::Graphic
