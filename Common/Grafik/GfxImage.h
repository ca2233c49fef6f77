// Images: pixels of one bit depth with a transparent colour and an optional
// transparency run list, the native ".igf" file and the BTN and TGA readers.
#pragma once

#include <cstdint>

#include "Common/Grafik/ImageData.h"
#include "Common/Grafik/Palette.h"

class IIOStream;

namespace Vek::Graphic {

class GFXPage;

class Image {
 public:
  Image(unsigned width, unsigned height, unsigned depth, int userValue = 0, unsigned transparentColour = 0);
  explicit Image(const char* fileName);
  explicit Image(IIOStream& stream);
  Image(const Image& image);
  // Takes the other image's pixels and run list; it is left empty, as after
  // Release.
  Image(Image&& image) noexcept;
  explicit Image(const Image* image);
  explicit Image(const ImageData& data);
  Image& operator=(const Image& image);
  Image& operator=(Image&& image) noexcept;
  ~Image();

  // Frees pixels and run list; every field becomes 0.
  void Release();
  // Zeroed pixels of the new size; false (and no pixels) when they cannot be had.
  bool Create(unsigned width, unsigned height, unsigned depth, int userValue, unsigned transparentColour);
  // A new buffer of the format of the depth holding a copy of the pixels; null
  // for other depths.
  ImageData* ToImageData() const;

  // Raw pixel values of the depths 8, 15, 16, 24 and 32; 0 outside.
  uint32_t GetPixel(unsigned x, unsigned y) const;
  void PutPixel(unsigned x, unsigned y, uint32_t value);
  // colour is 0xRRGGBB; stored in the image's own encoding.
  void SetTransparentColor(unsigned colour);
  unsigned TransparentColorRGB(const Palette* palette) const;
  static unsigned GetFaktor(unsigned depth);
  // Bytes per pixel of the depths whose pixels are whole bytes (8, 15, 16,
  // 24, 32); 0 for the others. GetFaktor answers the same, and logs a 0.
  static constexpr unsigned BytesPerPixel(unsigned depth) {
    switch (depth) {
      case 8: return 1;
      case 15:
      case 16: return 2;
      case 24: return 3;
      case 32: return 4;
      default: return 0;
    }
  }

  unsigned GetDepth() const { return depth_; }
  unsigned GetWidth() const { return width_; }
  unsigned GetHeight() const { return height_; }
  uint8_t* GetData() const { return pixels_; }
  uint8_t* CompressList() const { return runList_; }
  unsigned CompressListSize() const { return runListSize_; }
  int GetUserValue() const { return userValue_; }
  unsigned GetTransparentColor() const { return transparentColour_; }
  unsigned LineSize() const;
  uint64_t DataSize() const { return static_cast<uint64_t>(LineSize()) * height_; }

  // The native image file.
  bool Load(const char* fileName);
  bool Load(IIOStream& stream);
  // Width, height, transparent colour and pixels at the stream's position.
  bool LoadAt(IIOStream& stream, unsigned depth);
  bool SaveAt(IIOStream& stream);
  bool Save(const char* fileName, bool withRunList, const Palette* palette = nullptr);
  // Raw BTN blocks: width, height and pixels of the caller's depth.
  bool LoadBTN(const char* fileName, unsigned depth);
  bool LoadBTNAt(IIOStream& stream, unsigned depth);
  // Uncompressed TGA files.
  bool LoadTGA(const char* fileName);

  // Drawing flags of PutImage; only the low 16 bits count, but for the exact
  // value FlagRunListIfAny.
  static constexpr unsigned FlagTransparent = 0x1;  // skip the transparent colour
  static constexpr unsigned FlagMirrorX = 0x2;
  static constexpr unsigned FlagMirrorY = 0x4;
  static constexpr unsigned FlagShade = 0x40;         // with FlagTransparent: darken where a mask image is not keyed
  static constexpr unsigned FlagAlphaMask = 0x100;    // blend through an 8-bit mask image and its run list
  static constexpr unsigned FlagHalfBlend = 0x200;    // with FlagTransparent: 50 % blend with the page
  static constexpr unsigned FlagRunList = 0x400;      // transparency run list
  static constexpr unsigned FlagAlphaMap = 0x800;     // the image is an 8-bit alpha map of a colour
  static constexpr unsigned FlagRunListIfAny = 4096;  // exactly: FlagRunList when there is a run list, else opaque

  // Drawing onto a page, and cutting images out of pages and images.
  bool PutImage(GFXPage* page, int x, int y, unsigned flags, Image* other = nullptr);
  void PutCompressed(GFXPage* page, uint8_t* pageFirst, const uint8_t* imageFirst, int width, int height, int skipX,
                     int skipY, int bytes);
  void PutCompressedAlpha(GFXPage* page, uint8_t* pageFirst, const uint8_t* alphaFirst, int width, int height,
                          int skipX, int skipY, int bytes, Image* other);
  void PutCompressedAlphaMask(GFXPage* page, uint8_t* pageFirst, const uint8_t* imageFirst, int width, int height,
                              int skipX, int skipY, int bytes, Image* other);
  void PutAlphaSector(uint8_t* pagePixels, const uint8_t* alpha, unsigned count, unsigned colour, unsigned depth);
  void PutAlphaMaskSector(uint8_t* pagePixels, const uint8_t* imagePixels, const uint8_t* mask, unsigned count);
  void PutRows(GFXPage* page, int pageX, int pageY, int width, int height, int skipX, int skipY);
  bool PutImageReplaceColor(GFXPage* page, int x, int y, unsigned colour, unsigned replacement);
  bool PutImageScale(GFXPage* page, int x, int y, const float* widthTable, float phase, unsigned tableLength);
  bool GetImage(GFXPage* page, int x, int y);
  bool GetNewImage(GFXPage* page, int x, int y, int width, int height);
  Image* GetSubImage(int x, int y, int width, int height);

  // Builds the transparency run list (store true) or only measures it.
  unsigned Compress(bool store);
  // Converts the pixels and the transparent colour to another depth in place.
  bool Convert(unsigned depth, const Palette* palette);

 private:
  // PutImage for every case but an opaque image wholly inside the clip
  // rectangle at the page's depth.
  bool PutImageClipped(GFXPage* page, int x, int y, unsigned flags, Image* other);
  bool ReadNative(IIOStream& stream);
  bool ReadTGA(IIOStream& stream);
  bool WriteNative(IIOStream& stream, bool withRunList, const Palette* palette);
  bool ReadPixels(IIOStream& stream);
  void FreeBuffers();
  void CopyBuffersFrom(const Image& image);

  uint8_t depth_ = 0;
  uint8_t* runList_ = nullptr;
  uint8_t* pixels_ = nullptr;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint32_t runListSize_ = 0;
  int userValue_ = 0;
  uint32_t transparentColour_ = 0;
};

}  // namespace Vek::Graphic
