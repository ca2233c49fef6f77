// The windowed page: a top-down DIB section selected into a memory device
// context, shown by copying it into a window. Paletted depths keep a logical
// palette and the section's colour table.
#pragma once

#include "Common/Grafik/GFXPage.h"
#include "platform/Windows.h"

namespace Vek::Graphic {

class GDIPage : public GFXPage {
 public:
  GDIPage();
  ~GDIPage() override;

  void SetPalette(const ::Palette& palette) override;
  void GetPalette(::Palette& palette) override;

  bool Create(HWND window, int width, int height, unsigned depth);
  // Copies the page into its window (or the given window or DC), stretched
  // over the client area or from the scroll position. A paint (neither
  // given) with nothing drawn on the page since the last paint leaves the
  // window as it is without comparing the pixels again.
  bool Display(bool stretch, bool useGivenWindow, HWND window, HDC dc, bool dcGiven);
  // The device context and the section draw into the page's pixels: taking
  // either counts as a change of them (PixelMark). Drawing through one kept
  // from before is told with PixelsChanged.
  HDC GetDC() const {
    PixelsChanged();
    return memoryDC_;
  }
  bool Destroy();

  HBITMAP DIBSection() const {
    PixelsChanged();
    return dibSection_;
  }
  HPALETTE PaletteHandle() const { return palette_; }
  HWND Window() const { return window_; }
  void SetDIBSection(HBITMAP section);
  void SetMemoryDC(HDC dc);
  void SetPaletteHandle(HPALETTE palette);

 private:
  struct LogicalPalette {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
  };
  void Release();
  void DropSectionAndDC();
  HPALETTE MakePalette() const;

  LogicalPalette logical_{};
  // The page's pixels as the last paint left them. A page made anew, for
  // its window or another, has pixels of another mark.
  Mark painted_;
  HWND window_ = nullptr;
  HDC memoryDC_ = nullptr;
  HPALETTE palette_ = nullptr;
  HBITMAP dibSection_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
};

}  // namespace Vek::Graphic
