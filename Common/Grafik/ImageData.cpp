/*
 * Stores pixel buffers in several packings and converts rectangular areas between them, with an
 * optional key colour that becomes transparent or is replaced. CreateData allocates an owned
 * buffer, while SetData attaches pixels that stay the caller's; ownsPixels_ decides which are
 * freed. ConvertInto checks the area and both buffers, copies rows when nothing has to change, and
 * otherwise fills a Conversion and hands it to RunRule, whose switch picks one rule per format
 * pair. ConvertTo and ConvertSelfTo both build on ConvertInto, so its target must have pixels of
 * sufficient size before it runs.
 */
#include "Common/Grafik/ImageData.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "Common/Grafik/PixelMemory.h"
#include "Common/Grafik/PixelPacking.h"
#include "core/Debug.h"

namespace Vek::Graphic {

namespace {

struct FormatInfo {
  int bits;   // as the format describes itself (15 for X1R5G5B5)
  int bytes;  // bytes per pixel, 1 for the sub-byte formats
};

// The format number is the index here, so the order of the entries must follow the format
// constants. A {0, 0} entry has no pixel layout: LineSizeOf gives 0 for it.
const FormatInfo kFormats[16] = {
    {0, 0}, {8, 1},  {16, 2}, {15, 2}, {16, 2}, {24, 3}, {32, 4}, {32, 4},
    {8, 1}, {16, 2}, {0, 0},  {4, 1},  {1, 1},  {2, 1},  {32, 4}, {32, 4},
};

// Numbers outside the table get the same {0, 0} as its empty entries, so callers can pass an
// unchecked format without reading past the array.
FormatInfo InfoOf(int format) { return format >= 0 && format < 16 ? kFormats[format] : FormatInfo{0, 0}; }

// Number of palette entries CreateData sets up, two to the power of the bits per pixel; 0 means
// that the format gets no palette.
int PaletteSizeOf(int format) {
  switch (format) {
    case ImageData::P8: return 256;
    case ImageData::P4: return 16;
    case ImageData::P2: return 4;
    case ImageData::P1: return 2;
    default: return 0;
  }
}

// What one conversion works with: the key and replacement in every packing
// the rules compare with, and the colours of an indexed source.
struct Conversion {
  // When false, most rules ignore the key; the few that compare with it all the same say so at
  // their case.
  bool useKey;
  // The key exactly as the caller passed it. The 32-bit rules compare it with a pixel's low 24
  // bits, so a key with a non-zero top byte matches nothing there, while key24 has that byte
  // removed.
  uint32_t key;
  bool hasReplacement;  // black cannot be asked for: 0 means none
  uint32_t replacement;
  // The key is packed once per conversion, so that each rule can compare in the packing of its
  // source and need not unpack every pixel first.
  uint32_t key555, key565, key24;
  // The replacement in target packing. repl24 has a zero top byte, so storing it as a 32-bit pixel
  // also makes that pixel fully transparent where the format has alpha.
  uint32_t repl555, repl24;
  uint32_t colours[256];  // 0xRRGGBB of an indexed source
  // Found by exact 24-bit colour. If the palette holds the key colour twice, only the lower index
  // counts as the key.
  int keyIndex;           // first palette index of the key colour, -1 for none
};

// Calls f(source pixel, target pixel) for every pixel of the area; row i of
// the area goes to row i of the target from its pixel 0.
template <int SourceBytes, int TargetBytes, typename F>
void EachPixel(const ImageData& source, ImageData& target, int x, int y, int width, int height, F f) {
  for (int i = 0; i < height; ++i) {
    // Source and target step by their own pitch, so padding at the end of rows is neither read nor
    // written. The offsets are computed as ptrdiff_t because row times pitch can exceed an int in
    // a large image.
    const uint8_t* s = source.Data() + static_cast<ptrdiff_t>(y + i) * source.Pitch() +
                       static_cast<ptrdiff_t>(x) * SourceBytes;
    uint8_t* d = target.Data() + static_cast<ptrdiff_t>(i) * target.Pitch();
    for (int j = 0; j < width; ++j) f(s + j * SourceBytes, d + j * TargetBytes);
  }
}

// The same for indexed sources: f(colour of the index, index, target pixel).
// P8 reads the area; P4 and P1 always read from the top-left pixel.
template <int TargetBytes, typename F>
void EachIndex(const ImageData& source, ImageData& target, const Conversion& c, int x, int y, int width, int height,
               F f) {
  const int format = source.ImageFormat();
  for (int i = 0; i < height; ++i) {
    uint8_t* d = target.Data() + static_cast<ptrdiff_t>(i) * target.Pitch();
    if (format == ImageData::P8) {
      const uint8_t* s = source.Data() + static_cast<ptrdiff_t>(y + i) * source.Pitch() + x;
      for (int j = 0; j < width; ++j) f(c.colours[s[j]], s[j], d + j * TargetBytes);
    } else {
      const uint8_t* s = source.Data() + static_cast<ptrdiff_t>(i) * source.Pitch();
      for (int j = 0; j < width; ++j) {
        // The leftmost pixel sits in the highest bits of a byte. In P4 a byte 0xA3 gives index 10
        // for the even pixel and 3 for the odd one; in P1 pixel 10 is in byte 1, shifted down by 7
        // - 2 = 5.
        unsigned index = format == ImageData::P4 ? (s[j >> 1] >> ((j & 1) ? 0 : 4)) & 0x0F
                                                 : (s[j >> 3] >> (7 - (j & 7))) & 1;
        f(c.colours[index], index, d + j * TargetBytes);
      }
    }
  }
}

// The colours of the first `count` palette entries; missing ones read black
// (with the palette's own message).
void ReadColours(const Palette& palette, int count, uint32_t* colours) {
  for (int i = 0; i < count; ++i) {
    if (i < palette.Entries()) {
      // Entries are three bytes in the order red, green, blue, read directly here to spare three
      // accessor calls per colour.
      const uint8_t* e = palette.Data() + i * 3;
      colours[i] = static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
    } else {
      colours[i] = static_cast<uint32_t>(palette.Red(i)) << 16 | static_cast<uint32_t>(palette.Green(i)) << 8 |
                   palette.Blue(i);
    }
  }
}

// Keeps the upper four bits of each 8-bit channel. Alpha 0x80 with rgb 0x123456 gives 0x8135.
// Alpha must not exceed 0xFF; bits of rgb above the low 24 are masked away.
uint32_t Nibbles4444(uint32_t alpha, uint32_t rgb) {
  return (alpha >> 4) << 12 | ((rgb >> 20) & 0xF) << 8 | ((rgb >> 12) & 0xF) << 4 | ((rgb >> 4) & 0xF);
}

// A (source, target) pair of pixel formats as one number for a switch.
constexpr int Pair(int source, int target) { return source * 100 + target; }
using F = ImageData;

// Runs the rule of one (source, target) pair; false when there is none.
bool RunRule(const ImageData& s, ImageData& t, Conversion& c, int x, int y, int w, int h) {
  // Both formats are taken from the images themselves, so the target must already have its final
  // format. The template arguments of EachPixel and EachIndex in each case must equal the byte
  // sizes of that pair, since they set the step through the rows.
  const int pair = Pair(s.ImageFormat(), t.ImageFormat());
  const bool k = c.useKey;
  switch (pair) {
    // P8, P4 and P1 sources.
    case Pair(F::P8, F::A1R5G5B5):
      // The comparison is made after packing to 15 bits, so every palette colour that packs to the
      // same value as the key turns transparent, not just the exact one. Bit 15 is the alpha bit:
      // left clear for the key, set for the rest.
      EachIndex<2>(s, t, c, x, y, w, h, [&](uint32_t rgb, unsigned, uint8_t* d) {
        uint32_t v = Pack555(rgb);
        if (k && v == c.key555)
          Store16(d, c.hasReplacement ? c.repl555 : v);
        else
          Store16(d, v | 0x8000);
      });
      return true;
    case Pair(F::P8, F::X1R5G5B5):
    case Pair(F::P4, F::X1R5G5B5):
    case Pair(F::P1, F::X1R5G5B5):
      EachIndex<2>(s, t, c, x, y, w, h, [](uint32_t rgb, unsigned, uint8_t* d) { Store16(d, Pack555(rgb)); });
      return true;
    case Pair(F::P8, F::R5G6B5):
    case Pair(F::P4, F::R5G6B5):
    case Pair(F::P1, F::R5G6B5):
      EachIndex<2>(s, t, c, x, y, w, h, [](uint32_t rgb, unsigned, uint8_t* d) { Store16(d, Pack565(rgb)); });
      return true;
    case Pair(F::P8, F::R8G8B8):
    case Pair(F::P4, F::R8G8B8):
    case Pair(F::P1, F::R8G8B8):
      EachIndex<3>(s, t, c, x, y, w, h, [](uint32_t rgb, unsigned, uint8_t* d) { Store24(d, rgb); });
      return true;
    case Pair(F::P8, F::X8R8G8B8):  // the fourth byte keeps what the target held
      EachIndex<4>(s, t, c, x, y, w, h, [](uint32_t rgb, unsigned, uint8_t* d) { Store24(d, rgb); });
      return true;
    case Pair(F::P4, F::X8R8G8B8):
    case Pair(F::P1, F::X8R8G8B8):
      EachIndex<4>(s, t, c, x, y, w, h, [](uint32_t rgb, unsigned, uint8_t* d) { Store32(d, rgb | 0xFF000000u); });
      return true;
    case Pair(F::P8, F::A8R8G8B8):
      // Compares indices instead of colours, unlike the A1R5G5B5 rule above: just the one palette
      // entry in keyIndex becomes transparent, and a second entry of the same colour stays opaque.
      EachIndex<4>(s, t, c, x, y, w, h, [&](uint32_t rgb, unsigned index, uint8_t* d) {
        if (c.keyIndex >= 0 && index == static_cast<unsigned>(c.keyIndex))
          Store32(d, c.hasReplacement ? c.repl24 : rgb);
        else
          Store32(d, rgb | 0xFF000000u);
      });
      return true;
    case Pair(F::P4, F::P8):
    case Pair(F::P1, F::P8):
      // The index is widened to a byte and the colour is not used, so the result shows the same
      // picture only with the same palette entries.
      EachIndex<1>(s, t, c, x, y, w, h, [](uint32_t, unsigned index, uint8_t* d) { *d = static_cast<uint8_t>(index); });
      return true;

    // A1R5G5B5 and X1R5G5B5 sources.
    case Pair(F::A1R5G5B5, F::A1R5G5B5):  // only with the key: same format without it is a row copy
    case Pair(F::X1R5G5B5, F::A1R5G5B5):
      // The alpha bit is masked off before the comparison, so a pixel matches whatever its alpha
      // was. Each pixel that does not match becomes opaque, including one that came in with bit 15
      // clear.
      EachPixel<2, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        if (k && (p & 0x7FFF) == c.key555)
          Store16(d, c.hasReplacement ? c.repl555 : p);
        else
          Store16(d, p | 0x8000);
      });
      return true;
    case Pair(F::A1R5G5B5, F::X1R5G5B5):  // the key counts also without useKey
    case Pair(F::X1R5G5B5, F::X1R5G5B5):
      // Without a replacement this copies the 16 bits as they are, bit 15 included, since a match
      // alone changes nothing.
      EachPixel<2, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        bool match = (pair == Pair(F::A1R5G5B5, F::X1R5G5B5) || k) && (p & 0x7FFF) == c.key555;
        Store16(d, match && c.hasReplacement ? c.repl555 : p);
      });
      return true;
    case Pair(F::A1R5G5B5, F::R5G6B5):  // the key counts also without useKey
      // The target has no alpha, so transparency can survive only as a colour: pixels with a clear
      // alpha bit and pixels of the key colour both take the replacement. Without one they keep
      // their own colour.
      EachPixel<2, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        bool match = !(p & 0x8000) || (p & 0x7FFF) == c.key555;
        Store16(d, match && c.hasReplacement ? Pack565(c.replacement) : Convert555To565(p));
      });
      return true;
    case Pair(F::A1R5G5B5, F::A8R8G8B8):
      // Only opaque pixels are tested against the key. One that is transparent already keeps its
      // own colour with alpha 0 and is not given the replacement; the other pixels expand their
      // alpha bit to 0 or 0xFF.
      EachPixel<2, 4>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        if (k && (p & 0x8000) && (p & 0x7FFF) == c.key555)
          Store32(d, c.hasReplacement ? c.repl24 : Expand555(p));
        else
          Store32(d, Expand555(p) | ((p & 0x8000) ? 0xFF000000u : 0));
      });
      return true;
    case Pair(F::X1R5G5B5, F::R5G6B5):
      EachPixel<2, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store16(d, Convert555To565(Load16(sp))); });
      return true;
    case Pair(F::X1R5G5B5, F::R8G8B8):
      EachPixel<2, 3>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store24(d, Expand555(Load16(sp))); });
      return true;
    case Pair(F::X1R5G5B5, F::X8R8G8B8):
      if (!k) {  // the fourth byte keeps what the target held
        EachPixel<2, 4>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store24(d, Expand555(Load16(sp))); });
      } else {
        // With a key the fourth byte is written as well: 0xFF normally, 0 for a key pixel that was
        // replaced.
        EachPixel<2, 4>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
          uint32_t p = Load16(sp);
          if (p == c.key555 && c.hasReplacement)
            Store32(d, c.repl24);
          else
            Store32(d, Expand555(p) | 0xFF000000u);
        });
      }
      return true;
    case Pair(F::X1R5G5B5, F::A8R8G8B8):
      EachPixel<2, 4>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        if (k && p == c.key555)
          Store32(d, c.hasReplacement ? c.repl24 : Expand555(p));
        else
          Store32(d, Expand555(p) | 0xFF000000u);
      });
      return true;
    case Pair(F::X1R5G5B5, F::A4R4G4B4):
      // Takes the upper four of each channel's five bits and sets alpha to full. 0x7C1F, full red
      // and blue, becomes 0xFF0F.
      EachPixel<2, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        Store16(d, 0xF000 | ((p >> 11) & 0xF) << 8 | ((p >> 6) & 0xF) << 4 | ((p >> 1) & 0xF));
      });
      return true;

    // R5G6B5 sources.
    case Pair(F::R5G6B5, F::A1R5G5B5):
      // The key is tested in 565 before the conversion, so the sixth green bit still counts; after
      // packing to 555, two greens that differ only there would be the same.
      EachPixel<2, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load16(sp);
        if (k && p == c.key565)
          Store16(d, c.hasReplacement ? c.repl555 : Convert565To555(p));
        else
          Store16(d, Convert565To555(p) | 0x8000);
      });
      return true;
    case Pair(F::R5G6B5, F::X1R5G5B5):
      EachPixel<2, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store16(d, Convert565To555(Load16(sp))); });
      return true;

    // R8G8B8 sources.
    case Pair(F::R8G8B8, F::A1R5G5B5):  // the key counts also without useKey
      // The test uses all 24 bits, before packing. A colour that differs from the key in its
      // lowest bits stays opaque even if both pack to the same 555 value.
      EachPixel<3, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t rgb = Load24(sp);
        if (rgb == c.key24)
          Store16(d, c.hasReplacement ? c.repl555 : Pack555(rgb));
        else
          Store16(d, Pack555(rgb) | 0x8000);
      });
      return true;
    case Pair(F::R8G8B8, F::X1R5G5B5):
      EachPixel<3, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store16(d, Pack555(Load24(sp))); });
      return true;
    case Pair(F::R8G8B8, F::R5G6B5):
      EachPixel<3, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) {
        // The bytes lie as blue, green, red. 0x10, 0x80, 0xFF give 0x0002 + 0x0400 + 0xF800 =
        // 0xFC02. The masks drop the low bits first, so the three terms never overlap and adding
        // them equals combining them with or.
        Store16(d, (sp[0] >> 3) + ((sp[1] & 0xFC) << 3) + ((sp[2] & 0xF8) << 8));
      });
      return true;
    case Pair(F::R8G8B8, F::X8R8G8B8):
      EachPixel<3, 4>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store32(d, Load24(sp) | 0xFF000000u); });
      return true;
    case Pair(F::R8G8B8, F::A8R8G8B8):
      EachPixel<3, 4>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t rgb = Load24(sp);
        if (k && rgb == c.key24)
          Store32(d, c.hasReplacement ? c.repl24 : rgb);
        else
          Store32(d, rgb | 0xFF000000u);
      });
      return true;

    // X8R8G8B8 and A8R8G8B8 sources: the low 24 bits against the whole key.
    case Pair(F::X8R8G8B8, F::A1R5G5B5):
    case Pair(F::A8R8G8B8, F::A1R5G5B5):
      EachPixel<4, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        // The top byte is alpha or filler and must not take part in the comparison, otherwise
        // equal colours with different alpha would not all match.
        uint32_t rgb = Load32(sp) & 0xFFFFFF;
        if (k && rgb == c.key)
          Store16(d, c.hasReplacement ? c.repl555 : Pack555(rgb));
        else
          Store16(d, Pack555(rgb) | 0x8000);
      });
      return true;
    case Pair(F::X8R8G8B8, F::X1R5G5B5):
      EachPixel<4, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store16(d, Pack555(Load32(sp))); });
      return true;
    case Pair(F::A8R8G8B8, F::X1R5G5B5):
      // A key pixel without a replacement becomes black here instead of keeping its colour,
      // because the target has no alpha bit to mark it with.
      EachPixel<4, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t rgb = Load32(sp) & 0xFFFFFF;
        if (k && rgb == c.key)
          Store16(d, c.hasReplacement ? c.repl555 : 0);
        else
          Store16(d, Pack555(rgb));
      });
      return true;
    case Pair(F::X8R8G8B8, F::R5G6B5):
    case Pair(F::A8R8G8B8, F::R5G6B5):
      EachPixel<4, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store16(d, Pack565(Load32(sp))); });
      return true;
    case Pair(F::X8R8G8B8, F::R8G8B8):
    case Pair(F::A8R8G8B8, F::R8G8B8):
      EachPixel<4, 3>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { Store24(d, Load32(sp)); });
      return true;
    case Pair(F::X8R8G8B8, F::A8R8G8B8):
    case Pair(F::A8R8G8B8, F::A8R8G8B8):  // 7 to 7 only with the key: same format without it is a row copy
      // A match ends with alpha 0 whatever it had before: with key 0x00FF00, 0x8000FF00 becomes
      // 0x0000FF00. Other pixels get full alpha from an X8R8G8B8 source, whose top byte means
      // nothing, and keep their own from an A8R8G8B8 source.
      EachPixel<4, 4>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load32(sp);
        uint32_t rgb = p & 0xFFFFFF;
        if (k && rgb == c.key)
          Store32(d, c.hasReplacement ? c.repl24 : rgb);
        else
          Store32(d, pair == Pair(F::X8R8G8B8, F::A8R8G8B8) ? (p | 0xFF000000u) : p);
      });
      return true;
    case Pair(F::X8R8G8B8, F::A8):
    case Pair(F::A8R8G8B8, F::A8):
      // Only alpha is kept. For a key pixel the low byte of the replacement is taken as its alpha,
      // so 0x123480 stores 0x80; without a replacement it is 0.
      EachPixel<4, 1>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load32(sp);
        if (k && (p & 0xFFFFFF) == c.key)
          *d = c.hasReplacement ? static_cast<uint8_t>(c.replacement) : 0;
        else
          *d = pair == Pair(F::X8R8G8B8, F::A8) ? 255 : static_cast<uint8_t>(p >> 24);
      });
      return true;
    case Pair(F::X8R8G8B8, F::A4R4G4B4):
      // The source has no alpha of its own, so it is made from the key test: 0 for a match, full
      // for the rest.
      EachPixel<4, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load32(sp);
        if (k && (p & 0xFFFFFF) == c.key)
          Store16(d, Nibbles4444(0, c.hasReplacement ? c.replacement : p));
        else
          Store16(d, Nibbles4444(0xFF, p));
      });
      return true;
    case Pair(F::A8R8G8B8, F::A4R4G4B4):
      // Alpha comes from the source pixel alone, cut to its upper four bits; the key and the
      // replacement play no part in this pair.
      EachPixel<4, 2>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) {
        uint32_t p = Load32(sp);
        Store16(d, Nibbles4444(p >> 24, p));
      });
      return true;

    // A8 sources.
    case Pair(F::A8, F::X1R5G5B5):
    case Pair(F::A8, F::R5G6B5):
      // No shades are produced: any non-zero alpha gives one fixed colour per target format, and
      // zero gives 0.
      EachPixel<1, 2>(s, t, x, y, w, h, [&](const uint8_t* sp, uint8_t* d) {
        Store16(d, *sp != 0 ? (pair == Pair(F::A8, F::X1R5G5B5) ? 0x7FFF : 0xF81F) : 0);
      });
      return true;
    case Pair(F::A8, F::A8R8G8B8):
      // The colour is white throughout and the source byte becomes its alpha.
      EachPixel<1, 4>(s, t, x, y, w, h,
                      [](const uint8_t* sp, uint8_t* d) { Store32(d, static_cast<uint32_t>(*sp) << 24 | 0xFFFFFF); });
      return true;
    case Pair(F::A8, F::A8):  // rows copied unchanged, also with the key
      EachPixel<1, 1>(s, t, x, y, w, h, [](const uint8_t* sp, uint8_t* d) { *d = *sp; });
      return true;
    default: return false;
  }
}

}  // namespace

// The empty state: with null pixels GetPixel returns 0 and ConvertInto refuses to run, so an image
// is harmless before CreateData or SetData.
ImageData::ImageData()
    : pixels_(nullptr),
      width_(0),
      height_(0),
      pitch_(0),
      lineSize_(0),
      transparentColor_(0),
      format_(0),
      palette_(0),
      ownsPixels_(false),
      transparentValid_(false) {}

// Delegating to the default constructor first is needed because CreateData frees owned pixels, and
// ownsPixels_ must be false by then. If CreateData fails, palette and transparent colour are not
// copied either.
ImageData::ImageData(const ImageData& source) : ImageData() {
  if (!ImageData::CreateData(source.width_, source.height_, source.format_)) return;
  CopyFrom(source);
}

ImageData& ImageData::operator=(const ImageData& source) {
  // Without this test CreateData would free the very pixels that are to be copied.
  if (this == &source) return *this;
  if (!CreateData(source.width_, source.height_, source.format_)) return *this;
  CopyFrom(source);
  return *this;
}

ImageData::~ImageData() {
  FreeOwnedPixels();
  palette_.Clear();
}

// Pixels set through SetData are only forgotten, not freed. Both fields are reset, so a second
// call does nothing.
void ImageData::FreeOwnedPixels() {
  if (ownsPixels_) FreePixels(pixels_);
  pixels_ = nullptr;
  ownsPixels_ = false;
}

// Expects this image to have the size and format of the source already, since it counts rows and
// bytes by its own fields. The pitches may differ; only the used part of each row is copied.
// Palette and transparent colour are taken over even when there are no pixels.
void ImageData::CopyFrom(const ImageData& source) {
  palette_ = source.palette_;
  transparentColor_ = source.transparentColor_;
  transparentValid_ = source.transparentValid_;
  if (source.pixels_ == nullptr || pixels_ == nullptr) return;
  for (int y = 0; y < height_; ++y)
    std::memcpy(pixels_ + static_cast<ptrdiff_t>(y) * pitch_,
                source.pixels_ + static_cast<ptrdiff_t>(y) * source.pitch_, static_cast<size_t>(lineSize_));
}

// A pitch of 0 asks for rows without padding. Size and pitch are checked before anything is freed,
// so refused arguments leave the image unchanged. A failed allocation does not: the old pixels are
// gone by then, and the image has the new size and null pixels.
bool ImageData::CreateData(int width, int height, int format, int pitch) {
  const int lineSize = LineSizeOf(format, width);
  if (width < 0 || height < 0) {
    LogToViewer("ImageData::CreateData invalid size %dx%d", width, height);
    return false;
  }
  if (pitch == 0) pitch = lineSize;
  if (pitch < lineSize) {
    LogToViewer("ImageData::CreateData pitch %d smaller than line size %d", pitch, lineSize);
    return false;
  }
  FreeOwnedPixels();
  format_ = format;
  width_ = width;
  height_ = height;
  lineSize_ = lineSize;
  pitch_ = pitch;
  // Multiplied as size_t, because the product of two valid ints may not fit an int.
  const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(pitch);
  pixels_ = AllocatePixels(bytes);
  if (pixels_ == nullptr) {
    LogToViewer("ImageData::CreateData new failed to alloc %d bytes", static_cast<int>(bytes));
    return false;
  }
  ownsPixels_ = true;
  // Entries of an earlier format are dropped first; only the indexed formats then get a new
  // palette. The transparent colour is not touched.
  palette_.Clear();
  if (int entries = PaletteSizeOf(format)) palette_.Resize(entries);
  return true;
}

// Borrows the caller's pixels, which must outlive their use here. Neither size nor pitch is
// checked, and palette and transparent colour stay as they were. A pitch of 0 means that rows
// follow each other without padding.
void ImageData::SetData(int width, int height, int pitch, int format, void* pixels) {
  FreeOwnedPixels();
  format_ = format;
  width_ = width;
  height_ = height;
  lineSize_ = LineSizeOf(format, width);
  pitch_ = pitch != 0 ? pitch : lineSize_;
  pixels_ = static_cast<uint8_t*>(pixels);
  ownsPixels_ = false;
}

int ImageData::BitsPerPixel() const { return InfoOf(format_).bits; }

// Counts the bits a pixel occupies in memory, hence 16 for X1R5G5B5, where BitsPerPixel reports
// the 15 that carry colour.
int ImageData::BitsPerPixelOf(int format) { return format == X1R5G5B5 ? 16 : InfoOf(format).bits; }

int ImageData::BytesPerPixelOf(int format) { return InfoOf(format).bytes; }

// Bytes used by one row without padding; 0 for an empty or negative width and for formats without
// a layout.
int ImageData::LineSizeOf(int format, int width) {
  if (width <= 0) return 0;
  const FormatInfo info = InfoOf(format);
  // Whole-byte formats go by bytes, not bits, because X1R5G5B5 has 15 bits but takes two bytes.
  if (info.bits >= 8) return width * info.bytes;
  if (info.bits == 0) return 0;
  // Rounds up to a full byte: 10 pixels of P1 need (10 + 7) / 8 = 2 bytes, and 5 pixels of P4 need
  // (20 + 7) / 8 = 3.
  return static_cast<int>((static_cast<int64_t>(width) * info.bits + 7) / 8);
}

bool ImageData::HasAlpha(int format) {
  return format == A1R5G5B5 || format == A8R8G8B8 || format == A8 || format == A4R4G4B4;
}

// Where several formats share a depth, one without alpha is chosen: 8 gives P8 and not A8, 32
// gives X8R8G8B8. Unknown depths give 0, for which LineSizeOf returns 0.
int ImageData::FormatFromDepth(int depth) {
  switch (depth) {
    case 1: return P1;
    case 2: return P2;
    case 4: return P4;
    case 8: return P8;
    case 15: return X1R5G5B5;
    case 16: return R5G6B5;
    case 24: return R8G8B8;
    case 32: return X8R8G8B8;
    default: return 0;
  }
}

// A row outside the image gives the address of the first row, not null, so the caller cannot tell
// the two apart by the result.
uint8_t* ImageData::RowAddress(int y) const {
  if (y < 0 || y >= height_) return pixels_;
  return pixels_ + static_cast<ptrdiff_t>(y) * pitch_;
}

uint8_t* ImageData::PixelAddress(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return pixels_;
  const FormatInfo info = InfoOf(format_);
  // For the sub-byte formats this is the byte that contains the pixel: x = 5 in P4 gives 20 / 8 =
  // 2. The caller has to pick the bits out of it.
  ptrdiff_t column = info.bits >= 8 ? static_cast<ptrdiff_t>(x) * info.bytes
                                    : static_cast<ptrdiff_t>(x) * info.bits / 8;
  return pixels_ + static_cast<ptrdiff_t>(y) * pitch_ + column;
}

// Returns the stored value without unpacking it. Coordinates outside the image read the top-left
// pixel, as PixelAddress falls back to it. P1, P2 and P4 are logged as unsupported and give 0.
uint32_t ImageData::GetPixel(int x, int y) const {
  if (pixels_ == nullptr) return 0;
  const uint8_t* p = PixelAddress(x, y);
  switch (format_) {
    case P8:
    case A8: return *p;
    case A1R5G5B5:
    case X1R5G5B5:
    case R5G6B5:
    case A4R4G4B4: return Load16(p);
    case R8G8B8: return Load24(p);
    case X8R8G8B8:
    case A8R8G8B8: return Load32(p);
    default: LogToViewer("ImageData::GetPixel unsupported format %d\n", format_); return 0;
  }
}

// Unpacks the value of GetPixel to 0xAARRGGBB. Formats without alpha come out opaque.
uint32_t ImageData::GetPixelRGB(int x, int y) const {
  if (pixels_ == nullptr) return 0;
  const uint32_t v = GetPixel(x, y);
  switch (format_) {
    case P8:
    case A8:
      return 0xFF000000u | static_cast<uint32_t>(palette_.Red(v)) << 16 |
             static_cast<uint32_t>(palette_.Green(v)) << 8 | palette_.Blue(v);
    case A1R5G5B5: return Expand555(v) | ((v & 0x8000) ? 0xFF000000u : 0);
    case X1R5G5B5: return Expand555(v) | 0xFF000000u;
    case R5G6B5: return Expand565(v) | 0xFF000000u;
    case R8G8B8: return v | 0xFF000000u;
    case X8R8G8B8: return v | 0xFF000000u;
    case A8R8G8B8: return v;
    case A4R4G4B4:
      // Multiplying a nibble by 0x11 repeats it, so 0 stays 0 and 0xF becomes 0xFF: 0x8135 turns
      // into 0x88113355.
      return ((v >> 12) & 0xF) * 0x11u << 24 | ((v >> 8) & 0xF) * 0x11u << 16 | ((v >> 4) & 0xF) * 0x11u << 8 |
             (v & 0xF) * 0x11u;
    default: return 0;  // GetPixel has said so
  }
}

// Writes only pixels, starting at the target's top-left corner; its palette, its transparent
// colour and any pixels beyond the area stay as they are.
bool ImageData::ConvertInto(ImageData* target, bool useKey, unsigned key, int x, int y, int width, int height,
                            unsigned replacement) const {
  if (target == nullptr) {
    LogToViewer("ImageData::ConvertInto no targetdata");
    return false;
  }
  // Zero stands for the full size of the source, not for what remains right of x or below y: with
  // x = 1 and width 0 the area check below fails.
  if (width == 0) width = width_;
  if (height == 0) height = height_;
  if (pixels_ == nullptr || target->pixels_ == nullptr) {
    LogToViewer("ImageData::ConvertInto no pixels");
    return false;
  }
  // The sums are made in 64 bits, so a large x plus width cannot wrap around and slip through the
  // check.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || static_cast<int64_t>(x) + width > width_ ||
      static_cast<int64_t>(y) + height > height_) {
    LogToViewer("ImageData::ConvertInto area %d,%d %dx%d outside the source %dx%d", x, y, width, height, width_,
                height_);
    return false;
  }
  if (target->width_ < width || target->height_ < height) {
    LogToViewer("ImageData::ConvertInto target %dx%d smaller than %dx%d", target->width_, target->height_, width,
                height);
    return false;
  }
  // RunRule has no entry for most equal pairs, so this path must come first. It copies row by row
  // because the two pitches may differ.
  if (format_ == target->format_ && !useKey) {
    const size_t bytes = static_cast<size_t>(LineSizeOf(format_, width));
    for (int i = 0; i < height; ++i) std::memcpy(target->RowAddress(i), PixelAddress(x, y + i), bytes);
    return true;
  }
  Conversion c{};
  c.useKey = useKey;
  c.key = key;
  c.hasReplacement = replacement != 0;
  c.replacement = replacement;
  c.key555 = Pack555(key);
  c.key565 = Pack565(key);
  c.key24 = key & 0xFFFFFF;
  c.repl555 = Pack555(replacement);
  c.repl24 = replacement & 0xFFFFFF;
  c.keyIndex = -1;
  // Read before the rules run, as EachIndex looks every index up in this table. 256, 16 and 2
  // cover all values an index of that format can take.
  const int colours = format_ == P8 ? 256 : format_ == P4 ? 16 : format_ == P1 ? 2 : 0;
  if (colours > 0) {
    ReadColours(palette_, colours, c.colours);
    if (useKey) {
      for (int i = 0; i < colours && c.keyIndex < 0; ++i)
        if (c.colours[i] == c.key24) c.keyIndex = i;
    }
  }
  if (!RunRule(*this, *target, c, x, y, width, height)) {
    LogToViewer("ImageData::ConvertInto missing conversion code from %d to %d", format_, target->format_);
    return false;
  }
  return true;
}

bool ImageData::ConvertSelfTo(int format, int pitch, bool useKey, unsigned key, int x, int y, int width, int height,
                              unsigned replacement) {
  // The same format needs work only if a key is to be turned into alpha; otherwise it counts as
  // done.
  if (format == format_ && (!useKey || !HasAlpha(format))) return true;
  const int areaWidth = width != 0 ? width : width_;
  const int areaHeight = height != 0 ? height : height_;
  // The new pixels are made first: a failure leaves the image as it was.
  ImageData converted;
  if (!converted.CreateData(areaWidth, areaHeight, format, pitch)) {
    LogToViewer("ImageData::ConvertSelfTo new failed to alloc %d bytes",
                static_cast<int>(static_cast<int64_t>(areaHeight) *
                                 (pitch != 0 ? pitch : LineSizeOf(format, areaWidth))));
    return false;
  }
  if (!ConvertInto(&converted, useKey, key, x, y, width, height, replacement)) {
    LogToViewer("ImageData::ConvertSelfTo Unsupported Conversion %d to %d (%d,%x)", format_, format, useKey ? 1 : 0,
                key);
    return false;
  }
  // From here on nothing can fail. The old pixels are freed only now because ConvertInto was still
  // reading them.
  FreeOwnedPixels();
  format_ = format;
  width_ = converted.width_;
  height_ = converted.height_;
  lineSize_ = converted.lineSize_;
  pitch_ = converted.pitch_;
  // Takes over the new buffer without copying. The temporary must give up both pointer and
  // ownership, or its destructor would free the pixels this image now uses.
  pixels_ = std::exchange(converted.pixels_, nullptr);
  ownsPixels_ = true;
  converted.ownsPixels_ = false;
  transparentColor_ = key;
  if (format == P8) palette_ = converted.palette_;
  return true;
}

// The caller owns the returned image and must delete it. Null means that memory ran out or the
// area or format pair was refused; this image is unchanged either way.
ImageData* ImageData::ConvertTo(int format, int pitch, bool useKey, unsigned key, int x, int y, int width, int height,
                                unsigned replacement) const {
  const int areaWidth = width != 0 ? width : width_;
  const int areaHeight = height != 0 ? height : height_;
  ImageData* result = new (std::nothrow) ImageData();
  if (result == nullptr) return nullptr;
  if (!result->CreateData(areaWidth, areaHeight, format, pitch)) {
    delete result;
    return nullptr;
  }
  // An equal format without a key to turn into alpha is a copy of the rows.
  const bool convert = format != format_ || (useKey && HasAlpha(format));
  // The key is passed on only when it matters. R5G6B5 to R5G6B5 with a key has no rule and would
  // fail; with useKey cleared here, ConvertInto takes its row copy instead.
  if (!ConvertInto(result, convert && useKey, key, x, y, width, height, replacement)) {
    delete result;
    if (convert) LogToViewer("ImageData::ConvertTo Unsupported Conversion %d to %d.\n", format_, format);
    return nullptr;
  }
  return result;
}

}  // namespace Vek::Graphic
