/*
 * Provides a small part of DirectDraw on top of the Display layer: a primary surface, optionally
 * with one back buffer, and 8-bit palettes. Exclusive mode must be held before a display mode is
 * set or a flipping surface is made, and the mode comes before the surface, which takes its size
 * and format from it. Applications draw through Lock into plain memory; Flip swaps the two buffers
 * and widens the changed rows into the 32-bit fullscreen frame. Surfaces and palettes belong to
 * the DirectDraw object, which deletes them on their last release or at its own end.
 */
#include "platform/DirectDraw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/internal/ComObject.h"
#include "platform/internal/DirectDrawObjects.h"
#include "platform/internal/Display.h"
#include "platform/internal/GdiInternal.h"
#include "platform/internal/PixelRows.h"

namespace {

namespace Display = Platform::Display;
using Platform::Internal::ComObject;
using Platform::Internal::Fault;

class DirectDraw;

// Pixel layout of a display mode.
struct Format {
  int depth = 32;  // 8, 15, 16, 24 or 32
  // Set for depths 15 and 16 only. It tells the two 16-bit layouts apart: 0x07E0 means 5-6-5,
  // other values are treated as 5-5-5.
  DWORD green = 0;
  // A 15-bit pixel still takes two bytes, and a 24-bit pixel takes three with no padding.
  int Bytes() const { return depth == 8 ? 1 : depth <= 16 ? 2 : depth / 8; }
  DDPIXELFORMAT Pixel() const {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(DDPIXELFORMAT);
    // Depth 15 is reported as 16 bits per pixel; the application recognises it by its masks, such
    // as green 0x03E0.
    pf.dwRGBBitCount = static_cast<DWORD>(depth == 15 ? 16 : depth);
    if (depth == 8) {
      pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    } else if (depth <= 16) {
      pf.dwFlags = DDPF_RGB;
      const bool wide = green == 0x07E0;
      pf.dwRBitMask = wide ? 0xF800 : 0x7C00;
      pf.dwGBitMask = green;
      pf.dwBBitMask = 0x001F;
    } else {
      pf.dwFlags = DDPF_RGB;
      pf.dwRBitMask = 0xFF0000;
      pf.dwGBitMask = 0x00FF00;
      pf.dwBBitMask = 0x0000FF;
    }
    return pf;
  }
};

Format FormatOf(int depth) {
  Format f;
  f.depth = depth;
  if (depth == 15)
    f.green = 0x03E0;
  else if (depth == 16)
    f.green = Display::Current().greenMask16;
  return f;
}

// An object a DirectDraw object made, which goes with it.
class Child {
 public:
  explicit Child(DirectDraw* owner) : owner_(owner) {}
  virtual ~Child() = default;

 protected:
  // A plain pointer without a reference. The owner deletes its children in its destructor, so it
  // is valid for as long as the child exists.
  DirectDraw* owner_;
};

class DrawPalette final : public ComObject<IDirectDrawPalette, IID_IDirectDrawPalette>, public Child {
 public:
  // Exactly 256 entries are read, so the caller's array must be full size.
  DrawPalette(DirectDraw* owner, DWORD caps, const PALETTEENTRY* entries) : Child(owner), caps_(caps) {
    std::copy_n(entries, 256, entries_.begin());
  }
  // A number no other palette's entries, nor these entries before a change,
  // share.
  std::uint64_t Serial() const { return serial_; }
  HRESULT GetCaps(DWORD* caps) override {
    if (!caps) return DDERR_INVALIDPARAMS;
    *caps = caps_;
    return DD_OK;
  }
  HRESULT GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* entries) override {
    // Testing base first keeps 256 - base from wrapping. With base 250 and count 10, 10 is more
    // than the 6 entries left and the call is refused.
    if (!entries || base >= 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    std::copy_n(entries_.begin() + base, count, entries);
    return DD_OK;
  }
  HRESULT SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries) override {
    if (!entries || start >= 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Fault("IDirectDrawPalette::SetEntries")) return hr;
    std::copy_n(entries, count, entries_.begin() + start);
    // A new serial tells Surface::Show that its cached colours are out of date. Nothing is redrawn
    // here; the new colours appear with the next Flip.
    serial_ = NextSerial();
    return DD_OK;
  }
  const std::array<PALETTEENTRY, 256>& Entries() const { return entries_; }

 private:
  void LastReleased() override;
  // Numbers start at 1, which leaves 0 free to mean "no palette" in Surface::Show.
  static std::uint64_t NextSerial() {
    static std::uint64_t made = 0;
    return ++made;
  }

  DWORD caps_;
  std::array<PALETTEENTRY, 256> entries_{};
  std::uint64_t serial_ = NextSerial();
};

class Surface final : public ComObject<IDirectDrawSurface, IID_IDirectDrawSurface>, public Child {
 public:
  Surface(DirectDraw* owner, int width, int height, Format format, DWORD caps)
      : Child(owner), width_(width), height_(height), format_(format), caps_(caps) {
    // Rows are rounded up to a multiple of 16 bytes. A width of 100 at 24 bits needs 300 bytes and
    // gets a pitch of 304, so code that walks the rows must step by the pitch, not by the width.
    pitch_ = ((width * format.Bytes() + 15) / 16) * 16;
    pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
  }

  HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) override {
    if (!caps || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (HRESULT hr = Fault("IDirectDrawSurface::GetAttachedSurface")) return hr;
    if (!back_ || !(caps->dwCaps & DDSCAPS_BACKBUFFER)) return MakeDirectDrawError(255);  // not found
    // The caller receives a reference of its own. The back buffer is still deleted together with
    // its front surface, whatever its count says.
    back_->AddRef();
    *surface = back_;
    return DD_OK;
  }
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    Describe(*desc);
    // The address of the pixels is given out by Lock alone.
    desc->lpSurface = nullptr;
    return DD_OK;
  }
  HRESULT IsLost() override { return Lost() ? DDERR_SURFACELOST : DD_OK; }
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    // The right and bottom edges are exclusive, so they may equal the width and height, and an
    // empty rectangle is accepted.
    if (rect && (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom ||
                 rect->right > width_ || rect->bottom > height_))
      return DDERR_INVALIDRECT;
    if (Lost()) return DDERR_SURFACELOST;
    // One lock at a time covers the whole surface, even when only a rectangle was asked for.
    if (locked_) return DDERR_SURFACEBUSY;
    if (HRESULT hr = Fault("IDirectDrawSurface::Lock")) return hr;
    Describe(*desc);
    std::uint8_t* at = pixels_.data();
    // The address is that of the rectangle's top left pixel, while the pitch stays that of the
    // full surface. With a pitch of 1280 and 16-bit pixels, top 2 and left 5 give 2 * 1280 + 5 * 2
    // = 2570 bytes.
    if (rect) at += static_cast<std::ptrdiff_t>(rect->top) * pitch_ + rect->left * format_.Bytes();
    desc->lpSurface = at;
    locked_ = true;
    return DD_OK;
  }
  HRESULT Restore() override {
    if (HRESULT hr = Fault("IDirectDrawSurface::Restore")) return hr;
    // Catching up with the counter is all that restoring takes: the pixels live in ordinary memory
    // and are left as they were. Each surface catches up for itself, so the front and back buffers
    // both need the call before Flip works again.
    seenLosses_ = Platform::Internal::TheDirectDraw().losses;
    return DD_OK;
  }
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT Unlock(void*) override {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
  }

  // A surface is lost when the shared counter has moved since the surface was made or last
  // restored. Raising that one counter therefore loses all existing surfaces at once.
  bool Lost() const { return seenLosses_ != Platform::Internal::TheDirectDraw().losses; }
  DWORD Caps() const { return caps_; }
  // Only a flipping front surface has a back buffer; for others this is null.
  Surface* Back() const { return back_; }
  void SetBack(Surface* back) { back_ = back; }
  DrawPalette* AttachedPalette() const { return palette_; }
  // Clears the pointer without releasing the reference. Callers either release it themselves or
  // are already destroying the palette.
  void DropPalette() { palette_ = nullptr; }
  void Show() const;

 private:
  void LastReleased() override;
  void Describe(DDSURFACEDESC& d) const {
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_LPSURFACE;
    d.dwWidth = static_cast<DWORD>(width_);
    d.dwHeight = static_cast<DWORD>(height_);
    d.lPitch = pitch_;
    d.ddpfPixelFormat = format_.Pixel();
    d.ddsCaps.dwCaps = caps_;
    d.dwBackBufferCount = back_ ? 1 : 0;
  }

  int width_, height_, pitch_ = 0;
  Format format_;
  DWORD caps_;
  std::vector<std::uint8_t> pixels_;
  // Not counted as a reference: the front surface and its back buffer are deleted together by
  // DirectDraw::Destroy.
  Surface* back_ = nullptr;
  // Holds a reference, taken in SetPalette and given back there or in DirectDraw::Forget.
  DrawPalette* palette_ = nullptr;
  bool locked_ = false;
  std::uint64_t seenLosses_ = Platform::Internal::TheDirectDraw().losses;
};

// The object that holds the exclusive mode, if one does.
DirectDraw*& ExclusiveOwner() {
  // Returned by reference so that callers can assign it. It holds no reference count, so the owner
  // must clear it before it goes, as its destructor does.
  static DirectDraw* owner = nullptr;
  return owner;
}

class DirectDraw final : public ComObject<IDirectDraw, IID_IDirectDraw> {
 public:
  DirectDraw() { ++Platform::Internal::TheDirectDraw().liveObjects; }

  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette, IUnknown* outer) override {
    if (!palette) return DDERR_INVALIDPARAMS;
    *palette = nullptr;
    // Only palettes of 256 entries are made, which is why the 8-bit flag is required.
    if (outer || !entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Fault("IDirectDraw::CreatePalette")) return hr;
    auto* p = new DrawPalette(this, flags, entries);
    palettes_.push_back(p);
    *palette = p;
    return DD_OK;
  }

  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) override {
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || outer || !(desc->dwFlags & DDSD_CAPS))
      return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    // Only the flipping primary surface with one back buffer is offered.
    if (!(caps & DDSCAPS_PRIMARYSURFACE)) return DDERR_UNSUPPORTED;
    const bool flipping = (caps & DDSCAPS_FLIP) != 0;
    if (flipping &&
        (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount != 1))
      return DDERR_INVALIDPARAMS;
    // A plain primary surface can be made without exclusive mode; a flipping one cannot.
    if (flipping && ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
    // One primary surface per object. The pointer is cleared when that surface is destroyed, and
    // then another can be made.
    if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    if (HRESULT hr = Fault("IDirectDraw::CreateSurface")) return hr;
    const Display::Mode mode = CurrentMode();
    const Format format = FormatOf(mode.depth);
    auto* front = new Surface(this, mode.width, mode.height, format, caps | (flipping ? DDSCAPS_FRONTBUFFER : 0));
    surfaces_.push_back(front);
    if (flipping) {
      // The back buffer has the same size and format as the front, which lets Flip swap their
      // pixel memory. Its caps lose the primary and front bits and gain DDSCAPS_BACKBUFFER, the
      // bit that Surface::LastReleased uses to recognise it.
      auto* back = new Surface(this, mode.width, mode.height, format,
                               (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER);
      surfaces_.push_back(back);
      front->SetBack(back);
    }
    primary_ = front;
    *surface = front;
    return DD_OK;
  }

  HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) override {
    if (!driver && !emulation) return DDERR_INVALIDPARAMS;
    // Both sizes are checked before either structure is written, so a refused call changes
    // neither.
    for (DDCAPS* c : {driver, emulation})
      if (c && c->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Fault("IDirectDraw::GetCaps")) return hr;
    for (DDCAPS* c : {driver, emulation}) {
      if (!c) continue;
      *c = DDCAPS{};
      c->dwSize = sizeof(DDCAPS);
      c->dwPalCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
      c->ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_COMPLEX | DDSCAPS_FLIP | DDSCAPS_FRONTBUFFER | DDSCAPS_PALETTE |
                          DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;
      // A fixed figure of 64 MiB, reported as entirely free.
      c->dwVidMemTotal = c->dwVidMemFree = 64u << 20;
    }
    return DD_OK;
  }

  HRESULT GetDisplayMode(DDSURFACEDESC* desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Fault("IDirectDraw::GetDisplayMode")) return hr;
    const Display::Mode mode = CurrentMode();
    const Format format = FormatOf(mode.depth);
    desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc->dwWidth = static_cast<DWORD>(mode.width);
    desc->dwHeight = static_cast<DWORD>(mode.height);
    desc->lPitch = mode.width * format.Bytes();
    desc->dwRefreshRate = 60;
    desc->ddpfPixelFormat = format.Pixel();
    return DD_OK;
  }

  HRESULT RestoreDisplayMode() override {
    if (HRESULT hr = Fault("IDirectDraw::RestoreDisplayMode")) return hr;
    LeaveMode();
    return DD_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    const bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    // Two combinations pass: exclusive with fullscreen and without normal, or normal with neither
    // of the others. Exclusive alone, for instance, is refused.
    if (exclusive != fullscreen || (exclusive && (flags & DDSCL_NORMAL)) || (!exclusive && !(flags & DDSCL_NORMAL)))
      return DDERR_INVALIDPARAMS;
    if (exclusive && !window) return DDERR_INVALIDPARAMS;
    // The present owner may ask again, for example to name another window.
    if (exclusive && ExclusiveOwner() && ExclusiveOwner() != this) return DDERR_EXCLUSIVEMODEALREADYSET;
    if (HRESULT hr = Fault("IDirectDraw::SetCooperativeLevel")) return hr;
    if (exclusive) {
      ExclusiveOwner() = this;
      window_ = window;
    } else {
      // Leaving exclusive mode gives the display back.
      LeaveMode();
      if (ExclusiveOwner() == this) ExclusiveOwner() = nullptr;
    }
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override {
    if (ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
    const Display::Mode mode{static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits)};
    if (!Display::HasMode(mode.width, mode.height, mode.depth)) return DDERR_INVALIDMODE;
    if (HRESULT hr = Fault("IDirectDraw::SetDisplayMode")) return hr;
    // The primary surface was sized for the mode before, so it has to be released before the mode
    // can change.
    if (primary_) return DDERR_SURFACEBUSY;
    if (!Display::EnterFullscreen(window_, mode)) return DDERR_GENERIC;
    // Recorded only after the display has switched, so a failed switch leaves CurrentMode with its
    // earlier answer.
    mode_ = mode;
    modeSet_ = true;
    return DD_OK;
  }

  // Children.
  void Destroy(Surface* s) {
    if (s == primary_) primary_ = nullptr;
    // The back buffer goes first, because the front surface holds the only link to it and is
    // deleted on the next line.
    if (Surface* back = s->Back()) Forget(back);
    Forget(s);
  }
  void Destroy(DrawPalette* p) {
    palettes_.erase(std::remove(palettes_.begin(), palettes_.end(), p), palettes_.end());
    for (Surface* s : surfaces_)
      if (s->AttachedPalette() == p) s->DropPalette();
    delete p;
  }
  // Outside a mode set by this object, new surfaces and mode queries follow the desktop's size and
  // depth.
  Display::Mode CurrentMode() const {
    if (modeSet_) return mode_;
    const Display::Settings& d = Display::Current();
    return Display::Mode{d.desktopWidth, d.desktopHeight, d.desktopDepth};
  }

 private:
  ~DirectDraw() override {
    // What the object created goes with it.
    for (Surface* s : surfaces_) delete s;
    for (DrawPalette* p : palettes_) delete p;
    LeaveMode();
    if (ExclusiveOwner() == this) ExclusiveOwner() = nullptr;
    --Platform::Internal::TheDirectDraw().liveObjects;
  }

  void Forget(Surface* s) {
    // The surface leaves the list and drops its palette before the release, because a last release
    // runs Destroy for the palette, which walks this list.
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), s), surfaces_.end());
    if (DrawPalette* p = s->AttachedPalette()) {
      s->DropPalette();
      p->Release();
    }
    delete s;
  }

  void LeaveMode() {
    // Does nothing unless this object set a mode, so it can be called from several places without
    // leaving fullscreen twice.
    if (!modeSet_) return;
    modeSet_ = false;
    Display::LeaveFullscreen();
  }

  HWND window_ = nullptr;
  Display::Mode mode_{0, 0, 0};
  bool modeSet_ = false;
  Surface* primary_ = nullptr;
  std::vector<Surface*> surfaces_;
  std::vector<DrawPalette*> palettes_;

  friend class Surface;
};

void DrawPalette::LastReleased() { owner_->Destroy(this); }

void Surface::LastReleased() {
  // A back buffer lives as long as its flip chain.
  if (caps_ & DDSCAPS_BACKBUFFER) return;
  owner_->Destroy(this);
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
  if (format_.depth != 8) return DDERR_INVALIDPIXELFORMAT;
  if (HRESULT hr = Fault("IDirectDrawSurface::SetPalette")) return hr;
  auto* p = static_cast<DrawPalette*>(palette);
  // The new palette gains its reference before the old one loses its own. If both are the same
  // object with a single reference, the other order would destroy it in between.
  if (p) p->AddRef();
  if (palette_) palette_->Release();
  palette_ = p;
  return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD) {
  // A null target means the back buffer, the only surface that can be flipped to.
  if (!back_ || (target && target != back_)) return DDERR_NOTFLIPPABLE;
  if (Lost() || back_->Lost()) return DDERR_SURFACELOST;
  if (locked_ || back_->locked_) return DDERR_SURFACEBUSY;
  if (HRESULT hr = Fault("IDirectDrawSurface::Flip")) return hr;
  // Only the pixel memory changes places. The surface objects keep their roles, so the application
  // goes on drawing to the same back buffer and finds the previous front picture in it.
  pixels_.swap(back_->pixels_);
  Show();
  return DD_OK;
}

void Surface::Show() const {
  namespace Pixels = Platform::Pixels;
  Pixels::Layout layout = Pixels::Layout::X8R8G8B8;
  switch (format_.depth) {
    case 8: layout = Pixels::Layout::Indexed8; break;
    case 15:
    case 16: layout = format_.green == 0x07E0 ? Pixels::Layout::R5G6B5 : Pixels::Layout::X1R5G5B5; break;
    case 24: layout = Pixels::Layout::B8G8R8; break;
    default: break;
  }
  std::uint32_t* frame = Display::FullscreenFrame(width_, height_);
  Display::Surface& picture = Display::FullscreenState().picture;
  // How the rows are widened: the sizes, the layout and, for indices, the
  // palette's colours (black without a palette). The colours, the tables
  // the indices are widened through and the description are made again only
  // when another palette, or other entries, or another mode, show.
  struct Shown {
    // The starting values match no real palette serial or size, so the first frame always fills
    // the cache.
    std::uint64_t palette = ~std::uint64_t{0};
    int facts[3] = {-1, -1, -1};
    std::uint32_t colours[256] = {};
    Pixels::IndexedPairs pairs;
    std::vector<std::uint8_t> how;
  };
  static Shown shown;
  const int facts[] = {width_, height_, static_cast<int>(layout)};
  // Serial 0 stands for no palette and also for layouts that do not use one. A palette attached to
  // a 32-bit picture therefore could not cause a rebuild.
  const std::uint64_t palette = layout == Pixels::Layout::Indexed8 && palette_ ? palette_->Serial() : 0;
  if (palette != shown.palette || std::memcmp(facts, shown.facts, sizeof facts) != 0) {
    shown.palette = palette;
    std::memcpy(shown.facts, facts, sizeof facts);
    std::fill(std::begin(shown.colours), std::end(shown.colours), 0u);
    if (palette != 0) {
      const auto& entries = palette_->Entries();
      for (size_t i = 0; i < entries.size(); ++i)
        shown.colours[i] = (std::uint32_t{entries[i].peRed} << 16) | (std::uint32_t{entries[i].peGreen} << 8) |
                           entries[i].peBlue;
    }
    // Indices go through tables made of the colours, kept while the
    // colours stay the same.
    if (layout == Pixels::Layout::Indexed8) shown.pairs.Use(shown.colours);
    shown.how.clear();
    // The description holds what, besides the pixels, decides how a row comes out. A palette
    // change alters it even when no index in the picture changed.
    Display::CopiedRows::Describe(shown.how, facts, sizeof facts);
    if (layout == Pixels::Layout::Indexed8)
      Display::CopiedRows::Describe(shown.how, shown.colours, sizeof shown.colours);
  }
  // Only the rows whose pixels changed since the last frame are widened
  // again, from their first pixel that changed on, and the display learns
  // which rows those are.
  const int bytes = format_.Bytes();
  const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(bytes);
  Display::CopiedRows& copied = picture.copied;
  copied.Begin(shown.how, 0, height_, rowBytes);
  int changedFrom = -1;  // the first of the changed rows just above
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
    // The number of leading bytes that match the kept copy of the row. Padding beyond rowBytes is
    // left out of the comparison.
    const size_t same = copied.Same(y, row, false);
    if (same == rowBytes) {
      // Neighbouring changed rows are reported as one range whose end is exclusive: if rows 3 to 5
      // changed, row 6 closes the range with Add(3, 6).
      if (changedFrom >= 0) picture.changed.Add(changedFrom, y);
      changedFrom = -1;
      continue;
    }
    if (changedFrom < 0) changedFrom = y;
    // Rounded down to a whole pixel, since a change can begin in the middle of one. With 2-byte
    // pixels and 5 equal bytes, widening restarts at pixel 2, byte 4.
    const int from = static_cast<int>(same / static_cast<size_t>(bytes));
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(from) * bytes;
    // The frame has no padding, so its rows are width_ pixels apart while the source rows are
    // pitch_ bytes apart.
    std::uint32_t* out = frame + static_cast<std::ptrdiff_t>(y) * width_ + from;
    std::uint8_t* keep = copied.Kept(y) + at;
    if (layout == Pixels::Layout::Indexed8)
      shown.pairs.ExpandRow(row + at, out, width_ - from, keep);
    else
      Pixels::ExpandRow(layout, row + at, out, width_ - from, nullptr, keep);
  }
  // A range that reaches the last row has no unchanged row after it to close it.
  if (changedFrom >= 0) picture.changed.Add(changedFrom, height_);
  copied.End(0);
  Display::PresentFullscreen();
}

}  // namespace

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer) return DDERR_INVALIDPARAMS;
  // Only the default driver exists, so a GUID naming another is refused.
  if (driver) return DDERR_INVALIDDIRECTDRAWGUID;
  if (HRESULT hr = Fault("DirectDrawCreate")) return hr;
  *directDraw = new DirectDraw();
  return DD_OK;
}

Platform::Internal::DirectDrawState& Platform::Internal::TheDirectDraw() {
  static auto* state = new DirectDrawState();  // never destroyed: objects may be released during exit
  return *state;
}
