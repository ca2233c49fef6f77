// Device contexts, objects, DIB sections, palettes, block copies and fills.
#include "platform/Gdi.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/GdiIcons.h"
#include "platform/WindowManager.h"
#include "platform/internal/Display.h"
#include "platform/internal/Faults.h"
#include "platform/internal/GdiInternal.h"
#include "platform/internal/GdiObjects.h"
#include "platform/internal/Handles.h"
#include "platform/internal/PixelRows.h"

namespace Platform::Gdi {
namespace {

// ---- Objects and their table --------------------------------------------

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bitCount = 1;
  int pitch = 0;
  bool topDown = true;
  std::vector<std::uint8_t> bits;
  std::array<RGBQUAD, 256> colours{};
  int colourCount = 0;
  HDC selectedInto = nullptr;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  bool hollow = false;
  COLORREF colour = 0;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  bool hollow = false;
  COLORREF colour = 0;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  FontSpec spec;
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

enum class DCKind { Screen, Window, Memory };

struct DC : Object {
  DC() : Object(Kind::DC) {}
  DCKind dcKind = DCKind::Memory;
  HWND window = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF textColour = 0;
  COLORREF bkColour = 0xFFFFFF;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
};

HGDIOBJ AddStock(ObjectTable& t, std::unique_ptr<Object> object) {
  object->stock = true;
  return t.Add(std::move(object));
}

}  // namespace

ObjectTable& Objects() {
  static ObjectTable* table = [] {
    auto* t = new ObjectTable();  // never destroyed: DCs may be released during exit
    auto brush = [&](bool hollow, COLORREF c) {
      auto b = std::make_unique<Brush>();
      b->hollow = hollow;
      b->colour = c;
      return AddStock(*t, std::move(b));
    };
    auto pen = [&](bool hollow, COLORREF c) {
      auto p = std::make_unique<Pen>();
      p->hollow = hollow;
      p->colour = c;
      return AddStock(*t, std::move(p));
    };
    auto font = [&](int height, int weight) {
      auto f = std::make_unique<Font>();
      f->spec.height = height;
      f->spec.weight = weight;
      return AddStock(*t, std::move(f));
    };
    t->stock[WHITE_BRUSH] = brush(false, RGB(255, 255, 255));
    t->stock[LTGRAY_BRUSH] = brush(false, RGB(192, 192, 192));
    t->stock[GRAY_BRUSH] = brush(false, RGB(128, 128, 128));
    t->stock[DKGRAY_BRUSH] = brush(false, RGB(64, 64, 64));
    t->stock[BLACK_BRUSH] = brush(false, RGB(0, 0, 0));
    t->stock[NULL_BRUSH] = brush(true, 0);
    t->stock[WHITE_PEN] = pen(false, RGB(255, 255, 255));
    t->stock[BLACK_PEN] = pen(false, RGB(0, 0, 0));
    t->stock[NULL_PEN] = pen(true, 0);
    t->stock[OEM_FIXED_FONT] = font(-12, FW_NORMAL);
    t->stock[ANSI_FIXED_FONT] = font(-12, FW_NORMAL);
    t->stock[ANSI_VAR_FONT] = font(-12, FW_NORMAL);
    t->stock[SYSTEM_FONT] = font(-13, FW_BOLD);
    t->stock[DEVICE_DEFAULT_FONT] = font(-13, FW_BOLD);
    t->stock[SYSTEM_FIXED_FONT] = font(-12, FW_NORMAL);
    t->stock[DEFAULT_GUI_FONT] = font(-11, FW_NORMAL);
    auto palette = std::make_unique<Palette>();
    palette->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
    t->stock[DEFAULT_PALETTE] = AddStock(*t, std::move(palette));
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = bitmap->height = 1;
    bitmap->pitch = 4;
    bitmap->bits.assign(4, 0);
    bitmap->colours[1] = RGBQUAD{255, 255, 255, 0};
    bitmap->colourCount = 2;
    t->defaultBitmap = AddStock(*t, std::move(bitmap));
    for (int i = 0; i < 10; ++i) {
      t->systemPalette[i] = kStaticColours[i];
      t->systemPalette[246 + i] = kStaticColours[10 + i];
    }
    return t;
  }();
  return *table;
}

// ---- Lookups, new contexts and colour conversions -----------------------

namespace {

template <typename T>
T* Get(const void* handle, Kind kind) {
  Object* o = Objects().Find(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

DC* GetDCObject(HDC dc) { return Get<DC>(dc, Kind::DC); }

// What the setters of a device context's state do: the value is stored and
// the one before it answered; `failed` for a handle of no device context.
template <typename T>
T SetDCState(HDC dc, T DC::*state, T value, T failed) {
  DC* d = GetDCObject(dc);
  return d ? std::exchange(d->*state, value) : failed;
}

bool PaletteDisplay() { return Display::Current().desktopDepth <= 8; }

HDC NewDC(DCKind kind, HWND window) {
  ObjectTable& t = Objects();
  auto dc = std::make_unique<DC>();
  dc->dcKind = kind;
  dc->window = window;
  dc->bitmap = t.defaultBitmap;
  dc->brush = t.stock[WHITE_BRUSH];
  dc->pen = t.stock[BLACK_PEN];
  dc->font = t.stock[SYSTEM_FONT];
  dc->palette = t.stock[DEFAULT_PALETTE];
  return static_cast<HDC>(t.Add(std::move(dc)));
}

// The colour of a DIB_PAL_COLORS index: an entry of the DC's palette.
RGBQUAD PaletteColour(DC* dc, WORD index) {
  Palette* p = dc ? Get<Palette>(dc->palette, Kind::Palette) : nullptr;
  if (!p || index >= p->entries.size()) return RGBQUAD{0, 0, 0, 0};
  const PALETTEENTRY& e = p->entries[index];
  return RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
}

std::uint8_t NearestIndex(const Target& t, std::uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int i = 0; i < t.colourCount; ++i) {
    const RGBQUAD& c = t.colours[i];
    const long dr = c.rgbRed - r, dg = c.rgbGreen - g, db = c.rgbBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::uint16_t To555(std::uint32_t rgb) {
  return static_cast<std::uint16_t>(((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x03E0) | ((rgb >> 3) & 0x1F));
}

}  // namespace

// ---- Pixels of a context's target ---------------------------------------

DWORD CheckFault(Faults::FaultPoint call) {
  const DWORD error = Platform::Faults::Check(call);
  if (error) SetLastError(error);
  return error;
}

bool BitmapSizeOf(HGDIOBJ bitmap, int& width, int& height, int& bitCount) {
  Bitmap* b = Get<Bitmap>(bitmap, Kind::Bitmap);
  if (!b) return false;
  width = b->width;
  height = b->height;
  bitCount = b->bitCount;
  return true;
}

bool TargetOf(HDC handle, Target& target) {
  DC* dc = GetDCObject(handle);
  if (!dc) return false;
  target = Target();
  if (dc->dcKind == DCKind::Window) {
    Display::Surface* s = Display::FindWindowSurface(dc->window);
    target.window = dc->window;
    if (s && !s->pixels.empty()) {
      target.row0 = reinterpret_cast<std::uint8_t*>(s->pixels.data());
      target.stride = static_cast<std::ptrdiff_t>(s->width) * 4;
      target.width = s->width;
      target.height = s->height;
    }
    return true;
  }
  if (dc->dcKind == DCKind::Memory) {
    Bitmap* b = Get<Bitmap>(dc->bitmap, Kind::Bitmap);
    if (b && !b->stock && !b->bits.empty()) {
      target.width = b->width;
      target.height = b->height;
      target.bitCount = b->bitCount;
      target.stride = b->topDown ? b->pitch : -b->pitch;
      target.row0 = b->bits.data() + (b->topDown ? 0 : static_cast<std::ptrdiff_t>(b->height - 1) * b->pitch);
      target.colours = b->colours.data();
      target.colourCount = b->colourCount;
      target.bitmap = dc->bitmap;
    }
  }
  return true;
}

void Changed(const Target& target, int top, int bottom) {
  if (target.window) Display::WindowSurfaceChanged(target.window, top, bottom);
}

std::uint32_t ReadPixel(const Target& t, int x, int y) {
  const std::uint8_t* row = t.Row(y);
  auto indexed = [&](unsigned index) -> std::uint32_t {
    if (static_cast<int>(index) >= t.colourCount) return 0;
    const RGBQUAD& c = t.colours[index];
    return (std::uint32_t{c.rgbRed} << 16) | (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
  };
  switch (t.bitCount) {
    case 1: return indexed((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return indexed(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
    case 8: return indexed(row[x]);
    case 16: {
      std::uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      return Pixels::From555(p & 0x7FFF);
    }
    case 24: return (std::uint32_t{row[3 * x + 2]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    default: {
      std::uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      return p & 0xFFFFFF;
    }
  }
}

void WritePixel(const Target& t, int x, int y, std::uint32_t rgb) {
  std::uint8_t* row = t.Row(y);
  switch (t.bitCount) {
    case 1: {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (NearestIndex(t, rgb))
        row[x / 8] |= bit;
      else
        row[x / 8] &= static_cast<std::uint8_t>(~bit);
      break;
    }
    case 4: {
      const std::uint8_t i = NearestIndex(t, rgb);
      std::uint8_t& b = row[x / 2];
      b = x % 2 ? static_cast<std::uint8_t>((b & 0xF0) | i) : static_cast<std::uint8_t>((b & 0x0F) | (i << 4));
      break;
    }
    case 8: row[x] = NearestIndex(t, rgb); break;
    case 16: {
      const std::uint16_t p = To555(rgb);
      std::memcpy(row + 2 * x, &p, 2);
      break;
    }
    case 24:
      row[3 * x] = static_cast<std::uint8_t>(rgb);
      row[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
      break;
    default: {
      const std::uint32_t p = rgb & 0xFFFFFF;
      std::memcpy(row + 4 * x, &p, 4);
    }
  }
}

void BlendPixel(const Target& t, int x, int y, std::uint32_t rgb, unsigned coverage) {
  if (coverage == 0) return;
  if (coverage >= 255) {
    WritePixel(t, x, y, rgb);
    return;
  }
  const std::uint32_t old = ReadPixel(t, x, y);
  std::uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned a = (old >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
    mixed |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  WritePixel(t, x, y, mixed);
}

void FillTarget(const Target& t, RECT r, std::uint32_t rgb) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, t.width);
  r.bottom = std::min<LONG>(r.bottom, t.height);
  if (r.left >= r.right || r.top >= r.bottom) return;
  for (int y = r.top; y < r.bottom; ++y) {
    if (t.bitCount == 32) {
      std::fill_n(reinterpret_cast<std::uint32_t*>(t.Row(y)) + r.left, r.right - r.left, rgb & 0xFFFFFF);
    } else {
      for (int x = r.left; x < r.right; ++x) WritePixel(t, x, y, rgb);
    }
  }
}

bool TextStateOf(HDC handle, TextState& state) {
  DC* dc = GetDCObject(handle);
  if (!dc) return false;
  state.font = static_cast<HFONT>(dc->font);
  state.textColour = dc->textColour;
  state.bkColour = dc->bkColour;
  state.bkMode = dc->bkMode;
  return true;
}

bool FontSpecOf(HFONT handle, FontSpec& spec) {
  Font* f = Get<Font>(handle, Kind::Font);
  if (!f) return false;
  spec = f->spec;
  return true;
}

}  // namespace Platform::Gdi

using namespace Platform::Gdi;
namespace Display = Platform::Display;
namespace Pixels = Platform::Pixels;

// ---- Device contexts ----------------------------------------------------

HDC GetDC(HWND window) {
  if (!window || window == GetDesktopWindow()) return NewDC(DCKind::Screen, nullptr);
  int width = 0, height = 0;
  if (!Platform::Windows::ClientSize(window, width, height)) return nullptr;
  Display::Surface* surface = Display::FindWindowSurface(window);
  if (!surface || surface->width != width || surface->height != height)
    Display::SetWindowSurfaceSize(window, width, height);
  return NewDC(DCKind::Window, window);
}

int ReleaseDC(HWND, HDC dc) {
  DC* d = GetDCObject(dc);
  if (!d || d->dcKind == DCKind::Memory) return 0;
  Objects().objects.erase(reinterpret_cast<std::uintptr_t>(dc));
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !GetDCObject(dc)) return nullptr;
  if (CheckFault("CreateCompatibleDC")) return nullptr;
  return NewDC(DCKind::Memory, nullptr);
}

BOOL DeleteDC(HDC dc) {
  DC* d = GetDCObject(dc);
  if (!d) return FALSE;
  if (Bitmap* b = Get<Bitmap>(d->bitmap, Kind::Bitmap)) b->selectedInto = nullptr;
  Objects().objects.erase(reinterpret_cast<std::uintptr_t>(dc));
  return TRUE;
}

// ---- Objects ------------------------------------------------------------

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DC* d = GetDCObject(dc);
  Object* o = Objects().Find(object);
  if (!d || !o) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(o);
      if (d->dcKind != DCKind::Memory) return nullptr;
      if (b->selectedInto && b->selectedInto != dc) return nullptr;  // one DC at a time
      previous = d->bitmap;
      if (Bitmap* old = Get<Bitmap>(previous, Kind::Bitmap)) old->selectedInto = nullptr;
      if (!b->stock) b->selectedInto = dc;
      d->bitmap = object;
      break;
    }
    case Kind::Brush:
      previous = d->brush;
      d->brush = object;
      break;
    case Kind::Pen:
      previous = d->pen;
      d->pen = object;
      break;
    case Kind::Font:
      previous = d->font;
      d->font = object;
      break;
    default: return nullptr;  // palettes go through SelectPalette
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  ObjectTable& t = Objects();
  Object* o = t.Find(object);
  if (!o) return Platform::Gdi::DeleteRegion(object) ? TRUE : FALSE;
  if (o->kind == Kind::DC) return FALSE;
  if (o->stock) return TRUE;
  if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selectedInto) return FALSE;
  // A font, brush or palette still selected somewhere falls back to the stock one.
  for (auto& [handle, other] : t.objects) {
    if (other->kind != Kind::DC) continue;
    auto* dc = static_cast<DC*>(other.get());
    if (dc->brush == object) dc->brush = t.stock[WHITE_BRUSH];
    if (dc->pen == object) dc->pen = t.stock[BLACK_PEN];
    if (dc->font == object) dc->font = t.stock[SYSTEM_FONT];
    if (dc->palette == object) dc->palette = t.stock[DEFAULT_PALETTE];
  }
  t.objects.erase(reinterpret_cast<std::uintptr_t>(object));
  return TRUE;
}

HGDIOBJ GetStockObject(int which) {
  ObjectTable& t = Objects();
  if (which < 0 || which >= static_cast<int>(t.stock.size())) return nullptr;
  return t.stock[static_cast<size_t>(which)];
}

// ---- DIB sections and palettes ------------------------------------------

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || section || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bitCount = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth <= 0 ||
      h.biHeight == 0 ||
      (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32))
    return nullptr;
  DC* d = GetDCObject(dc);
  if (usage == DIB_PAL_COLORS && !d) return nullptr;
  if (CheckFault("CreateDIBSection")) return nullptr;
  const long long width = h.biWidth;
  const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  const long long pitch = ((width * bitCount + 31) / 32) * 4;
  if (pitch * height > (1ll << 30)) return nullptr;

  auto b = std::make_unique<Bitmap>();
  b->width = static_cast<int>(width);
  b->height = static_cast<int>(height);
  b->bitCount = bitCount;
  b->pitch = static_cast<int>(pitch);
  b->topDown = h.biHeight < 0;
  b->bits.assign(static_cast<size_t>(pitch * height), 0);
  if (bitCount <= 8) {
    // The table that follows the header: biClrUsed entries, or all of them.
    const unsigned full = 1u << bitCount;
    const unsigned given = h.biClrUsed ? std::min<unsigned>(h.biClrUsed, full) : full;
    const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
    for (unsigned i = 0; i < given; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        std::memcpy(&index, table + 2 * i, 2);
        b->colours[i] = PaletteColour(d, index);
      } else {
        std::memcpy(&b->colours[i], table + 4 * i, 4);
        b->colours[i].rgbReserved = 0;
      }
    }
    b->colourCount = static_cast<int>(full);
  }
  void* pixels = b->bits.data();
  HGDIOBJ handle = Objects().Add(std::move(b));
  if (bits) *bits = pixels;
  return static_cast<HBITMAP>(handle);
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  DC* d = GetDCObject(dc);
  Bitmap* b = d ? Get<Bitmap>(d->bitmap, Kind::Bitmap) : nullptr;
  if (!b || b->stock || b->bitCount > 8 || !colours) return 0;
  const UINT size = static_cast<UINT>(b->colourCount);
  if (start >= size) return 0;
  const UINT n = std::min(count, size - start);
  for (UINT i = 0; i < n; ++i) {
    b->colours[start + i] = colours[i];
    b->colours[start + i].rgbReserved = 0;
  }
  return n;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 || palette->palNumEntries > 256)
    return nullptr;
  auto p = std::make_unique<Palette>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(Objects().Add(std::move(p)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  DC* d = GetDCObject(dc);
  if (!d || !Get<Palette>(palette, Kind::Palette)) return nullptr;
  HGDIOBJ previous = d->palette;
  d->palette = palette;
  return static_cast<HPALETTE>(previous);
}

UINT RealizePalette(HDC dc) {
  DC* d = GetDCObject(dc);
  Palette* p = d ? Get<Palette>(d->palette, Kind::Palette) : nullptr;
  if (!p) return static_cast<UINT>(-1);
  if (!PaletteDisplay() || p->stock) return 0;
  // The entries go into the free part of the system palette, in order.
  auto& system = Objects().systemPalette;
  UINT mapped = 0;
  for (size_t i = 0; i < p->entries.size() && 10 + mapped < 246; ++i) {
    const PALETTEENTRY& e = p->entries[i];
    if (e.peFlags & PC_EXPLICIT) continue;
    system[10 + mapped] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
    ++mapped;
  }
  return mapped;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!GetDCObject(dc) || !PaletteDisplay()) return 0;
  if (CheckFault("GetSystemPaletteEntries")) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  const UINT n = std::min<UINT>(count, 256 - start);
  std::copy_n(Objects().systemPalette.begin() + start, n, entries);
  return n;
}

// ---- What a device can do -----------------------------------------------

int GetDeviceCaps(HDC dc, int index) {
  DC* d = GetDCObject(dc);
  if (!d) return 0;
  const Display::Settings& s = Display::Current();
  const bool palette = PaletteDisplay();
  switch (index) {
    case HORZRES: return s.desktopWidth;
    case VERTRES: return s.desktopHeight;
    case BITSPIXEL: return s.desktopDepth == 15 ? 16 : s.desktopDepth;
    case PLANES: return 1;
    case NUMCOLORS: return palette ? 20 : -1;
    case RASTERCAPS: return palette ? RC_PALETTE : 0;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    default: return 0;
  }
}

// ---- Block copies -------------------------------------------------------

namespace {

// Whether the pixel blocks of two targets share bytes.
bool Overlap(const Target& a, const Target& b) {
  auto span = [](const Target& t) {
    const std::ptrdiff_t last = t.stride * (t.height > 0 ? t.height - 1 : 0);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(t.row0 + std::min<std::ptrdiff_t>(last, 0));
    const std::uintptr_t size = static_cast<std::uintptr_t>(std::abs(t.stride)) * static_cast<std::uintptr_t>(t.height);
    return std::pair{start, start + size};
  };
  const auto [a0, a1] = span(a);
  const auto [b0, b1] = span(b);
  return a0 < b1 && b0 < a1;
}

// How a copy of `sw` by `sh` source pixels at (sx, sy) into `w` by `h`
// destination pixels at (x, y) goes: which source column and row each
// destination column and row shows, and how whole rows are widened.
struct BlitPlan {
  int x, y, w, h, sx, sy, sw, sh;
  int x0, x1, y0, y1;  // the destination pixels drawn
  // Into a window's picture (or any 32-bit target), rows of 8, 16, 24 and 32
  // bits are widened whole; 1- and 4-bit rows go pixel by pixel.
  bool wholeRows;
  bool plainColumns;  // each source column once, side by side
  bool everyColumn;   // every destination column shows a source column
  bool apart;         // source and destination share no bytes
  bool rowsRepeat;    // a row showing the source row above it is its copy
  bool doubled;       // every source column shows in two destination columns
  Pixels::Layout layout = Pixels::Layout::X8R8G8B8;
  std::uint32_t lut[256];
  // The source column of each destination column (-1: outside the source),
  // where rows are not copied whole, plainly or doubled; the source columns
  // shown, first to last.
  std::vector<int>* columns = nullptr;
  int firstColumn, lastColumn;
  size_t sourceBytes;

  int SourceColumn(int dx) const { return sx + static_cast<int>(static_cast<long long>(dx - x) * sw / w); }
  int SourceRow(int dy) const {
    return sh == h ? sy + (dy - y) : sy + static_cast<int>(static_cast<long long>(dy - y) * sh / h);
  }
};

// The plan of a copy between two targets; false when it draws nothing.
bool PlanBlit(const Target& dt, const Target& st, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
              BlitPlan& p) {
  p.x = x, p.y = y, p.w = w, p.h = h, p.sx = sx, p.sy = sy, p.sw = sw, p.sh = sh;
  p.x0 = std::max(x, 0), p.x1 = std::min(x + w, dt.width);
  p.y0 = std::max(y, 0), p.y1 = std::min(y + h, dt.height);
  if (p.x0 >= p.x1 || p.y0 >= p.y1) return false;
  // The source column grows with the destination's, so the columns shown
  // lie side by side: when the first and the last destination columns show
  // one, every column does.
  const int shownFirst = p.SourceColumn(p.x0), shownLast = p.SourceColumn(p.x1 - 1);
  p.everyColumn = shownFirst >= 0 && shownLast < st.width;
  p.plainColumns = sw == w && sx >= 0 && sx + (p.x1 - x) <= st.width;
  p.wholeRows = dt.bitCount == 32 && st.bitCount >= 8;
  if (p.wholeRows) {
    switch (st.bitCount) {
      case 8:
        p.layout = Pixels::Layout::Indexed8;
        for (int i = 0; i < 256; ++i) {
          const RGBQUAD c = i < st.colourCount ? st.colours[i] : RGBQUAD{0, 0, 0, 0};
          p.lut[i] = (std::uint32_t{c.rgbRed} << 16) | (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
        }
        break;
      case 16: p.layout = Pixels::Layout::X1R5G5B5; break;
      case 24: p.layout = Pixels::Layout::B8G8R8; break;
      default: break;
    }
  }
  // A destination row that shows the same source row as the one above it is
  // a copy of that row, unless drawing changes the source.
  p.apart = !Overlap(dt, st);
  p.rowsRepeat = p.everyColumn && p.wholeRows && p.apart;
  // At twice the source's width every source column shows in two
  // destination columns (the first of them one only, when the destination
  // starts halfway through a pair).
  p.doubled = w == 2 * sw && p.everyColumn && p.wholeRows && p.apart;
  p.firstColumn = shownFirst, p.lastColumn = shownLast;
  if (!(p.wholeRows && p.everyColumn && (p.plainColumns || p.doubled))) {
    thread_local std::vector<int> columns;
    p.columns = &columns;
    columns.resize(static_cast<size_t>(p.x1 - p.x0));
    for (int dx = p.x0; dx < p.x1; ++dx) {
      const int s = p.SourceColumn(dx);
      columns[static_cast<size_t>(dx - p.x0)] = s >= 0 && s < st.width ? s : -1;
    }
    const auto shown = std::find_if(columns.begin(), columns.end(), [](int c) { return c >= 0; });
    p.firstColumn = shown == columns.end() ? 0 : *shown;
    p.lastColumn = shown == columns.end()
                       ? -1
                       : *std::find_if(columns.rbegin(), columns.rend(), [](int c) { return c >= 0; });
  }
  p.sourceBytes = static_cast<size_t>(st.bitCount / 8);
  return true;
}

// Widens the source pixels of a whole row, `from` its first source column
// shown, into the destination row `out`, from source pixel `start` on
// (plain columns only), keeping the bytes read at `keep` where given.
void WidenRow(const BlitPlan& p, int sourceBits, const std::uint8_t* from, std::uint32_t* out, int start,
              std::uint8_t* keep) {
  const int x0 = p.x0, x1 = p.x1;
  if (p.plainColumns && sourceBits == 32) {
    std::memmove(out + x0 + start, from + 4 * static_cast<size_t>(start), 4 * static_cast<size_t>(x1 - x0 - start));
  } else if (p.plainColumns) {
    Pixels::ExpandRow(p.layout, from + p.sourceBytes * static_cast<size_t>(start), out + x0 + start, x1 - x0 - start,
                      p.lut, keep);
  } else if (p.doubled) {
    int dx = x0;
    if ((x0 - p.x) % 2 != 0) {
      Pixels::ExpandRow(p.layout, from, out + dx++, 1, p.lut);
      from += p.sourceBytes;
    }
    const int pairs = (x1 - dx) / 2;
    Pixels::ExpandRowDoubled(p.layout, from, out + dx, pairs, p.lut);
    if (dx + 2 * pairs < x1)
      Pixels::ExpandRow(p.layout, from + p.sourceBytes * static_cast<size_t>(pairs), out + x1 - 1, 1, p.lut);
  } else {
    thread_local std::vector<std::uint32_t> widened;
    widened.resize(static_cast<size_t>(p.lastColumn - p.firstColumn + 1));
    Pixels::ExpandRow(p.layout, from, widened.data(), p.lastColumn - p.firstColumn + 1, p.lut);
    const std::vector<int>& columns = *p.columns;
    for (int dx = x0; dx < x1; ++dx) {
      const int s = columns[static_cast<size_t>(dx - x0)];
      if (s >= 0) out[dx] = widened[static_cast<size_t>(s - p.firstColumn)];
    }
  }
}

// A row that is not widened whole: copied as it is between targets of one
// format, else pixel by pixel.
void CopyRowByPixels(const BlitPlan& p, const Target& dt, const Target& st, int dy, int syRow) {
  const std::vector<int>& columns = *p.columns;
  const bool sameFormat =
      dt.bitCount == st.bitCount && dt.bitCount >= 8 && p.plainColumns &&
      (dt.bitCount > 8 ||
       (dt.colours && st.colours &&
        std::memcmp(dt.colours, st.colours, sizeof(RGBQUAD) * static_cast<size_t>(dt.colourCount)) == 0));
  if (sameFormat) {
    const size_t bytes = static_cast<size_t>(dt.bitCount / 8);
    std::memmove(dt.Row(dy) + bytes * static_cast<size_t>(p.x0),
                 st.Row(syRow) + bytes * static_cast<size_t>(columns[0]), bytes * static_cast<size_t>(p.x1 - p.x0));
    return;
  }
  for (int dx = p.x0; dx < p.x1; ++dx) {
    const int s = columns[static_cast<size_t>(dx - p.x0)];
    if (s >= 0) WritePixel(dt, dx, dy, ReadPixel(st, s, syRow));
  }
}

// A copy into a window's picture is recorded (Surface::copied) when it widens
// whole rows of a source it shares no bytes with.
bool Recorded(const BlitPlan& p) { return p.wholeRows && p.apart && p.lastColumn >= p.firstColumn; }

// The bytes of each source row that a recorded copy keeps.
size_t RecordBytes(const BlitPlan& p) { return p.sourceBytes * static_cast<size_t>(p.lastColumn - p.firstColumn + 1); }

// How a recorded copy is made, as its record describes it: places, sizes,
// the source's depth and, of indexed rows, the colours they are shown in.
const std::vector<std::uint8_t>& HowCopied(const BlitPlan& p, const Target& dt, const Target& st) {
  thread_local std::vector<std::uint8_t> how;
  how.clear();
  const int facts[] = {p.x,  p.y,      p.w,       p.h,      p.sx,      p.sy,       p.sw,
                       p.sh, dt.width, dt.height, st.width, st.height, st.bitCount};
  Display::CopiedRows::Describe(how, facts, sizeof facts);
  if (p.layout == Pixels::Layout::Indexed8) Display::CopiedRows::Describe(how, p.lut, sizeof p.lut);
  return how;
}

BOOL Blit(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  Target dt;
  if (!TargetOf(dest, dt)) return FALSE;
  if (rop == BLACKNESS || rop == WHITENESS) {
    if (w < 0 || h < 0) return FALSE;
    FillTarget(dt, RECT{x, y, x + w, y + h}, rop == BLACKNESS ? 0 : 0xFFFFFF);
    Changed(dt, y, y + h);
    return TRUE;
  }
  if (rop != SRCCOPY) return FALSE;
  Target st;
  if (!TargetOf(source, st)) return FALSE;
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  BlitPlan p;
  if (!PlanBlit(dt, st, x, y, w, h, sx, sy, sw, sh, p)) return TRUE;
  const int x0 = p.x0, x1 = p.x1, y0 = p.y0, y1 = p.y1;

  // Into a window's picture, a copy made the same way as the one before
  // writes only the rows whose source rows changed since, from their first
  // pixel that changed where the columns are plain, and the display learns
  // which rows those are.
  Display::Surface* surface = dt.window ? Display::FindWindowSurface(dt.window) : nullptr;
  Display::CopiedRows* record = surface && Recorded(p) ? &surface->copied : nullptr;
  const size_t recordBytes = RecordBytes(p);
  // Rows widened plainly keep their bytes as they are read.
  const bool keepsAsItWidens = p.plainColumns && st.bitCount != 32;
  const bool comparesAsItWidens = keepsAsItWidens && p.layout == Pixels::Layout::X1R5G5B5;
  if (record) {
    record->Begin(HowCopied(p, dt, st), surface->version, st.height, recordBytes);
  } else if (surface) {
    surface->copied.Forget();
  }
  Display::ChangedRows changed;
  int changedFrom = -1;  // the first of the changed rows just above
  int checkedSource = -1;
  size_t same = 0;  // of the source row checked last
  int previousSource = -1;

  // 16-bit rows each shown once, one under the other, go through a loop of
  // their own: each row is given whole to the widening that compares it with
  // its kept bytes, with nothing to work out per row but where it is. An
  // unchanged row costs one memcmp.
  const bool rowByRow = record && comparesAsItWidens && p.sh == p.h;
  if (rowByRow) {
    // The rows that show a source row.
    const long long top = static_cast<long long>(y) - sy;
    const int first = static_cast<int>(std::clamp<long long>(top, y0, y1));
    const int last = static_cast<int>(std::clamp<long long>(top + st.height, first, y1));
    const size_t fromColumn = p.sourceBytes * static_cast<size_t>(p.firstColumn);
    for (int dy = first; dy < last; ++dy) {
      const int syRow = sy + (dy - y);
      const std::uint8_t* from = st.Row(syRow) + fromColumn;
      auto* out = reinterpret_cast<std::uint32_t*>(dt.Row(dy)) + x0;
      bool rowChanged = true;
      if (std::uint8_t* kept = record->Served(syRow))
        rowChanged = std::memcmp(kept, from, recordBytes) != 0 &&
                     Pixels::ExpandChangedRow(p.layout, from, out, x1 - x0, kept);
      else
        Pixels::ExpandRow(p.layout, from, out, x1 - x0, p.lut, record->Kept(syRow));
      if (rowChanged) {
        if (changedFrom < 0) changedFrom = dy;
      } else if (changedFrom >= 0) {
        changed.Add(changedFrom, dy);
        changedFrom = -1;
      }
    }
    if (changedFrom >= 0) changed.Add(changedFrom, last);
    changedFrom = -1;
  }

  for (int dy = rowByRow ? y1 : y0; dy < y1; ++dy) {
    const int syRow = p.SourceRow(dy);
    if (syRow < 0 || syRow >= st.height) {
      previousSource = -1;
      if (changedFrom >= 0) changed.Add(changedFrom, dy);
      changedFrom = -1;
      continue;
    }
    if (!p.wholeRows) {
      CopyRowByPixels(p, dt, st, dy, syRow);
      continue;
    }
    const std::uint8_t* from = st.Row(syRow) + p.sourceBytes * static_cast<size_t>(p.firstColumn);
    auto* out = reinterpret_cast<std::uint32_t*>(dt.Row(dy));
    // The first source pixel of the row to widen (plain columns only).
    int start = 0;
    std::uint8_t* keep = nullptr;
    bool widenedHere = false;
    if (record) {
      if (syRow != checkedSource) {
        checkedSource = syRow;
        if (comparesAsItWidens) {
          // An unchanged 16-bit row costs one memcmp; one that changed is
          // compared with the bytes kept of it as it is widened, and only
          // its pixels that changed are written.
          widenedHere = true;
          if (std::uint8_t* kept = record->Served(syRow)) {
            same = std::memcmp(kept, from, recordBytes) == 0 ||
                           !Pixels::ExpandChangedRow(p.layout, from, out + x0, x1 - x0, kept)
                       ? recordBytes
                       : 0;
          } else {
            Pixels::ExpandRow(p.layout, from, out + x0, x1 - x0, p.lut, record->Kept(syRow));
            same = 0;
          }
        } else {
          same = record->Same(syRow, from, !keepsAsItWidens);
        }
      }
      if (same == recordBytes) {
        if (changedFrom >= 0) changed.Add(changedFrom, dy);
        changedFrom = -1;
        continue;
      }
      if (changedFrom < 0) changedFrom = dy;
      if (p.plainColumns) start = static_cast<int>(same / p.sourceBytes);
      if (keepsAsItWidens) keep = record->Kept(syRow) + p.sourceBytes * static_cast<size_t>(start);
    }
    if (p.rowsRepeat && syRow == previousSource) {
      std::memcpy(out + x0, dt.Row(dy - 1) + 4 * static_cast<size_t>(x0), 4 * static_cast<size_t>(x1 - x0));
      continue;
    }
    previousSource = syRow;
    if (!widenedHere) WidenRow(p, st.bitCount, from, out, start, keep);
  }
  if (record && changedFrom >= 0) changed.Add(changedFrom, y1);
  if (!record) {
    Changed(dt, y0, y1);
    return TRUE;
  }
  Display::WindowSurfaceDrawn(dt.window, changed);
  // The record describes the picture as this copy left it.
  surface->copied.End(surface->version, st.bitmap);
  return TRUE;
}

}  // namespace

BOOL Platform::Windows::RepeatUnchangedCopy(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                                            int swidth, int sheight) {
  Target dt;
  Target st;
  if (!TargetOf(dest, dt) || !dt.window || !TargetOf(source, st) || !st.bitmap) return FALSE;
  if (width <= 0 || height <= 0 || swidth <= 0 || sheight <= 0) return FALSE;
  BlitPlan p;
  if (!PlanBlit(dt, st, x, y, width, height, sx, sy, swidth, sheight, p) || !Recorded(p)) return FALSE;
  Display::Surface* surface = Display::FindWindowSurface(dt.window);
  if (!surface ||
      !surface->copied.Repeats(HowCopied(p, dt, st), surface->version, st.height, RecordBytes(p), st.bitmap))
    return FALSE;
  // The copy would find every row as the last one read it.
  Display::WindowSurfaceDrawn(dt.window, Display::ChangedRows());
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return Blit(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth, int sheight,
                DWORD rop) {
  return Blit(dest, x, y, width, height, source, sx, sy, swidth, sheight, rop);
}

int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return SetDCState(dc, &DC::stretchMode, mode, 0);
}

// ---- Fills --------------------------------------------------------------

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Target t;
  Brush* b = Get<Brush>(brush, Kind::Brush);
  if (!rect || !b || !TargetOf(dc, t)) return 0;
  if (!b->hollow) {
    FillTarget(t, *rect, FromColorRef(b->colour));
    Changed(t, rect->top, rect->bottom);
  }
  return 1;
}

// ---- Scroll bars --------------------------------------------------------

int GetScrollPos(HWND window, int bar) {
  auto& positions = Objects().scrollPositions;
  auto it = positions.find({window, bar});
  return it == positions.end() ? 0 : it->second;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL) {
  if (!window || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  auto& slot = Objects().scrollPositions[{window, bar}];
  const int previous = slot;
  slot = pos;
  return previous;
}

// ---- Fonts and text state -----------------------------------------------

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD quality,
                  DWORD, LPCSTR) {
  if (CheckFault("CreateFontA")) return nullptr;
  auto f = std::make_unique<Font>();
  f->spec.height = height;
  f->spec.weight = weight == FW_DONTCARE ? FW_NORMAL : weight;
  f->spec.italic = italic != 0;
  f->spec.quality = quality;
  return static_cast<HFONT>(Objects().Add(std::move(f)));
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return SetDCState(dc, &DC::textColour, colour & 0xFFFFFF, CLR_INVALID);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) { return SetDCState(dc, &DC::bkColour, colour & 0xFFFFFF, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SetDCState(dc, &DC::bkMode, mode, 0);
}
