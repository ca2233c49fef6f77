// The software raster context: pixel data that views an image, a page or a
// foreign buffer (or owns its own), with a clip rectangle and a table of
// per-depth primitives. Everything above the primitives clips first and
// then calls the table, so no inner loop switches on the depth.
#pragma once

#include <cstdint>

#include "Common/Grafik/ImageData.h"

namespace Vek::Graphic {

class GFXPage;
class Image;
class ContextDescriptor;

// The thirteen primitives of one depth. An entry is null where the depth
// has no member. Primitives do not clip: their callers have.
struct ContextPrimitives {
  // 0: one pixel, native value.
  void (*PixelPut)(ContextDescriptor& c, int x, int y, unsigned value);
  // 1: pixels x1..x2 (x1 <= x2) of row y in the mapped 0xRRGGBB colour.
  void (*SpanFill)(ContextDescriptor& c, int x1, int x2, int y, unsigned rgb);
  // 2: the pixel as 0xRRGGBB (depth 32: the whole word).
  unsigned (*PixelGet)(const ContextDescriptor& c, int x, int y);
  // 3: one pixel from address to address.
  void (*PixelCopy)(uint8_t* destination, const uint8_t* source);
  // 4: destination = (destination * (255 - alpha) + source * alpha) / 255 per colour field.
  void (*PixelBlend)(uint8_t* destination, const uint8_t* source, int alpha);
  // 5: one pixel when the mask byte is not 0.
  void (*PixelCopyMasked)(uint8_t* destination, const uint8_t* source, const uint8_t* mask);
  // 6: clips both sides itself, then mixes the area by a constant alpha.
  void (*AreaBlend)(ContextDescriptor& c, int x, int y, int width, int height, int dx, int dy, int alpha,
                    ContextDescriptor* destination);
  // 7: a clipped area mixed by alpha * mask / 255.
  void (*AreaBlendMasked)(ContextDescriptor& c, int x, int y, int width, int height, int dx, int dy, int alpha,
                          ContextDescriptor* mask, ContextDescriptor* destination);
  // 8: the whole context scaled into a destination rectangle, mixed by alpha * mask / 255.
  void (*AreaScaleBlendMasked)(ContextDescriptor& c, int unusedX, int unusedY, int sourceWidth, int sourceHeight,
                               int dx, int dy, int destinationWidth, int destinationHeight, int alpha,
                               ContextDescriptor* mask, ContextDescriptor* destination);
  // 9: a clipped area without the pixels equal to the mapped key, mixed by alpha.
  void (*AreaBlendKeyed)(ContextDescriptor& c, int x, int y, int width, int height, int dx, int dy, int alpha,
                         unsigned key, ContextDescriptor* destination);
  // 10: the mapped colour mixed into every pixel of a clipped box.
  void (*BoxBlendFill)(ContextDescriptor& c, int x, int y, int width, int height, unsigned rgb, int alpha);
  // 11: count pixels of row y to row dy of the destination at dx.
  void (*RowCopy)(ContextDescriptor& c, int x, int y, int count, int dx, int dy, ContextDescriptor* destination);
  // 12: as RowCopy, without the source pixels equal to the native key.
  void (*RowCopyKeyed)(ContextDescriptor& c, int x, int y, int count, int dx, int dy, unsigned key,
                       ContextDescriptor* destination);
};

class ContextDescriptor : public ImageData {
 public:
  ContextDescriptor();
  ContextDescriptor(const ContextDescriptor& source);
  explicit ContextDescriptor(const ImageData& source);
  explicit ContextDescriptor(GFXPage* page, const ::Palette* palette = nullptr);
  // A view of the whole image (null: a default context).
  explicit ContextDescriptor(const Image* image, const ::Palette* palette = nullptr);
  // A view of an area of the image (width or height 0: the image's).
  ContextDescriptor(const Image* image, int x, int y, int width, int height, const ::Palette* palette = nullptr);
  ~ContextDescriptor() override;

  ContextDescriptor& operator=(const ContextDescriptor& source);

  // A default context assigned to this one.
  void Clear();

  void SetData(int width, int height, int pitch, int format, void* pixels) override;
  bool CreateData(int width, int height, int format, int pitch = 0) override;
  virtual bool AttachImage(const Image* image, const ::Palette* palette = nullptr);
  // A view of the page, drawing at (x, y) landing on page pixel (x, y) plus
  // the page's origin offset.
  virtual bool AttachPage(GFXPage* page, const ::Palette* palette = nullptr);

  // Fills the table for the depth and packs the rows.
  void SetupDepthFunctions();
  const ContextPrimitives& Primitives() const { return table_; }

  bool ChangeDepth(int depth, int pitch, bool useKey, unsigned key, int x, int y, int width, int height);
  bool ChangeFormat(int format, int pitch, bool useKey, unsigned key, int x, int y, int width, int height);
  // New owned converted contexts (width or height 0: this context's), or null.
  ContextDescriptor* ConvertToDepth(int depth, int pitch, bool useKey, unsigned key, int x, int y, int width,
                                    int height) const;
  ContextDescriptor* ConvertToFormat(int format, int pitch, bool useKey, unsigned key, int x, int y, int width,
                                     int height) const;

  // New images owned by the caller: every row, or the part of an area on
  // the context (the rest zero; null without pixels).
  Image* ToImage() const;
  Image* CopyToImage(int x, int y, int width, int height) const;

  bool Empty() const { return empty_; }
  int Depth() const { return depth_; }
  int ClipLeft() const { return clipLeft_; }
  int ClipTop() const { return clipTop_; }
  int ClipRight() const { return clipRight_; }
  int ClipBottom() const { return clipBottom_; }
  void SetClipRect(int x1, int y1, int x2, int y2);
  // Inside the clip rectangle.
  bool InClip(int x, int y) const { return x >= clipLeft_ && x <= clipRight_ && y >= clipTop_ && y <= clipBottom_; }

  // Colours 0xRRGGBB to native values and back.
  unsigned MapColor(unsigned rgb) const;
  unsigned MapColorPaletted(unsigned rgb) const;
  unsigned GetPixel(int x, int y) const;
  void PutPixel(int x, int y, unsigned rgb);
  void PutPixelUnclipped(int x, int y, unsigned rgb);
  void BlendPixel(int x, int y, unsigned rgb, int alpha);
  // Raw native values.
  unsigned GetDirectPixel(int x, int y) const;
  void PutDirectPixel(int x, int y, unsigned value);
  bool ReplaceColor(unsigned oldColour, unsigned newColour);

  // Drawing; all clipped, nothing while empty.
  void HLine(int x1, int x2, int y, unsigned rgb);
  void Box(int x, int y, int width, int height, unsigned rgb);
  void Rectangle(int x, int y, int width, int height, unsigned rgb);
  void Line(int x1, int y1, int x2, int y2, unsigned rgb);
  void AntialiasedLine(int x1, int y1, int x2, int y2, unsigned rgb);
  void Ellipse(int cx, int cy, int rx, int ry, unsigned rgb);
  void Circle(int cx, int cy, int r, unsigned rgb) { Ellipse(cx, cy, r, r, rgb); }
  void FilledEllipse(int cx, int cy, int rx, int ry, unsigned rgb);
  void FilledCircle(int cx, int cy, int r, unsigned rgb) { FilledEllipse(cx, cy, r, r, rgb); }
  void BlendBox(int x, int y, int width, int height, unsigned rgb, int alpha);
  void CopyLine(int x, int y, int count, int dx, int dy, ContextDescriptor* destination);
  void CopyLineKeyed(int x, int y, int count, int dx, int dy, unsigned key, ContextDescriptor* destination);

  // Single primitives, unchecked (a missing entry does nothing).
  void CopyPixel(uint8_t* destination, const uint8_t* source);
  void MixPixel(uint8_t* destination, const uint8_t* source, int alpha);
  void CopyPixelMasked(uint8_t* destination, const uint8_t* source, const uint8_t* mask);

  // Area copies from this context (the source) into a destination (this
  // context when null). Most of them convert this context to the
  // destination's format first, for good.
  void CopyArea(int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination);
  void CopyAreaAdd(int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination);
  void CopyAreaAddKeyed(int x, int y, int width, int height, int dx, int dy, unsigned key,
                        ContextDescriptor* destination);
  void CopyAreaAddKeyedModulated(int x, int y, int width, int height, int dx, int dy, unsigned key, unsigned modulation,
                                 ContextDescriptor* destination);
  void CopyAreaBlend(int x, int y, int width, int height, int dx, int dy, int alpha, ContextDescriptor* destination);
  void CopyAreaMasked(int x, int y, int width, int height, int dx, int dy, int alpha, ContextDescriptor* mask,
                      ContextDescriptor* destination);
  void CopyAreaMaskedModulated(int x, int y, int width, int height, int dx, int dy, int alpha, unsigned modulation,
                               ContextDescriptor* mask, ContextDescriptor* destination);
  void CopyAreaBlendKeyed(int x, int y, int width, int height, int dx, int dy, int alpha, unsigned key,
                          ContextDescriptor* destination);
  void CopyAreaModulated(int x, int y, int width, int height, int dx, int dy, unsigned modulation,
                         ContextDescriptor* destination);
  void CopyAreaKeyed(int x, int y, int width, int height, int dx, int dy, unsigned key, ContextDescriptor* destination);
  void CopyAreaAlpha(int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination);
  // The run list holds, per row, a 16-bit byte count and that many run
  // bytes (length in bits 0-5, 0 for the whole width; kind in bits 6-7:
  // 0 opaque, 1 alpha, 2 and 3 transparent). Reading stops at its size.
  void CopyAreaCompressed(int x, int y, int width, int height, int dx, int dy, const uint8_t* runList,
                          unsigned runListSize, ContextDescriptor* alpha, ContextDescriptor* destination);
  void CopyAreaCompressedModulated(int x, int y, int width, int height, int dx, int dy, unsigned modulation,
                                   const uint8_t* runList, unsigned runListSize, ContextDescriptor* alpha,
                                   ContextDescriptor* destination);
  void CopyAreaColorMask(int x, int y, int width, int height, int dx, int dy, unsigned rgb,
                         ContextDescriptor* destination);
  void CopyAreaMaskedAlpha(int x, int y, int width, int height, int dx, int dy, int alpha, unsigned modulation,
                           ContextDescriptor* mask, ContextDescriptor* destination);
  void CopyAreaMirrorX(int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination);
  void CopyAreaMirrorY(int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination);

  // The whole context scaled into (dx, dy, destinationWidth, destinationHeight);
  // the first two arguments are not used.
  void CopyAreaScaled(int unusedX, int unusedY, int sourceWidth, int sourceHeight, int dx, int dy, int destinationWidth,
                      int destinationHeight, ContextDescriptor* destination);
  void CopyAreaScaledKeyed(int unusedX, int unusedY, int sourceWidth, int sourceHeight, int dx, int dy,
                           int destinationWidth, int destinationHeight, unsigned key, ContextDescriptor* destination);
  void CopyAreaScaledMasked(int unusedX, int unusedY, int sourceWidth, int sourceHeight, int dx, int dy,
                            int destinationWidth, int destinationHeight, int alpha, ContextDescriptor* mask,
                            ContextDescriptor* destination);

  // The centre of this context lands on (cx, cy); angle in degrees.
  void CopyAreaRotated(int cx, int cy, float angle, float scaleX, float scaleY, ContextDescriptor* destination);
  void CopyAreaRotatedKeyed(int cx, int cy, float angle, float scaleX, float scaleY, unsigned key,
                            ContextDescriptor* destination);
  void CopyAreaRotatedBlend(int cx, int cy, float angle, float scaleX, float scaleY, int alpha,
                            ContextDescriptor* destination);
  void CopyAreaRotatedAddKeyed(int cx, int cy, float angle, float scaleX, float scaleY, unsigned key,
                               ContextDescriptor* destination);
  void CopyAreaRotatedAddKeyedModulated(int cx, int cy, float angle, float scaleX, float scaleY, unsigned key,
                                        unsigned modulation, ContextDescriptor* destination);
  void CopyAreaRotatedMasked(int cx, int cy, float angle, float scaleX, float scaleY, int alpha,
                             ContextDescriptor* mask, ContextDescriptor* destination);
  void CopyAreaRotatedMaskedModulated(int cx, int cy, float angle, float scaleX, float scaleY, int alpha,
                                      unsigned modulation, ContextDescriptor* mask, ContextDescriptor* destination);

  // A source area cut to this clip rectangle and then to the destination's.
  struct ClippedArea {
    int x, y, width, height, dx, dy;
  };
  bool ClipArea(const ContextDescriptor& destination, int x, int y, int width, int height, int dx, int dy,
                ClippedArea& area) const;
  // Converts this context to the destination's format (depth and table follow).
  bool MatchFormat(const ContextDescriptor& destination);

 private:
  // The conversion of the saturating adds, with its three log lines.
  bool MatchFormatLogged(const ContextDescriptor& destination);
  void CopyOf(const ContextDescriptor& source);
  void CopyReadableRows(uint8_t* target, int targetPitch) const;
  bool ReadableArea(int& left, int& top, int& right, int& bottom) const;
  void SetWholeClip();
  void Mirrored(bool columns, int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination);
  void AfterConversion();
  void SaturatingAdd(int x, int y, int width, int height, int dx, int dy, bool keyed, unsigned key, unsigned modulation,
                     ContextDescriptor* destination);
  template <typename Op>
  void Rotated(int cx, int cy, float angle, float scaleX, float scaleY, ContextDescriptor* destination, Op op);
  template <typename Op>
  void Scaled(int sourceWidth, int sourceHeight, int dx, int dy, int destinationWidth, int destinationHeight,
              ContextDescriptor* destination, Op op);
  template <typename Op>
  void Compressed(const ClippedArea& area, const uint8_t* runList, unsigned runListSize, Op op);

  bool empty_;
  bool offsetView_;  // a page view moved by the page's origin offset
  int depth_;
  int clipLeft_;
  int clipTop_;
  int clipRight_;
  int clipBottom_;
  ContextPrimitives table_;
};

}  // namespace Vek::Graphic
