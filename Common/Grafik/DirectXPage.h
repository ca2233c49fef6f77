// The full-screen page: an exclusive DirectDraw mode with a flipping primary
// surface and one back buffer, drawn into while the back buffer is locked.
#pragma once

#include "Common/Grafik/GFXPage.h"
#include "platform/Windows.h"

namespace Vek::Graphic {

class DirectXPage : public GFXPage {
 public:
  DirectXPage();
  ~DirectXPage() override;

  void SetPalette(const ::Palette& palette) override;
  void GetPalette(::Palette& palette) override;
  void GFXBegin() override;
  void GFXEnd() override;

  bool Create(HWND window, int width, int height, unsigned depth);
  bool LockBackBuffer();
  bool UnlockBackBuffer();
  uint8_t BeginAccess();
  void EndAccess();
  bool GFXUpdate();
  HWND Window() const { return window_; }
  bool Destroy();

  // Most immediate retries of a lock or a flip that DirectDraw answers with
  // "still drawing" (or, for the lock, with a lost surface it restored); after
  // them the frame is dropped.
  static constexpr int StillDrawingRetries = 64;

 private:
  bool Lock();
  void Release();

  bool paletteChanged_ = false;
  bool locked_ = false;
  uint8_t lockState_ = 0;
  HWND window_ = nullptr;
  uint8_t palette_[256 * 3] = {};
  IDirectDrawSurface* primary_ = nullptr;
  IDirectDrawSurface* back_ = nullptr;
  IDirectDrawPalette* ddPalette_ = nullptr;
  bool counted_ = false;  // this page holds a share of the DirectDraw object
};

}  // namespace Vek::Graphic
