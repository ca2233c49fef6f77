/*
 * Runs a full-screen DirectDraw page: a primary surface with one back buffer that is drawn on
 * while locked and shown by a flip. The constructor counts the page against a process-wide
 * DirectDraw object, Create switches the display mode and builds the flip chain, and Release
 * undoes both, dropping the shared object with the last counted page. Each successful Lock fetches
 * the pixel address and pitch anew, because a flip changes the buffer behind them. Palette changes
 * are only stored at first; GFXUpdate passes them on just before it flips.
 */
#include "Common/Grafik/DirectXPage.h"

#include <algorithm>
#include <cstring>

#include "core/Debug.h"

namespace Vek::Graphic {
namespace {

// The one DirectDraw object of the process, shared by every full-screen page.
// It is released with the last page, so a page that goes does not take the
// object from under the others.
struct SharedDirectDraw {
  IDirectDraw* object = nullptr;
  // Set even when creation failed, so the error box appears once and not for each further page;
  // object is then null and Create returns false.
  bool created = false;
  int pages = 0;
};

SharedDirectDraw& Shared() {
  // A function-local static is built on first use, so a page constructed early still finds it
  // ready.
  static SharedDirectDraw shared;
  return shared;
}

DDSURFACEDESC EmptyDesc() {
  DDSURFACEDESC d;
  std::memset(&d, 0, sizeof d);
  // DirectDraw checks dwSize and rejects a descriptor that lacks it.
  d.dwSize = sizeof(DDSURFACEDESC);
  return d;
}

}  // namespace

DirectXPage::DirectXPage() {
  SharedDirectDraw& shared = Shared();
  if (!shared.created) {
    if (FAILED(DirectDrawCreate(nullptr, &shared.object, nullptr))) {
      shared.object = nullptr;
      MessageBoxA(nullptr, "Couldn\xB4t create DirectDraw Object.", "Fehler/Error", MB_OK);
    }
    shared.created = true;
  }
  ++shared.pages;
  // Remembers that this page is in the count, so that Destroy followed by the destructor counts
  // down only once.
  counted_ = true;
}

DirectXPage::~DirectXPage() { Release(); }

bool DirectXPage::Destroy() {
  Release();
  return true;
}

void DirectXPage::Release() {
  if (!counted_) return;
  counted_ = false;
  SharedDirectDraw& shared = Shared();
  IDirectDraw* directDraw = shared.object;
  if (directDraw && primary_) {
    // A held lock is given back before the surface is released.
    if (locked_) back_->Unlock(nullptr);
    primary_->Release();  // the back buffer and the palette go with it
    directDraw->SetCooperativeLevel(window_, DDSCL_NORMAL);
    directDraw->RestoreDisplayMode();
  }
  primary_ = nullptr;
  back_ = nullptr;
  ddPalette_ = nullptr;
  locked_ = false;
  // With two pages, the first to go leaves the count at 1 and the object alive; the second brings
  // it to 0 and releases it.
  if (--shared.pages == 0) {
    if (directDraw) {
      directDraw->SetCooperativeLevel(window_, DDSCL_NORMAL);
      directDraw->RestoreDisplayMode();
      directDraw->Release();  // the surfaces and palettes it made go with it
      shared.object = nullptr;
    }
    // Lets a page constructed later create the object afresh.
    shared.created = false;
  }
  Reset();
}

bool DirectXPage::Create(HWND window, int width, int height, unsigned depthArg) {
  // Only the low byte counts as the depth: 0x0110 is taken as 16.
  unsigned depth = depthArg & 0xFF;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
    LogToViewer("Fehler: DirectXPage.Create Unsupported Bit Depth.");
    return false;
  }
  IDirectDraw* directDraw = Shared().object;
  if (!directDraw) return false;
  window_ = window;
  // Exclusive full-screen access comes first, as DirectDraw needs it for the mode change and the
  // flip chain. Each failure from here on gives the window its normal level back.
  if (FAILED(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) return false;
  if (FAILED(directDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), depth))) {
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    return false;
  }
  DDSURFACEDESC d = EmptyDesc();
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.dwBackBufferCount = 1;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (FAILED(directDraw->CreateSurface(&d, &primary_, nullptr))) {
    primary_ = nullptr;
    directDraw->RestoreDisplayMode();
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    return false;
  }
  // Shared way out once the primary surface exists. It returns false so that a failing step can
  // end with return undo().
  auto undo = [&] {
    if (primary_) primary_->Release();  // the back buffer goes with its flip chain
    primary_ = nullptr;
    back_ = nullptr;
    ddPalette_ = nullptr;
    directDraw->RestoreDisplayMode();
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    return false;
  };
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  if (FAILED(primary_->GetAttachedSurface(&caps, &back_))) {
    back_ = nullptr;
    return undo();
  }
  // back_ is therefore a borrowed pointer: it must not be released again and is void once primary_
  // is gone.
  back_->Release();  // the chain keeps the back buffer; the page holds it as long as the chain
  DDCAPS driverCaps;
  std::memset(&driverCaps, 0, sizeof driverCaps);
  driverCaps.dwSize = sizeof(DDCAPS);
  if (FAILED(directDraw->GetCaps(&driverCaps, nullptr))) return undo();

  if (depth == 15 || depth == 16) {
    DDSURFACEDESC mode = EmptyDesc();
    directDraw->GetDisplayMode(&mode);
    if (!(mode.ddpfPixelFormat.dwFlags & DDPF_RGB)) {
      SetFormatFlags(MustLock | Is555);
      SetSize(static_cast<unsigned>(width), height, 15);
      return true;
    }
    // The driver decides what a two-byte mode really is. A green mask of 0x07E0 covers six bits,
    // which means 565; any other is taken as 555, whichever depth was asked for.
    if (mode.ddpfPixelFormat.dwGBitMask == 0x07E0) {
      depth = 16;
      SetFormatFlags(MustLock | Is565);
    } else {
      depth = 15;
      SetFormatFlags(MustLock | Is555);
    }
  }
  SetSize(static_cast<unsigned>(width), height, depth);
  if (depth != 8) return true;

  PALETTEENTRY entries[256];
  // The starting palette is a ramp from black to magenta: entry 100 is red 100, green 0, blue 100.
  // palette_ and the DirectDraw entries are filled together so that they agree.
  for (int i = 0; i < 256; ++i) {
    palette_[i * 3] = static_cast<uint8_t>(i);
    palette_[i * 3 + 1] = 0;
    palette_[i * 3 + 2] = static_cast<uint8_t>(i);
    entries[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, static_cast<BYTE>(i), 0};
  }
  if (SUCCEEDED(directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &ddPalette_, nullptr)) &&
      SUCCEEDED(primary_->SetPalette(ddPalette_))) {
    ddPalette_->Release();  // the primary surface holds it from here on
    return true;
  }
  // Without its palette the 8-bit mode is of no use: undo it like the other failures.
  if (ddPalette_) ddPalette_->Release();
  ddPalette_ = nullptr;
  CloseWindow(window);
  Reset();
  return undo();
}

bool DirectXPage::Lock() {
  if (!back_) return false;
  RECT r{0, 0, Width() - 1, Height() - 1};
  DDSURFACEDESC d = EmptyDesc();
  // Lost surfaces and a busy blitter share one counter, so the lock is tried at most
  // StillDrawingRetries + 1 times.
  for (int retries = 0;; ++retries) {
    const HRESULT hr = back_->Lock(&r, &d, 0, nullptr);
    if (hr == DD_OK) {
      // Another buffer of the flip chain, whatever its address: the page's
      // pixels changed.
      pixels_ = static_cast<uint8_t*>(d.lpSurface);
      PixelsChanged();
      // The driver chooses the pitch, which may exceed the width in bytes, so it is taken from
      // every lock.
      SetPitch(d.lPitch);
      locked_ = true;
      return true;
    }
    if (hr == DDERR_SURFACELOST) {
      // A lost surface cannot be locked until its memory is restored, the primary before the back
      // buffer.
      if (FAILED(primary_->Restore())) return false;
      if (FAILED(back_->Restore())) {
        LogToViewer("Fehler: DirectXPage.GFXBegin Couldn\xB4t restore back Screen.");
        return false;
      }
      if (retries < StillDrawingRetries) continue;
    } else if (hr == DDERR_WASSTILLDRAWING && retries < StillDrawingRetries) {
      continue;
    }
    LogToViewer("Fehler: DirectXPage.GFXBegin Irgendwas ist nicht in Ordnung.");
    return false;
  }
}

void DirectXPage::GFXBegin() {
  if (!(FormatFlags() & MustLock)) return;
  BeginAccess();
}

void DirectXPage::GFXEnd() {
  if (!(FormatFlags() & MustLock)) return;
  EndAccess();
}

// Records who holds the lock: 1 means it was already held, 2 means this call asked for it.
// EndAccess uses this to leave a lock from LockBackBuffer in place.
uint8_t DirectXPage::BeginAccess() {
  if (locked_) {
    lockState_ = 1;
  } else {
    Lock();
    lockState_ = 2;
  }
  return lockState_;
}

void DirectXPage::EndAccess() {
  // locked_ is tested as well because the state is 2 even when Lock failed.
  if (lockState_ == 2 && locked_) {
    back_->Unlock(nullptr);
    locked_ = false;
  }
  lockState_ = 0;
}

// Repeated calls are harmless, as a held lock counts as success. It stays until UnlockBackBuffer,
// across GFXBegin and GFXEnd pairs.
bool DirectXPage::LockBackBuffer() {
  if (locked_) return true;
  return Lock();
}

bool DirectXPage::UnlockBackBuffer() {
  if (locked_) {
    back_->Unlock(nullptr);
    locked_ = false;
  }
  return true;
}

bool DirectXPage::GFXUpdate() {
  if (!primary_) return false;
  // Handed over before the flip, so that new colours and the new picture appear close together.
  if (paletteChanged_) {
    paletteChanged_ = false;
    if (ddPalette_) {
      PALETTEENTRY entries[256];
      for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{palette_[i * 3], palette_[i * 3 + 1], palette_[i * 3 + 2], 0};
      ddPalette_->SetEntries(0, 0, 256, entries);
    }
  }
  // The back buffer has to be unlocked by now, since DirectDraw does not flip a locked surface.
  HRESULT hr = primary_->Flip(nullptr, 0);
  for (int stillDrawing = 0; hr != DD_OK;) {
    if (hr == DDERR_SURFACELOST) {
      // Restoring brings back the memory but not the picture, so this still returns false and the
      // frame has to be drawn again.
      if (FAILED(primary_->Restore())) return false;
      if (FAILED(back_->Restore())) {
        LogToViewer("Fehler: DirectXPage.GFXUpdate Couldn\xB4t restore back Screen.");
        return false;
      }
      LogToViewer("Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung.");
      return false;
    }
    // A busy flip is retried at once, up to StillDrawingRetries times, without waiting in between.
    if (hr == DDERR_WASSTILLDRAWING && ++stillDrawing <= StillDrawingRetries) {
      hr = primary_->Flip(nullptr, 0);
      continue;
    }
    LogToViewer("Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung.");
    return false;
  }
  return true;
}

void DirectXPage::SetPalette(const ::Palette& palette) {
  PixelsChanged();
  // At most the palette's own entries; the rest of the 256 become black.
  const int n = std::clamp(palette.Entries(), 0, 256);
  std::memset(palette_, 0, sizeof palette_);
  if (n > 0 && palette.Data()) std::memcpy(palette_, palette.Data(), static_cast<size_t>(n) * 3);
  // The display keeps its old colours until the next GFXUpdate.
  paletteChanged_ = true;
}

void DirectXPage::GetPalette(::Palette& palette) {
  // Copies no more than the target has entries for. The colours are those last set, even if
  // GFXUpdate has not shown them yet.
  const int n = std::clamp(palette.Entries(), 0, 256);
  if (n > 0 && palette.Data()) std::memcpy(palette.Data(), palette_, static_cast<size_t>(n) * 3);
}

}  // namespace Vek::Graphic
