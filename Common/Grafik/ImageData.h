// Plain pixel buffers in thirteen numbered formats, and the conversions
// between them.
#pragma once

#include <cstdint>

#include "Common/Grafik/Palette.h"

namespace Vek::Graphic {

class ImageData {
 public:
  // The pixel-format numbers used throughout the graphics code.
  enum PixelFormat {
    P8 = 1,
    A1R5G5B5 = 2,
    X1R5G5B5 = 3,
    R5G6B5 = 4,
    R8G8B8 = 5,
    X8R8G8B8 = 6,
    A8R8G8B8 = 7,
    A8 = 8,
    A4R4G4B4 = 9,
    P4 = 11,
    P1 = 12,
    P2 = 13,
  };

  ImageData();
  ImageData(const ImageData& source);
  ImageData& operator=(const ImageData& source);
  virtual ~ImageData();

  // Converts the own pixels to another format; on failure the image is left
  // as it was.
  virtual bool ConvertSelfTo(int format, int pitch, bool useKey, unsigned key, int x, int y, int width, int height,
                             unsigned replacement);
  // Describes a buffer that belongs to the caller (pitch 0: the line size).
  virtual void SetData(int width, int height, int pitch, int format, void* pixels);
  // Allocates zeroed, owned pixels (pitch 0: the line size) and gives the
  // indexed formats black palettes.
  virtual bool CreateData(int width, int height, int format, int pitch = 0);

  // Converts the area (width or height 0: the whole source) into the top-left
  // corner of target, in the target's format.
  bool ConvertInto(ImageData* target, bool useKey, unsigned key, int x, int y, int width, int height,
                   unsigned replacement) const;
  // A new, owned converted copy of the area, or null.
  ImageData* ConvertTo(int format, int pitch, bool useKey, unsigned key, int x, int y, int width, int height,
                       unsigned replacement) const;

  uint8_t* Data() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }
  int ImageFormat() const { return format_; }
  ::Palette& Palette() { return palette_; }
  const ::Palette& Palette() const { return palette_; }
  void SetPalette(const ::Palette& palette) { palette_ = palette; }
  unsigned TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(unsigned colour) { transparentColor_ = colour; }
  bool TransparentValid() const { return transparentValid_; }
  void SetTransparentValid(bool valid) { transparentValid_ = valid; }
  void SetOwnsData(bool owns) { ownsPixels_ = owns; }
  bool HasPalette() const { return palette_.Entries() > 0; }
  int LineSize() const { return lineSize_; }
  int BitsPerPixel() const;
  int BytesPerPixel() const { return BytesPerPixelOf(format_); }
  int DataSize() const { return pitch_ * height_; }
  int PackedSize() const { return lineSize_ * height_; }

  // Start of row y; the start of the pixels for a row outside.
  uint8_t* RowAddress(int y) const;
  // The byte that holds pixel (x, y); the start of the pixels for a point outside.
  uint8_t* PixelAddress(int x, int y) const;
  // The raw pixel value; 0 without pixels.
  uint32_t GetPixel(int x, int y) const;
  // The pixel as 0xAARRGGBB; 0 without pixels.
  uint32_t GetPixelRGB(int x, int y) const;

  static int BitsPerPixelOf(int format);
  static int BytesPerPixelOf(int format);
  static int LineSizeOf(int format, int width);
  static bool HasAlpha(int format);
  static int FormatFromDepth(int depth);

 protected:
  void FreeOwnedPixels();
  void CopyFrom(const ImageData& source);

  uint8_t* pixels_;
  int width_;
  int height_;
  int pitch_;
  int lineSize_;
  unsigned transparentColor_;
  int format_;
  ::Palette palette_;
  bool ownsPixels_;
  bool transparentValid_;
};

}  // namespace Vek::Graphic
