/*
 * Holds a picture as tightly packed rows in one buffer, with a transparent colour in the pixels'
 * own encoding and an optional run list telling transparent stretches from opaque ones. The
 * loaders check a header against the bytes left in the stream, then let Create allocate and
 * ReadPixels fill; when that fails they call Release, so no half-loaded picture remains. Compress
 * builds the run list from the pixels through GetPixel, and WriteNative stores it where ReadNative
 * looks for it. Convert picks a template instance by depth pair and sends pixels and transparent
 * colour through the same code.
 */
#include "Common/Grafik/GfxImage.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

#include "Common/Grafik/PixelMemory.h"
#include "Common/Grafik/PixelPacking.h"
#include "core/Debug.h"
#include "core/IOStream.h"

namespace Vek::Graphic {

namespace {

// The loaders ask this before Create, because Create takes the depth as given and does not check
// it.
bool IsImageDepth(unsigned depth) {
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

unsigned LineSizeOf(unsigned depth, unsigned width) {
  // 15-bit pixels occupy two whole bytes; the general formula would give 18 bytes for 10 pixels
  // instead of 20.
  if (depth == 15) return 2 * width;
  if (depth > 7) return depth * width / 8;
  // Depths below 8 round up to a whole byte per row: 10 pixels of 1 bit take (10 + 7) / 8 = 2
  // bytes.
  return (width * depth + 7) / 8;
}

// Bytes between the stream's position and its end.
uint64_t Remaining(IIOStream& stream) {
  const int64_t position = stream.GetPosition();
  const uint64_t size = stream.GetSize();
  // A negative position or one past the end counts as nothing left; the unsigned subtraction below
  // would otherwise wrap to a huge number and let every size check pass.
  if (position < 0 || static_cast<uint64_t>(position) > size) return 0;
  return size - static_cast<uint64_t>(position);
}

// Block reads and writes of any length (the stream counts in 32 bits).
uint64_t ReadAll(IIOStream& stream, uint8_t* dest, uint64_t count) {
  uint64_t done = 0;
  while (done < count) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(count - done, 0x40000000u));
    const uint32_t got = stream.ReadBlock(dest + done, chunk);
    done += got;
    // A block shorter than asked for ends the loop, so the result can be less than count and
    // callers that need all of it must compare.
    if (got < chunk) break;
  }
  return done;
}

void WriteAll(IIOStream& stream, const uint8_t* src, uint64_t count) {
  for (uint64_t done = 0; done < count;) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(count - done, 0x40000000u));
    stream.WriteBlock(src + done, chunk);
    done += chunk;
  }
}

// Whether a run list describes exactly `height` rows of `width` pixels.
bool RunListFits(const uint8_t* list, uint32_t size, unsigned width, unsigned height) {
  // Each row is a 16-bit little-endian count of run bytes, then the runs. A run holds its length
  // in the low 7 bits and the transparent flag in the top bit. With a width of 300, 200 opaque and
  // 100 transparent pixels are 03 00 7F 49 E4: 127 + 73 + 100 = 300.
  uint32_t at = 0;
  for (unsigned row = 0; row < height; ++row) {
    // The offset never passes size, so the subtraction cannot wrap; comparing at + count with size
    // instead could overflow for sizes near the 32-bit limit.
    if (size - at < 2) return false;
    const uint32_t count = list[at] | static_cast<uint32_t>(list[at + 1]) << 8;
    at += 2;
    if (size - at < count) return false;
    uint64_t pixels = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const unsigned length = list[at + i] & 0x7F;
      // Length 0 stands for the whole row, since 7 bits cannot hold widths above 127.
      pixels += length == 0 ? width : length;
    }
    if (pixels != width) return false;
    at += count;
  }
  // Bytes left over after the last row make the list invalid too.
  return at == size;
}

// The colour of a 15- or 16-bit pixel value.
template <unsigned Depth>
uint32_t ColourOf16(uint32_t v) {
  // 5-5-5 values take the shared expansion, while 5-6-5 values below leave the low bits zero:
  // 0xFFFF becomes 0xF8FCF8, not 0xFFFFFF. Convert's handling of the transparent colour depends on
  // both going through here.
  if constexpr (Depth == 15) return Expand555(v);
  // Channels shifted up, not stretched.
  return ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
}

// The channels of one pixel as 0xRRGGBB by depth. A 32-bit pixel is read
// whole and its fourth byte dropped.
template <unsigned Depth>
uint32_t ColourOf(const uint8_t* p, const uint32_t* palette) {
  if constexpr (Depth == 8) return palette[*p];
  if constexpr (Depth == 15 || Depth == 16) return ColourOf16<Depth>(Load16(p));
  if constexpr (Depth == 24) return Load24(p);
  if constexpr (Depth == 32) return Load32(p) & 0xFFFFFF;
  return 0;
}

constexpr unsigned BytesOf(unsigned depth) { return depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4; }

// One pixel from one depth's encoding to another's.
template <unsigned From, unsigned To>
void ConvertOne(const uint8_t* s, uint8_t* d, const uint32_t* palette) {
  // The two 16-bit layouts are converted directly, without the detour through 24-bit colour that
  // the other pairs take.
  if constexpr (From == 15 && To == 16) {
    Store16(d, Convert555To565(Load16(s)));
  } else if constexpr (From == 16 && To == 15) {
    Store16(d, Convert565To555(Load16(s)));
  } else {
    const uint32_t rgb = ColourOf<From>(s, palette);
    if constexpr (To == 15) Store16(d, Pack555(rgb));
    if constexpr (To == 16) Store16(d, Pack565(rgb));
    if constexpr (To == 24) Store24(d, rgb);
    if constexpr (To == 32) Store32(d, rgb);  // fourth byte 0
  }
}

// Expand5 of every 5-bit channel value.
constexpr std::array<uint8_t, 32> kWiden5 = [] {
  std::array<uint8_t, 32> table{};
  for (uint32_t v = 0; v < 32; ++v) table[v] = static_cast<uint8_t>(Expand5(v));
  return table;
}();

// The copy through memcpy allows any alignment, which packed 24-bit pixels need. The shifts in
// ConvertRun expect the first byte in memory to be the lowest byte of the word.
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// count pixels between buffers that do not overlap. 24-bit pixels go four at
// a time as a 64-bit and a 32-bit word, so no pixel is read or written byte by
// byte; four 15- or 16-bit pixels are read as one 64-bit word, and four
// 32-bit pixels written as two.
template <unsigned From, unsigned To>
void ConvertRun(const uint8_t* __restrict s, uint8_t* __restrict d, size_t count, const uint32_t* palette) {
  constexpr unsigned fromBytes = BytesOf(From), toBytes = BytesOf(To);
  size_t i = 0;
  // Only pairs with a 24-bit side use the four-pixel loop; the others go entirely through the
  // single-pixel loop at the end.
  if constexpr (From == 24 || To == 24) {
    // A group is taken only when four whole pixels are left, so the 12 bytes read or written on a
    // 24-bit side stay inside the run.
    for (; i + 4 <= count; i += 4, s += 4 * fromBytes, d += 4 * toBytes) {
      uint32_t c[4];
      if constexpr (From == 24) {
        // Twelve bytes hold four pixels: the 64-bit word has pixels 0 and 1 and the low two bytes
        // of pixel 2, the 32-bit word has the last byte of pixel 2 and then pixel 3.
        const uint64_t w0 = Load64(s);
        const uint32_t w1 = Load32(s + 8);
        c[0] = static_cast<uint32_t>(w0) & 0xFFFFFF;
        c[1] = static_cast<uint32_t>(w0 >> 24) & 0xFFFFFF;
        c[2] = static_cast<uint32_t>(w0 >> 48 | static_cast<uint64_t>(w1) << 16) & 0xFFFFFF;
        c[3] = w1 >> 8;
      } else if constexpr (From == 15) {
        // Widened through a table: the three scalings by 255 / 31 per pixel
        // cost more than the rest of the loop.
        const uint64_t q = Load64(s);
        for (unsigned k = 0; k < 4; ++k) {
          const uint32_t v = static_cast<uint32_t>(q >> (16 * k));
          c[k] = static_cast<uint32_t>(kWiden5[(v >> 10) & 0x1F]) << 16 |
                 static_cast<uint32_t>(kWiden5[(v >> 5) & 0x1F]) << 8 | kWiden5[v & 0x1F];
        }
      } else if constexpr (From == 16) {
        const uint64_t q = Load64(s);
        for (unsigned k = 0; k < 4; ++k) c[k] = ColourOf16<From>(static_cast<uint32_t>(q >> (16 * k)) & 0xFFFF);
      } else {
        for (unsigned k = 0; k < 4; ++k) c[k] = ColourOf<From>(s + k * fromBytes, palette);
      }
      if constexpr (To == 24) {
        // The reverse packing: the upper byte of pixel 2 falls off the 64-bit word and opens the
        // 32-bit one. The colours must have a zero top byte, or they would spill into the next
        // pixel.
        Store64(d, c[0] | static_cast<uint64_t>(c[1]) << 24 | static_cast<uint64_t>(c[2]) << 48);
        Store32(d + 8, c[2] >> 16 | c[3] << 8);
      } else if constexpr (To == 32) {
        Store64(d, c[0] | static_cast<uint64_t>(c[1]) << 32);
        Store64(d + 8, c[2] | static_cast<uint64_t>(c[3]) << 32);
      } else {
        for (unsigned k = 0; k < 4; ++k) {
          uint8_t* t = d + k * toBytes;
          if constexpr (To == 15) Store16(t, Pack555(c[k]));
          if constexpr (To == 16) Store16(t, Pack565(c[k]));
          if constexpr (To == 32) Store32(t, c[k]);
        }
      }
    }
  }
  // Handles the up to three pixels left by the loop above, or the whole run if that loop was not
  // compiled in.
  for (; i < count; ++i, s += fromBytes, d += toBytes) ConvertOne<From, To>(s, d, palette);
}

// count pixels from one depth's encoding to another's. A target no wider
// than the source may be the source itself: the pixels then go through a
// small buffer, chunk by chunk, each chunk written only over source pixels
// already read.
template <unsigned From, unsigned To>
void ConvertPixels(const uint8_t* s, uint8_t* d, size_t count, const uint32_t* palette) {
  constexpr unsigned fromBytes = BytesOf(From), toBytes = BytesOf(To);
  // Different pointers are taken to mean separate buffers; partly overlapping ones are not
  // allowed, because ConvertRun declares its pointers __restrict.
  if (s != d) {
    ConvertRun<From, To>(s, d, count, palette);
    return;
  }
  constexpr size_t kChunk = 1024;
  alignas(16) uint8_t stage[kChunk * toBytes];
  // From 24 to 16 bits, the first chunk reads source bytes 0 to 3071 and writes 0 to 2047, and the
  // next one reads from 3072, so the writes never catch up with the reads.
  for (size_t done = 0; done < count; done += kChunk) {
    const size_t n = count - done < kChunk ? count - done : kChunk;
    ConvertRun<From, To>(s + done * fromBytes, stage, n, palette);
    std::memcpy(d + done * toBytes, stage, n * toBytes);
  }
}

using PixelConverter = void (*)(const uint8_t*, uint8_t*, size_t, const uint32_t*);

constexpr unsigned DepthPair(unsigned from, unsigned to) { return from * 100 + to; }

// The converter of a pair of depth conversion; null for pairs without a rule.
PixelConverter ConverterFor(unsigned from, unsigned to) {
  switch (DepthPair(from, to)) {
    case DepthPair(8, 15): return ConvertPixels<8, 15>;
    case DepthPair(8, 16): return ConvertPixels<8, 16>;
    case DepthPair(8, 24): return ConvertPixels<8, 24>;
    case DepthPair(8, 32): return ConvertPixels<8, 32>;
    case DepthPair(15, 16): return ConvertPixels<15, 16>;
    case DepthPair(15, 24): return ConvertPixels<15, 24>;
    case DepthPair(15, 32): return ConvertPixels<15, 32>;
    case DepthPair(16, 15): return ConvertPixels<16, 15>;
    case DepthPair(16, 24): return ConvertPixels<16, 24>;
    case DepthPair(24, 15): return ConvertPixels<24, 15>;
    case DepthPair(24, 16): return ConvertPixels<24, 16>;
    case DepthPair(24, 32): return ConvertPixels<24, 32>;
    case DepthPair(32, 15): return ConvertPixels<32, 15>;
    case DepthPair(32, 16): return ConvertPixels<32, 16>;
    case DepthPair(32, 24): return ConvertPixels<32, 24>;
    default: return nullptr;
  }
}

}  // namespace

Image::Image(unsigned width, unsigned height, unsigned depth, int userValue, unsigned transparentColour) {
  Create(width, height, depth, userValue, transparentColour);
}

// Load closes an open stream when it is done, so the caller cannot read on from it afterwards.
Image::Image(IIOStream& stream) { Load(stream); }

// Assignment first frees what this object holds, so the buffer pointers must already be null from
// their member initialisers when it runs here.
Image::Image(const Image& image) { *this = image; }

Image::Image(Image&& image) noexcept { *this = std::move(image); }

Image::Image(const Image* image) {
  assert(image != nullptr);
  *this = *image;
}

Image::Image(const ImageData& data) {
  // An unlisted format is logged and leaves the image without a buffer; the constructor has no
  // other way to report it.
  const int format = data.ImageFormat();
  switch (format) {
    case ImageData::P8:
    case ImageData::A1R5G5B5:
    case ImageData::X1R5G5B5:
    case ImageData::R5G6B5:
    case ImageData::R8G8B8:
    case ImageData::X8R8G8B8:
    case ImageData::A8R8G8B8:
    case ImageData::A8:
    case ImageData::P4:
    case ImageData::P1:
    case ImageData::P2: break;
    default: LogToViewer("Cannot create image from ImageData Format %d\n", format); return;
  }
  // A1R5G5B5 pixels are 5-5-5 like X1R5G5B5.
  const unsigned depth = format == ImageData::X1R5G5B5 || format == ImageData::A1R5G5B5
                             ? 15
                             : ImageData::BitsPerPixelOf(format);
  if (!Create(static_cast<unsigned>(data.Width()), static_cast<unsigned>(data.Height()), depth, 0, 0)) return;
  // Without source pixels the image keeps its size and the buffer as Create left it.
  if (data.Data() == nullptr) return;
  // The two line sizes may differ, for instance when the source pads its rows. Copying the smaller
  // one, row by row, keeps both the read and the write inside their rows.
  const size_t bytes = std::min<size_t>(LineSize(), static_cast<size_t>(data.LineSize()));
  for (unsigned y = 0; y < height_; ++y)
    std::memcpy(pixels_ + static_cast<size_t>(y) * LineSize(), data.RowAddress(static_cast<int>(y)), bytes);
}

Image& Image::operator=(const Image& image) {
  // Without this test Create would free the very pixels that are to be copied.
  if (this == &image) return *this;
  // Create gives this image the same size and depth, which makes the plain copy of DataSize bytes
  // in CopyBuffersFrom fit.
  if (!Create(image.width_, image.height_, image.depth_, image.userValue_, image.transparentColour_)) return *this;
  CopyBuffersFrom(image);
  return *this;
}

Image& Image::operator=(Image&& image) noexcept {
  if (this == &image) return *this;
  // The old buffers have to go before the pointers are replaced, or they would leak. Afterwards
  // the source is an empty image with null buffers, so each buffer keeps exactly one owner.
  FreeBuffers();
  depth_ = std::exchange(image.depth_, 0);
  runList_ = std::exchange(image.runList_, nullptr);
  pixels_ = std::exchange(image.pixels_, nullptr);
  width_ = std::exchange(image.width_, 0);
  height_ = std::exchange(image.height_, 0);
  runListSize_ = std::exchange(image.runListSize_, 0);
  userValue_ = std::exchange(image.userValue_, 0);
  transparentColour_ = std::exchange(image.transparentColour_, 0);
  return *this;
}

Image::~Image() { FreeBuffers(); }

// Frees the memory but keeps size, depth and colours; Release clears those as well.
void Image::FreeBuffers() {
  FreePixels(pixels_);
  FreePixels(runList_);
  pixels_ = nullptr;
  runList_ = nullptr;
  runListSize_ = 0;
}

// Expects Create to have run with the source's size and depth, and this image to have no run list
// yet. If there is no memory for the list, the copy simply goes without one.
void Image::CopyBuffersFrom(const Image& image) {
  if (image.pixels_ == nullptr) {
    LogToViewer("Fehler: Image::Image( const Image& image ): image.GetData()==NULL!");
  } else if (pixels_ != nullptr) {
    std::memcpy(pixels_, image.pixels_, DataSize());
  }
  if (image.runList_ != nullptr && image.runListSize_ > 0) {
    runList_ = AllocatePixels(image.runListSize_);
    if (runList_ != nullptr) {
      std::memcpy(runList_, image.runList_, image.runListSize_);
      runListSize_ = image.runListSize_;
    }
  }
}

void Image::Release() {
  FreeBuffers();
  depth_ = 0;
  width_ = height_ = 0;
  userValue_ = 0;
  transparentColour_ = 0;
}

// Width and height are kept in 16 bits each, so callers must stay within 65535. The transparent
// colour is stored as given, in the pixels' encoding, unlike in SetTransparentColor, which packs
// it.
bool Image::Create(unsigned width, unsigned height, unsigned depth, int userValue, unsigned transparentColour) {
  FreeBuffers();
  depth_ = static_cast<uint8_t>(depth);
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  userValue_ = userValue;
  transparentColour_ = transparentColour;
  // DataSize is asked only after the new size and depth are stored. An empty picture counts as
  // success although its pixel pointer stays null, so true does not promise a buffer.
  if (DataSize() == 0) return true;
  pixels_ = AllocatePixels(DataSize());
  return pixels_ != nullptr;
}

unsigned Image::LineSize() const { return LineSizeOf(depth_, width_); }

// The caller owns the returned object. Null means that the depth has no matching format or that
// memory ran out.
ImageData* Image::ToImageData() const {
  const int format = ImageData::FormatFromDepth(static_cast<int>(depth_));
  if (format == 0) return nullptr;
  ImageData* data = new (std::nothrow) ImageData();
  if (data == nullptr) return nullptr;
  if (!data->CreateData(width_, height_, format)) {
    delete data;
    return nullptr;
  }
  // Rows are copied singly through RowAddress, since the target may space its rows differently
  // from the packed ones here.
  if (pixels_ != nullptr) {
    for (unsigned y = 0; y < height_; ++y)
      std::memcpy(data->RowAddress(static_cast<int>(y)), pixels_ + static_cast<size_t>(y) * LineSize(), LineSize());
  }
  return data;
}

// Returns 0 for a depth without whole-byte pixels and logs it, so callers that are only probing
// should test the depth first, as ReadTGA does.
unsigned Image::GetFaktor(unsigned depth) {
  const unsigned bytes = BytesPerPixel(depth);
  if (bytes == 0) LogToViewer("Fehler: Image.GetFaktor Unsupported Format %u.", depth);
  return bytes;
}

// Returns the stored value, not a colour: an index at 8 bits, a packed value at 15 and 16. The 0
// for a position outside the image cannot be told from a real pixel of value 0.
uint32_t Image::GetPixel(unsigned x, unsigned y) const {
  if (x >= width_ || y >= height_ || pixels_ == nullptr) return 0;
  // Counting pixels across rows works because rows at these depths have no padding: at 24 bits and
  // width 10, pixel (2, 1) is index 12 and starts at byte 36.
  const size_t index = static_cast<size_t>(y) * width_ + x;
  switch (depth_) {
    case 8: return pixels_[index];
    case 15:
    case 16: return Load16(pixels_ + 2 * index);
    case 24: return Load24(pixels_ + 3 * index);
    case 32: return Load32(pixels_ + 4 * index);
    default:
      LogToViewer("Fehler: Image.GetPixel Unsupported Format %lu.", static_cast<unsigned long>(depth_));
      return 0;
  }
}

void Image::PutPixel(unsigned x, unsigned y, uint32_t value) {
  if (x >= width_ || y >= height_ || pixels_ == nullptr) return;
  const size_t index = static_cast<size_t>(y) * width_ + x;
  switch (depth_) {
    case 8: pixels_[index] = static_cast<uint8_t>(value); break;
    case 15:
    case 16: Store16(pixels_ + 2 * index, value); break;
    case 24: Store24(pixels_ + 3 * index, value); break;
    case 32: Store32(pixels_ + 4 * index, value); break;
    default: break;
  }
}

// Takes 0xRRGGBB for 15 bits and more, and a palette index below that. Packing here lets Compress
// compare the result directly with GetPixel.
void Image::SetTransparentColor(unsigned colour) {
  switch (depth_) {
    case 15: transparentColour_ = Pack555(colour); break;
    case 16: transparentColour_ = Pack565(colour); break;
    case 1:
    case 2:
    case 4:
    case 8:
    case 24:
    case 32: transparentColour_ = colour; break;
    default: break;
  }
}

unsigned Image::TransparentColorRGB(const Palette* palette) const {
  switch (depth_) {
    case 1:
    case 2:
    case 4:
    case 8:
      // Without a palette the bare index is returned, which the caller must not take for a colour.
      if (palette == nullptr) return transparentColour_;
      return static_cast<unsigned>(palette->Red(transparentColour_)) << 16 |
             static_cast<unsigned>(palette->Green(transparentColour_)) << 8 | palette->Blue(transparentColour_);
    case 15: return Expand555(transparentColour_);
    case 16: return Expand565(transparentColour_);
    default: return transparentColour_;
  }
}

bool Image::ReadPixels(IIOStream& stream) {
  // A null buffer is fine only for an empty picture; otherwise it means the allocation failed.
  if (pixels_ == nullptr) return DataSize() == 0;
  ReadAll(stream, pixels_, DataSize());  // a short read leaves the rest zero
  return true;
}

bool Image::Load(IIOStream& stream) {
  if (!stream.IsOpen()) return false;
  // The stream is closed whether or not reading succeeded; LoadAt and LoadBTNAt leave it open
  // behind the pixels.
  const bool loaded = ReadNative(stream);
  stream.Close();
  return loaded;
}

// The header is 14 bytes: type, depth, a 32-bit word, width, height and transparent colour. The
// palette that WriteNative appends for types 6 and 7 is not read here and stays in the stream.
bool Image::ReadNative(IIOStream& stream) {
  const unsigned type = stream.ReadU8();
  const unsigned depth = stream.ReadU8();
  stream.ReadU32();  // always 1
  const unsigned width = stream.ReadU16();
  const unsigned height = stream.ReadU16();
  const uint32_t transparent = stream.ReadU32();
  const bool withRunList = type == 5 || type == 7;
  // Only what the format names, and never more than the stream holds.
  if (stream.IsEOF() || (type != 1 && type != 5 && type != 6 && type != 7) || !IsImageDepth(depth) ||
      static_cast<uint64_t>(LineSizeOf(depth, width)) * height > Remaining(stream) ||
      !Create(width, height, depth, 0, transparent) || !ReadPixels(stream)) {
    // The size check, done in 64 bits, comes before Create, so a false header cannot cause a large
    // allocation: 640 x 480 at 15 bits needs 614400 bytes still in the stream.
    Release();
    return false;
  }
  if (!withRunList) return true;
  // A missing length or a length of 0 means that no list was stored, and the image still counts as
  // loaded.
  const uint32_t size = Remaining(stream) < 4 ? 0 : stream.ReadU32();
  if (size == 0) return true;
  if (size > Remaining(stream) || (runList_ = AllocatePixels(size)) == nullptr) {
    Release();
    return false;
  }
  runListSize_ = size;
  // A list that is cut short or does not match the picture's size discards the whole image, not
  // just the list.
  if (ReadAll(stream, runList_, size) != size || !RunListFits(runList_, size, width_, height_)) {
    Release();
    return false;
  }
  return true;
}

// Reads what SaveAt writes: width, height, transparent colour and pixels. The depth is not stored
// there, so the caller must pass the one used for saving.
bool Image::LoadAt(IIOStream& stream, unsigned depth) {
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Image.LoadAt Could'nt load Image.");
    return false;
  }
  const unsigned width = stream.ReadU16();
  const unsigned height = stream.ReadU16();
  const uint32_t transparent = stream.ReadU32();
  if (stream.IsEOF() || !IsImageDepth(depth) ||
      static_cast<uint64_t>(LineSizeOf(depth, width)) * height > Remaining(stream) ||
      !Create(width, height, depth, 0, transparent) || !ReadPixels(stream)) {
    Release();
    return false;
  }
  return true;
}

bool Image::SaveAt(IIOStream& stream) {
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Image.SaveAt Could'nt save Image.");
    return false;
  }
  stream.WriteU16(width_);
  stream.WriteU16(height_);
  stream.WriteU32(transparentColour_);
  if (pixels_ != nullptr) WriteAll(stream, pixels_, DataSize());
  return true;
}

bool Image::WriteNative(IIOStream& stream, bool withRunList, const Palette* palette) {
  // The type tells which parts follow the pixels: 1 none, 5 run list, 6 palette, 7 both.
  const uint8_t type = withRunList ? (palette != nullptr ? 7 : 5) : (palette != nullptr ? 6 : 1);
  stream.WriteU8(type);
  stream.WriteU8(depth_);
  stream.WriteU32(1);
  const bool saved = SaveAt(stream);
  if (withRunList) {
    // The length is written even without a list, as 0, because ReadNative expects the field for
    // types 5 and 7.
    stream.WriteU32(runList_ != nullptr ? runListSize_ : 0);
    if (runList_ != nullptr) WriteAll(stream, runList_, runListSize_);
  }
  if (palette != nullptr) {
    stream.WriteU8(0);
    for (unsigned i = 0; i < 256; ++i) {
      const uint8_t entry[3] = {palette->Red(i), palette->Green(i), palette->Blue(i)};
      stream.WriteBlock(entry, 3);
    }
  }
  return saved && stream.IsOpen();
}

bool Image::LoadBTNAt(IIOStream& stream, unsigned depth) {
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Image.LoadBTNAt No Filehandle.");
    return false;
  }
  // Both depths take two bytes per pixel, so this changes how the pixels are interpreted, not how
  // many bytes are read.
  if (depth == 16) depth = 15;
  const unsigned width = stream.ReadU16();
  const unsigned height = stream.ReadU16();
  if (stream.IsEOF() || !IsImageDepth(depth) ||
      static_cast<uint64_t>(LineSizeOf(depth, width)) * height > Remaining(stream) ||
      !Create(width, height, depth, 0, 0) || !ReadPixels(stream)) {
    Release();
    return false;
  }
  return true;
}

// Offsets count from the beginning of the stream, so it must stand at its start when this is
// called.
bool Image::ReadTGA(IIOStream& stream) {
  uint8_t header[18];
  if (stream.ReadBlock(header, sizeof header) != sizeof header) {
    Release();
    return false;
  }
  const unsigned idLength = header[0];
  const unsigned mapType = header[1];
  const unsigned imageType = header[2];
  const unsigned mapLength = header[5] | header[6] << 8;
  // 15-bit map entries occupy two bytes each: 256 of them take 512 bytes, not 480.
  const unsigned mapEntryBits = header[7] == 15 ? 16 : header[7];
  const unsigned width = header[12] | header[13] << 8;
  const unsigned height = header[14] | header[15] << 8;
  // 16-bit TGA pixels are 5-5-5 with an attribute bit.
  const unsigned depth = header[16] == 16 ? 15 : header[16];
  // The colour map is skipped, not read, so colour-mapped pixels stay indices. With no id and 256
  // entries of 24 bits, the pixels start at 18 + 768 = 786.
  const uint64_t pixelStart = 18 + idLength + (mapType != 0 ? static_cast<uint64_t>(mapLength) * mapEntryBits / 8 : 0);
  // Uncompressed colour-mapped, true-colour and grey images of whole-byte pixels.
  const bool known = (imageType == 1 || imageType == 2 || imageType == 3) &&
                     (depth == 8 || depth == 15 || depth == 24 || depth == 32);
  const uint64_t rowBytes = known ? static_cast<uint64_t>(GetFaktor(depth)) * width : 0;
  if (!known || pixelStart + rowBytes * height > stream.GetSize() || !Create(width, height, depth, 0, 0) ||
      stream.SetPosition(static_cast<int64_t>(pixelStart), 0) < 0) {
    Release();
    return false;
  }
  // The first row in the file is the bottom row of the image.
  for (unsigned row = 0; row < height; ++row)
    ReadAll(stream, pixels_ + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
  return true;
}

// Returns the size of the run list in bytes, or 0 if its memory could not be had. With store false
// nothing in the image changes; with store true the old list is replaced.
unsigned Image::Compress(bool store) {
  if (store) {
    FreePixels(runList_);
    runList_ = nullptr;
    runListSize_ = 0;
  }
  auto transparentAt = [&](unsigned x, unsigned y) { return GetPixel(x, y) == transparentColour_; };
  // Pass 0 measures, pass 1 writes.
  uint32_t size = 0;
  for (int pass = 0; pass < (store ? 2 : 1); ++pass) {
    if (pass == 1) {
      runList_ = AllocatePixels(size);
      if (runList_ == nullptr) {
        LogToViewer("Fehler: Image.Compress Could'nt allocate memory for List.");
        return 0;
      }
      runListSize_ = size;
    }
    uint32_t at = 0;
    // Both passes run the same code and differ only in whether bytes are stored, so the measured
    // size is exactly what the second pass fills.
    auto emit = [&](uint32_t byte) {
      if (pass == 1) runList_[at] = static_cast<uint8_t>(byte);
      ++at;
    };
    for (unsigned y = 0; y < height_; ++y) {
      const uint32_t countAt = at;
      // Leaves room for the row's count, which is known only once its runs are written.
      at += 2;
      // A row without pixels still gets one whole-row run, which RunListFits accepts as width 0.
      if (width_ == 0) emit(0x00);
      for (unsigned x = 0; x < width_;) {
        const bool transparent = transparentAt(x, y);
        unsigned length = 1;
        while (x + length < width_ && transparentAt(x + length, y) == transparent) ++length;
        const uint32_t flag = transparent ? 0x80 : 0x00;
        if (length == width_) {
          emit(flag);  // one run: the whole row
        } else {
          unsigned rest = length;
          // A run of 200 in a wider row becomes 127 and 73. Stopping at 127 rather than below it
          // keeps the remainder between 1 and 127; a remainder of 0 would read as a whole row.
          for (; rest > 127; rest -= 127) emit(flag | 127);
          emit(flag | rest);
        }
        x += length;
      }
      if (pass == 1) {
        // The count leaves out its own two bytes. Each run byte covers at least one pixel, so it
        // never exceeds the width and fits into 16 bits.
        const uint32_t count = at - countAt - 2;
        runList_[countAt] = static_cast<uint8_t>(count);
        runList_[countAt + 1] = static_cast<uint8_t>(count >> 8);
      }
    }
    size = at;
  }
  return size;
}

bool Image::Convert(unsigned depth, const Palette* palette) {
  const unsigned from = depth_;
  // False also means that the image already has this depth, so it is not by itself a sign of an
  // error.
  if (depth == from) return false;
  const bool fromKnown = from == 8 || from == 15 || from == 16 || from == 24 || from == 32;
  const PixelConverter converter = ConverterFor(from, depth);
  if (!fromKnown || (from == 15 && converter == nullptr && depth != 8)) {
    LogToViewer("Fehler: Image.Convert Unsupported Format %lu.", static_cast<unsigned long>(from));
    return false;
  }
  if (converter == nullptr) {
    LogToViewer("Fehler: Image.Convert Baustelle (%d to %d).", static_cast<int>(from), static_cast<int>(depth));
    return false;
  }
  // Filled only for 8-bit sources; the other converters receive the table but do not look at it.
  uint32_t colours[256] = {};
  if (from == 8) {
    if (palette == nullptr) {
      LogToViewer("Fehler: Image.Convert No Palette (%d to %d).", static_cast<int>(from), static_cast<int>(depth));
      return false;
    }
    for (unsigned i = 0; i < 256; ++i)
      colours[i] = static_cast<uint32_t>(palette->Red(i)) << 16 | static_cast<uint32_t>(palette->Green(i)) << 8 |
                   palette->Blue(i);
  }
  const size_t count = static_cast<size_t>(width_) * height_;
  const unsigned toBytes = GetFaktor(depth);
  // A conversion to no more bytes per pixel stays in the image's own buffer.
  const bool inPlace = pixels_ != nullptr && toBytes <= GetFaktor(from);
  uint8_t* converted = inPlace              ? pixels_
                       : pixels_ == nullptr ? AllocatePixels(count * toBytes)
                                            : AllocatePixelsForOverwrite(count * toBytes);
  // Up to here nothing in the image has changed, so every failure leaves it as it was.
  if (converted == nullptr) return false;
  if (pixels_ != nullptr) converter(pixels_, converted, count, colours);
  // The transparent colour goes the same way as the pixels.
  uint8_t key[4] = {}, newKey[4] = {};
  // Using the same converter keeps pixels that matched the transparent colour matching it
  // afterwards: 0xF81F at 16 bits becomes 0xF800F8 at 24, for pixels and key alike. A stretched
  // expansion of the key alone would no longer match.
  Store32(key, from == 8 ? transparentColour_ & 0xFF : transparentColour_);
  converter(key, newKey, 1, colours);
  transparentColour_ = toBytes == 2 ? Load16(newKey) : toBytes == 3 ? Load24(newKey) : Load32(newKey);
  // After an in-place conversion both pointers are the same, and freeing would destroy the result.
  if (converted != pixels_) {
    FreePixels(pixels_);
    pixels_ = converted;
  }
  depth_ = static_cast<uint8_t>(depth);
  if (from == 8) userValue_ = 0;
  return true;
}

}  // namespace Vek::Graphic
