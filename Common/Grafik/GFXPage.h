// The page every drawing ends on: a description of one frame buffer with an
// origin offset, an inclusive clip rectangle and software drawing for the
// depths 1, 4, 8, 15, 16, 24 and 32. The page owns no pixels: derived pages
// point it at their memory.
#pragma once

#include <cstdint>

#include "Common/Grafik/Palette.h"

// Row fills: count bytes set to the low byte of value; byte count / 2 16-bit,
// / 3 24-bit (rounded up) or / 4 32-bit pixels set to the colour.
void FillBytes(void* destination, unsigned count, unsigned value);
void FillPixels16(void* destination, unsigned byteCount, unsigned colour);
void FillPixels24(void* destination, unsigned byteCount, unsigned colour);
void FillPixels32(void* destination, unsigned byteCount, unsigned colour);

namespace Vek::Graphic {

class GFXPage {
 public:
  // Format flags.
  static constexpr unsigned MustLock = 0x80000000u;  // pixels valid only between GFXBegin and GFXEnd
  static constexpr unsigned Is555 = 0x40000000u;     // 16-bit pixels are 5-5-5
  static constexpr unsigned Is565 = 0x20000000u;

  GFXPage();
  virtual ~GFXPage();

  virtual void SetPalette(const ::Palette& palette);
  virtual void GetPalette(::Palette& palette);
  virtual void GFXBegin();
  virtual void GFXEnd();

  bool Reset();
  bool SetSize(unsigned width, int height, unsigned depth);
  void SetFormatFlags(unsigned flags);
  void SetPitch(int bytes) {
    PixelsChanged();
    pitch_ = bytes;
  }
  void SetOffset(int x, int y) {
    OffsetX = x;
    OffsetY = y;
  }
  void SetClipRect(int x1, int y1, int x2, int y2);

  // The pixels, to draw on or to read. Whoever is handed them may write them:
  // each call counts as a change of the pixels (PixelMark).
  uint8_t* Data() const {
    ++changes_;
    return pixels_;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  unsigned Depth() const { return depth_; }
  int Pitch() const { return pitch_; }
  unsigned FormatFlags() const { return formatFlags_; }
  int ClipLeft() const { return clipLeft_; }
  int ClipTop() const { return clipTop_; }
  int ClipRight() const { return clipRight_; }
  int ClipBottom() const { return clipBottom_; }

  // Where the page's pixels stand. Two marks are equal only when they are of
  // the same page and nothing may have written its pixels in between: each
  // Data(), each drawing of the page's own, a new size, pitch, format, clip
  // rectangle or palette and each lock of the back buffer count as a change,
  // and a page made (or copied) anew never shares a mark with another. A
  // drawer that keeps what it drew itself can tell from the mark that nothing
  // else drew since. Pixels written without asking for them (through memory
  // a derived page keeps, or through a device context kept from before) are
  // told with PixelsChanged.
  struct Mark {
    uint64_t page = 0;
    uint64_t changes = 0;
    bool operator==(const Mark&) const = default;
  };
  Mark PixelMark() const { return Mark{serial_.value, changes_}; }
  void PixelsChanged() const { ++changes_; }

  // Native values of the page's depth.
  unsigned MapColor(unsigned rgb) const;
  unsigned PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;
  unsigned PackChannels(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;

  // absolute false: the origin offset is added to the coordinates.
  void PutPixel(int x, int y, unsigned colour, bool absolute);
  unsigned GetPixel(int x, int y) const;  // adds the offset; 0 outside the page
  void HLine(int x1, int x2, int y, unsigned colour, bool absolute);
  void Box(int x1, int y1, int x2, int y2, unsigned colour, bool absolute);
  void Line(int x1, int y1, int x2, int y2, unsigned colour, bool absolute);
  void ClippedLine(int x1, int y1, int x2, int y2, unsigned colour, bool absolute);
  void Rectangle(int x1, int y1, int x2, int y2, unsigned colour);
  uint8_t OutCode(int x, int y) const;
  void Ellipse(int cx, int cy, int rx, int ry, unsigned colour);
  void LargeEllipse(int cx, int cy, int rx, int ry, unsigned colour);
  void FilledEllipse(int cx, int cy, int rx, int ry, unsigned colour);
  // 15- and 16-bit pages only.
  void DarkenPixel(int x, int y, unsigned steps);
  void LightenPixel(int x, int y, unsigned steps);
  void HalvePixel(int x, int y);

  // The origin offset, read directly by the raster context and the user interface.
  int OffsetX;
  int OffsetY;

 protected:
  // The clipped row fill in page coordinates.
  void FillRow(int a, int b, int y, unsigned colour);
  void PutPagePixel(int x, int y, unsigned colour) { PutPixel(x, y, colour, true); }
  void EllipseSteps(int64_t cx, int64_t cy, int64_t rx, int64_t ry, unsigned colour, bool filled);
  bool Is555Page() const { return depth_ == 15 || (depth_ == 16 && (formatFlags_ & Is555) != 0); }

  uint8_t* pixels_;
  uint8_t depth_;
  unsigned formatFlags_;
  int width_;
  int height_;
  int pitch_;
  int clipLeft_;
  int clipTop_;
  int clipRight_;
  int clipBottom_;

 private:
  // A number of the page's own, taken anew by a copy.
  struct Serial {
    Serial() : value(Next()) {}
    Serial(const Serial&) : Serial() {}
    Serial& operator=(const Serial&) {
      value = Next();
      return *this;
    }
    static uint64_t Next();
    uint64_t value;
  };
  Serial serial_;
  mutable uint64_t changes_ = 0;
};

}  // namespace Vek::Graphic
