/*
 * Checks images in memory: native and BTN streams, run lists, pixel access, depth conversions,
 * copies, moves and the exchange with ImageData. Input is mostly built byte by byte in a
 * ByteBuffer and read through a MemoryStream, so the expected layout stands in the test itself.
 * Refused stream input is expected to leave an image empty, while a refused conversion leaves it
 * untouched. Some tests make a pixel allocation fail on purpose; an AllocationGuard is declared
 * before the failure is armed. The last test compares wide images with one-pixel images and needs
 * no table of expected colours.
 */
#include "Common/Grafik/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "tests/grafik/PixelAllocationFaults.h"

using Vek::Graphic::AllocationGuard;
using Vek::Graphic::FailPixelAllocationAfter;
using Vek::Graphic::Image;
using Vek::Graphic::ImageData;

namespace {

// The header of a native image file.
ByteBuffer NativeHeader(unsigned type, unsigned depth, unsigned width, unsigned height, uint32_t transparent) {
  // The fields add up to 1 + 1 + 4 + 2 + 2 + 4 = 14 bytes; pixels, and then a list or palette, are
  // appended by the caller.
  ByteBuffer b;
  b.AppendU8(static_cast<uint8_t>(type));
  b.AppendU8(static_cast<uint8_t>(depth));
  b.AppendU32(1);
  b.AppendU16(static_cast<uint16_t>(width));
  b.AppendU16(static_cast<uint16_t>(height));
  b.AppendU32(transparent);
  return b;
}

bool IsEmpty(const Image& image) {
  // User value and transparent colour are left out, so a test that cares about them checks them
  // itself.
  return image.GetDepth() == 0 && image.GetWidth() == 0 && image.GetHeight() == 0 && image.GetData() == nullptr &&
         image.CompressList() == nullptr && image.CompressListSize() == 0;
}

TEST(Image, LoadsTheGlyphImageLayout) {
  ByteBuffer file = NativeHeader(1, 15, 512, 48, 0);
  std::vector<uint8_t> pixels(512 * 48 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  file.AppendData(pixels.data(), static_cast<uint32_t>(pixels.size()));
  // 14 header bytes plus 512 * 48 * 2 = 49152 pixel bytes.
  ASSERT_EQ(file.Size(), 49166u);
  MemoryStream stream(file, 1);
  Image image(stream);
  EXPECT_FALSE(stream.IsOpen());  // closed when done
  EXPECT_EQ(image.GetDepth(), 15u);
  EXPECT_EQ(image.GetWidth(), 512u);
  EXPECT_EQ(image.GetHeight(), 48u);
  EXPECT_EQ(image.GetTransparentColor(), 0u);
  EXPECT_EQ(image.CompressList(), nullptr);
  ASSERT_NE(image.GetData(), nullptr);
  EXPECT_EQ(std::memcmp(image.GetData(), pixels.data(), pixels.size()), 0);
  // Pixels are stored low byte first: bytes 14 and 21 give 0x150E.
  EXPECT_EQ(image.GetPixel(1, 0), static_cast<uint32_t>(pixels[2] | pixels[3] << 8));
}

TEST(Image, NativeReaderRefusesWhatTheFormatDoesNotName) {
  struct Bad {
    const char* what;
    ByteBuffer bytes;
  };
  // The buffer is taken by value, so the same header can be extended for several cases.
  auto withPixels = [](ByteBuffer b, uint32_t count) {
    std::vector<uint8_t> zeros(count);
    b.AppendData(zeros.data(), count);
    return b;
  };
  // The announced size is a separate argument so that it can disagree with the bytes that follow.
  auto withList = [](ByteBuffer b, std::vector<uint8_t> list, uint32_t announced) {
    b.AppendU32(announced);
    b.AppendData(list.data(), static_cast<uint32_t>(list.size()));
    return b;
  };
  const ByteBuffer header2x2 = withPixels(NativeHeader(5, 8, 2, 2, 0), 4);
  // A row of a run list is a 16-bit byte count followed by its runs. The low seven bits give a
  // run's length, the high bit marks it transparent, and length 0 stands for the whole row. In
  // rows of two pixels, 0x01 alone covers too few and 0x01 with 0x82 makes three. The "short
  // pixels" case promises 300 * 300 * 4 = 360000 bytes and has 1000.
  const Bad bad[] = {
      {"type 2", withPixels(NativeHeader(2, 8, 2, 2, 0), 4)},
      {"type 0", withPixels(NativeHeader(0, 8, 2, 2, 0), 4)},
      {"depth 12", withPixels(NativeHeader(1, 12, 2, 2, 0), 12)},
      {"depth 0", withPixels(NativeHeader(1, 0, 2, 2, 0), 4)},
      {"short pixels", withPixels(NativeHeader(1, 32, 300, 300, 0), 1000)},
      {"short header", ByteBuffer(NativeHeader(1, 8, 0, 0, 0).Data(), 12)},
      {"list longer than the stream", withList(header2x2, {1, 0, 0x00, 1, 0, 0x00}, 7)},
      {"runs short of the row", withList(header2x2, {1, 0, 0x01, 1, 0, 0x00}, 6)},
      {"runs past the row", withList(header2x2, {2, 0, 0x01, 0x82, 1, 0, 0x00}, 7)},
      {"one row missing", withList(header2x2, {1, 0, 0x00}, 3)},
      {"bytes after the rows", withList(header2x2, {1, 0, 0x00, 1, 0, 0x80, 9}, 7)},
  };
  for (const Bad& b : bad) {
    MemoryStream stream(b.bytes, 1);
    // Starts with pixels of its own, so the check for emptiness shows that the failed load
    // discarded them.
    Image image(4, 4, 8);
    EXPECT_FALSE(image.Load(stream)) << b.what;
    EXPECT_TRUE(IsEmpty(image)) << b.what;
  }
  MemoryStream closed;
  Image image(1, 1, 8);
  EXPECT_FALSE(image.Load(closed));
}

TEST(Image, NativeReaderTakesRunListsAndSkipsThePalette) {
  ByteBuffer file = NativeHeader(7, 8, 3, 2, 5);
  // With transparent colour 5 the first row is one transparent and two visible pixels, which the
  // list below writes as 0x81, 0x02. The second row is visible throughout: 0x00.
  const uint8_t pixels[6] = {5, 1, 1, 2, 2, 2};
  file.AppendData(pixels, 6);
  const uint8_t list[] = {2, 0, 0x81, 0x02, 1, 0, 0x00};
  file.AppendU32(sizeof list);
  file.AppendData(list, sizeof list);
  // One byte stands between the list and the 768 palette bytes.
  file.AppendU8(0);
  std::vector<uint8_t> palette(768, 0x33);
  file.AppendData(palette.data(), 768);
  MemoryStream stream(file, 1);
  Image image(1, 1, 8);
  ASSERT_TRUE(image.Load(stream));
  EXPECT_EQ(image.GetTransparentColor(), 5u);
  EXPECT_EQ(image.GetUserValue(), 0);
  ASSERT_EQ(image.CompressListSize(), sizeof list);
  EXPECT_EQ(std::memcmp(image.CompressList(), list, sizeof list), 0);
  EXPECT_EQ(image.GetPixel(2, 1), 2u);
  // The size worked out for these pixels agrees with the list from the file: 4 bytes for the first
  // row and 3 for the second.
  EXPECT_EQ(image.Compress(false), sizeof list);

  // A type-5 file whose list size is cut off counts as one without a list.
  ByteBuffer cut = NativeHeader(5, 8, 1, 1, 0);
  // The single pixel, then two of the four bytes that the list size needs.
  cut.AppendU8(9);
  cut.AppendU16(0);
  MemoryStream cutStream(cut, 1);
  ASSERT_TRUE(image.Load(cutStream));
  EXPECT_EQ(image.CompressList(), nullptr);
  EXPECT_EQ(image.GetPixel(0, 0), 9u);
}

TEST(Image, RunLists) {
  Image row(10, 1, 8, 0, 0);
  for (unsigned x = 3; x < 10; ++x) row.PutPixel(x, 0, 5);
  // With false, Compress only answers the size the list would have; nothing is stored until it is
  // called with true.
  EXPECT_EQ(row.Compress(false), 4u);
  EXPECT_EQ(row.CompressList(), nullptr);
  ASSERT_EQ(row.Compress(true), 4u);
  // Two run bytes: three transparent pixels (0x80 + 3), then seven visible ones.
  const uint8_t expected[] = {2, 0, 0x83, 0x07};
  EXPECT_EQ(std::memcmp(row.CompressList(), expected, 4), 0);

  // Row 0 gets the transparent colour 0x1234 while row 1 keeps 0, which is an ordinary colour
  // here. Both are uniform, so each takes the short form of a single run byte.
  Image clear(7, 2, 16, 0, 0x1234);
  for (unsigned x = 0; x < 7; ++x) clear.PutPixel(x, 0, 0x1234);
  ASSERT_EQ(clear.Compress(true), 6u);
  const uint8_t wholeRows[] = {1, 0, 0x80, 1, 0, 0x00};
  EXPECT_EQ(std::memcmp(clear.CompressList(), wholeRows, 6), 0);

  // A run holds at most 127 pixels, so 300 visible ones split into 127 + 127 + 46, followed by one
  // transparent pixel.
  Image wide(301, 1, 32, 0, 0);
  for (unsigned x = 0; x < 300; ++x) wide.PutPixel(x, 0, 0xFFFFFF);
  ASSERT_EQ(wide.Compress(true), 6u);
  const uint8_t longRun[] = {4, 0, 0x7F, 0x7F, 0x2E, 0x81};
  EXPECT_EQ(std::memcmp(wide.CompressList(), longRun, 6), 0);

  AllocationGuard guard;
  FailPixelAllocationAfter(0);
  // The list stored by the call before is gone too: a failed Compress leaves no list, not the old
  // one.
  EXPECT_EQ(wide.Compress(true), 0u);
  EXPECT_EQ(wide.CompressList(), nullptr);
  EXPECT_EQ(wide.CompressListSize(), 0u);
}

TEST(Image, PixelsAndTransparentColours) {
  const unsigned depths[] = {8, 15, 16, 24, 32};
  for (unsigned depth : depths) {
    Image image(3, 2, depth);
    image.PutPixel(2, 1, 0xFFABCDEF);
    // A pixel keeps the low bits that fit its storage: 0xEF at 8 bits, 0xCDEF at 15 and 16. Depth
    // 15 keeps its top bit as well.
    const uint32_t mask = depth == 8 ? 0xFF : depth < 24 ? 0xFFFF : depth == 24 ? 0xFFFFFF : 0xFFFFFFFF;
    EXPECT_EQ(image.GetPixel(2, 1), 0xFFABCDEF & mask) << depth;
    // One past the right edge and one past the bottom: reading outside answers 0.
    EXPECT_EQ(image.GetPixel(3, 0), 0u);
    EXPECT_EQ(image.GetPixel(0, 2), 0u);
    image.PutPixel(3, 1, 1);  // outside: nothing
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
  }
  Image packed(9, 1, 4);
  // Rows are rounded up to whole bytes: 9 * 4 = 36 bits need 5.
  EXPECT_EQ(packed.LineSize(), 5u);
  EXPECT_EQ(packed.GetPixel(0, 0), 0u);
  EXPECT_EQ(Image(10, 3, 15).DataSize(), 60u);
  EXPECT_EQ(Image(10, 3, 1).LineSize(), 2u);
  EXPECT_EQ(Image::GetFaktor(24), 3u);
  // Depths below 8 have no whole number of bytes per pixel, which is answered with 0.
  EXPECT_EQ(Image::GetFaktor(4), 0u);

  // The colour is given as RGB, stored in the image's own format and read back as RGB. At 16 bits
  // 0xFF00FF is stored as 0xF81F, and reading it gives full 0xFF channels again, not 0xF8.
  struct Row {
    unsigned depth, stored, rgb;
  };
  const Row rows[] = {{16, 0xF81F, 0xFF00FF},
                      {24, 0xFF00FF, 0xFF00FF},
                      {15, 0x7C1F, 0xFF00FF},
                      {32, 0xFF00FF, 0xFF00FF}};
  for (const Row& r : rows) {
    Image image(1, 1, r.depth);
    image.SetTransparentColor(0xFF00FF);
    EXPECT_EQ(image.GetTransparentColor(), r.stored) << r.depth;
    EXPECT_EQ(image.TransparentColorRGB(nullptr), r.rgb) << r.depth;
  }
  Image indexed(1, 1, 8);
  // At 8 bits the value is a palette index, not a colour. With a palette it can be looked up;
  // without one the index itself is returned.
  indexed.SetTransparentColor(7);
  Palette palette(16);
  palette.SetColor(7, 0x12, 0x34, 0x56);
  EXPECT_EQ(indexed.TransparentColorRGB(&palette), 0x123456u);
  EXPECT_EQ(indexed.TransparentColorRGB(nullptr), 7u);
  Image odd(1, 1, 12, 0, 3);
  // No rule exists for depth 12, so the call changes nothing and the constructor's 3 remains.
  odd.SetTransparentColor(9);
  EXPECT_EQ(odd.GetTransparentColor(), 3u);
}

TEST(Image, DepthConversions) {
  Image a(2, 1, 15, 4, 0x7FFF);
  a.PutPixel(0, 0, 0x7FFF);
  a.PutPixel(1, 0, 0x0421);
  ASSERT_TRUE(a.Convert(16, nullptr));
  EXPECT_EQ(a.GetDepth(), 16u);
  EXPECT_EQ(a.GetPixel(0, 0), 0xFFFFu);
  // Green grows from five bits to six: 0x0421 has 1 in each channel, and green becomes 2, giving
  // 0x0841. White stays white, as the line before shows.
  EXPECT_EQ(a.GetPixel(1, 0), 0x0841u);
  EXPECT_EQ(a.GetTransparentColor(), 0xFFFFu);
  EXPECT_EQ(a.GetUserValue(), 4);
  ASSERT_TRUE(a.Convert(24, nullptr));
  // From 16 bits the channels are only shifted up, 31 to 0xF8 and 63 to 0xFC. The transparent
  // colour must take the same path, or it would no longer match its pixels.
  EXPECT_EQ(a.GetPixel(0, 0), 0xF8FCF8u);
  EXPECT_EQ(a.GetTransparentColor(), 0xF8FCF8u);

  Image b(1, 1, 15);
  b.PutPixel(0, 0, 0x7FFF);
  ASSERT_TRUE(b.Convert(24, nullptr));
  // From 15 bits the same white becomes full 0xFF in each channel, so going through 16 bits first
  // gives a different result.
  EXPECT_EQ(b.GetPixel(0, 0), 0xFFFFFFu);
  ASSERT_TRUE(b.Convert(32, nullptr));
  EXPECT_EQ(b.GetPixel(0, 0), 0x00FFFFFFu);
  ASSERT_TRUE(b.Convert(16, nullptr));
  EXPECT_EQ(b.GetPixel(0, 0), 0xFFFFu);

  // 16 to 32 has no rule; the image stays as it was.
  Image c(1, 1, 16, 0, 0x1234);
  c.PutPixel(0, 0, 0xF800);
  EXPECT_FALSE(c.Convert(32, nullptr));
  // Converting to the depth the image already has is refused as well, so false does not always
  // mean an unknown depth.
  EXPECT_FALSE(c.Convert(16, nullptr));
  EXPECT_FALSE(c.Convert(8, nullptr));
  EXPECT_EQ(c.GetDepth(), 16u);
  EXPECT_EQ(c.GetPixel(0, 0), 0xF800u);
  EXPECT_EQ(c.GetTransparentColor(), 0x1234u);
  Image d(1, 1, 15);
  EXPECT_FALSE(d.Convert(8, nullptr));
  EXPECT_FALSE(d.Convert(12, nullptr));
  Image e(1, 1, 4);
  EXPECT_FALSE(e.Convert(8, nullptr));

  // From 8 bits through a palette; the user value is cleared.
  Image indexed(2, 1, 8, 9, 1);
  indexed.PutPixel(1, 0, 1);
  ASSERT_TRUE(indexed.Compress(true) > 0);
  // Indices mean nothing without a palette, so this is refused and the image is still intact for
  // the next call.
  EXPECT_FALSE(indexed.Convert(32, nullptr));
  Palette palette(2);
  palette.SetColor(1, 0x10, 0x20, 0x30);
  ASSERT_TRUE(indexed.Convert(32, &palette));
  EXPECT_EQ(indexed.GetPixel(1, 0), 0x00102030u);
  EXPECT_EQ(indexed.GetTransparentColor(), 0x00102030u);
  EXPECT_EQ(indexed.GetUserValue(), 0);
  // The list counts pixels, not bytes, so it still fits after the depth has changed.
  EXPECT_EQ(indexed.CompressListSize(), 4u);  // the run list stays

  // A conversion to more bytes per pixel needs a new buffer; without one
  // the image stays as it was. One to fewer bytes stays in its own buffer.
  AllocationGuard guard;
  // From 2 to 3 bytes per pixel, so this conversion cannot do without the allocation that fails.
  Image f(4, 4, 16);
  f.PutPixel(0, 0, 0xFFFF);
  FailPixelAllocationAfter(0);
  EXPECT_FALSE(f.Convert(24, nullptr));
  EXPECT_EQ(f.GetDepth(), 16u);
  EXPECT_EQ(f.GetPixel(0, 0), 0xFFFFu);
  Image g(4, 4, 32);
  g.PutPixel(0, 0, 0xFFFFFF);
  FailPixelAllocationAfter(0);
  // From 4 bytes down to 2: it succeeds although the next allocation is set to fail, so it made
  // none.
  EXPECT_TRUE(g.Convert(16, nullptr));
  EXPECT_EQ(g.GetPixel(0, 0), 0xFFFFu);
}

TEST(Image, ToAndFromImageData) {
  ImageData data;
  ASSERT_TRUE(data.CreateData(3, 2, ImageData::A1R5G5B5, 10));
  // The top bit is set on purpose: depth 15 has to carry all 16 stored bits over.
  Vek::Graphic::Store16(data.PixelAddress(2, 1), 0xFC00);
  Image fromArgb(data);
  EXPECT_EQ(fromArgb.GetDepth(), 15u);
  EXPECT_EQ(fromArgb.GetPixel(2, 1), 0xFC00u);
  // The image's rows are packed to 3 * 2 = 6 bytes, whatever row size the source was created with.
  EXPECT_EQ(fromArgb.LineSize(), 6u);

  struct Row {
    int format;
    unsigned depth;
  };
  // Formats 9 and 14 have no matching depth and give an empty image, which is why the width is
  // expected to be 0 for them.
  const Row rows[] = {{1, 8}, {3, 15}, {4, 16}, {5, 24}, {6, 32}, {7, 32},
                      {8, 8}, {11, 4}, {12, 1}, {13, 2}, {9, 0},  {14, 0}};
  for (const Row& r : rows) {
    ImageData d;
    ASSERT_TRUE(d.CreateData(5, 2, r.format));
    Image image(d);
    EXPECT_EQ(image.GetDepth(), r.depth) << r.format;
    EXPECT_EQ(image.GetWidth(), r.depth ? 5u : 0u) << r.format;
  }

  Image image(3, 2, 24, 5, 7);
  image.PutPixel(1, 1, 0x123456);
  // The caller owns the returned object, hence the unique_ptr.
  std::unique_ptr<ImageData> out(image.ToImageData());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->ImageFormat(), ImageData::R8G8B8);
  EXPECT_EQ(out->GetPixel(1, 1), 0x123456u);
  std::unique_ptr<ImageData> p8(Image(2, 2, 8).ToImageData());
  ASSERT_NE(p8, nullptr);
  EXPECT_EQ(p8->Palette().Entries(), 256);
  // A depth without a matching format is answered with null, so callers must check the result.
  EXPECT_EQ(Image(2, 2, 12).ToImageData(), nullptr);
}

TEST(Image, CopiesAreDeep) {
  Image source(4, 2, 8, 3, 0);
  source.PutPixel(3, 1, 6);
  // Gives the source a run list, so that the copy has a second buffer to duplicate.
  ASSERT_GT(source.Compress(true), 0u);
  Image copy(source);
  EXPECT_NE(copy.GetData(), source.GetData());
  EXPECT_NE(copy.CompressList(), source.CompressList());
  EXPECT_EQ(copy.GetPixel(3, 1), 6u);
  EXPECT_EQ(copy.GetUserValue(), 3);
  EXPECT_EQ(copy.CompressListSize(), source.CompressListSize());
  EXPECT_EQ(std::memcmp(copy.CompressList(), source.CompressList(), copy.CompressListSize()), 0);
  Image assigned(1, 1, 32);
  assigned = source;
  EXPECT_EQ(assigned.GetDepth(), 8u);
  EXPECT_EQ(assigned.GetPixel(3, 1), 6u);
  Image pointer(&source);
  EXPECT_EQ(pointer.GetPixel(3, 1), 6u);
  Image& same = assigned;
  // Assigning an image to itself must not release the pixels before they are copied.
  assigned = same;
  EXPECT_EQ(assigned.GetPixel(3, 1), 6u);

  AllocationGuard guard;
  FailPixelAllocationAfter(0);
  Image broken(4, 4, 8);
  // The size is kept although the buffer is missing, so a width above 0 does not prove that there
  // are pixels.
  ASSERT_EQ(broken.GetData(), nullptr);
  Image copyOfBroken(broken);
  EXPECT_EQ(copyOfBroken.GetWidth(), 4u);
  // The armed failure was used up by the image before, so this allocation succeeds. With no pixels
  // to copy, the new buffer reads as zero.
  ASSERT_NE(copyOfBroken.GetData(), nullptr);
  EXPECT_EQ(copyOfBroken.GetPixel(3, 3), 0u);

  source.Release();
  EXPECT_TRUE(IsEmpty(source));
  EXPECT_EQ(source.GetUserValue(), 0);
}

TEST(Image, AMoveTakesTheBuffersAndLeavesTheSourceEmpty) {
  Image source(4, 2, 8, 3, 5);
  source.PutPixel(3, 1, 6);
  ASSERT_GT(source.Compress(true), 0u);
  // The addresses are noted before the move; finding them again in the target shows that the
  // buffers were handed over, not copied.
  const uint8_t* pixels = source.GetData();
  const uint8_t* runList = source.CompressList();
  Image moved(std::move(source));
  EXPECT_EQ(moved.GetData(), pixels);
  EXPECT_EQ(moved.CompressList(), runList);
  EXPECT_EQ(moved.GetPixel(3, 1), 6u);
  EXPECT_EQ(moved.GetUserValue(), 3);
  EXPECT_EQ(moved.GetTransparentColor(), 5u);
  // Reading a moved-from image is intended here: it must be empty, so that two images never hold
  // the same buffer.
  EXPECT_TRUE(IsEmpty(source));
  EXPECT_EQ(source.CompressList(), nullptr);

  Image assigned(3, 3, 32);
  // The target already has pixels and another depth, and both must give way to what is moved in.
  assigned = std::move(moved);
  EXPECT_EQ(assigned.GetData(), pixels);
  EXPECT_EQ(assigned.GetDepth(), 8u);
  EXPECT_TRUE(IsEmpty(moved));
  Image& same = assigned;
  // Moving an image onto itself must not empty it as an ordinary source would be.
  assigned = std::move(same);
  EXPECT_EQ(assigned.GetPixel(3, 1), 6u);
}

TEST(Image, SaveAtAndLoadAtRoundTrip) {
  Image image(3, 2, 16, 0, 0xF81F);
  image.PutPixel(2, 1, 0xBEEF);
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  ASSERT_TRUE(image.SaveAt(out));
  // 8 bytes come ahead of the 3 * 2 * 2 = 12 pixel bytes. The depth is not recovered from them;
  // the caller of LoadAt has to supply it.
  EXPECT_EQ(bytes.Size(), 8u + 12u);
  MemoryStream in(bytes, 1);
  Image loaded(1, 1, 8);
  ASSERT_TRUE(loaded.LoadAt(in, 16));
  // Unlike the native reader, LoadAt leaves the stream open, so a caller can read on after the
  // image.
  EXPECT_TRUE(in.IsOpen());
  EXPECT_EQ(loaded.GetWidth(), 3u);
  EXPECT_EQ(loaded.GetTransparentColor(), 0xF81Fu);
  EXPECT_EQ(loaded.GetPixel(2, 1), 0xBEEFu);

  MemoryStream closed;
  EXPECT_FALSE(image.SaveAt(closed));
  EXPECT_FALSE(loaded.LoadAt(closed, 16));
  MemoryStream again(bytes, 1);
  // At 32 bits the same size would need 24 pixel bytes, and 12 are there. A fresh stream is used
  // because the first one has been read to its end.
  EXPECT_FALSE(loaded.LoadAt(again, 32));  // more pixels than the stream holds
  EXPECT_TRUE(IsEmpty(loaded));
}

TEST(Image, BTNBlocks) {
  ByteBuffer bytes;
  // Width and height as 16-bit values, then the pixels; a BTN block has no depth or transparent
  // colour of its own.
  bytes.AppendU16(2);
  bytes.AppendU16(1);
  bytes.AppendU16(0x7C00);
  bytes.AppendU16(0x001F);
  MemoryStream stream(bytes, 1);
  // Starts with 7 for both the user value and the transparent colour, so the zeros below must come
  // from the load.
  Image image(1, 1, 8, 7, 7);
  ASSERT_TRUE(image.LoadBTNAt(stream, 16));
  EXPECT_EQ(image.GetDepth(), 15u);  // 16 is taken as 15
  EXPECT_EQ(image.GetPixel(0, 0), 0x7C00u);
  EXPECT_EQ(image.GetPixel(1, 0), 0x001Fu);
  EXPECT_EQ(image.GetTransparentColor(), 0u);
  EXPECT_EQ(image.GetUserValue(), 0);

  MemoryStream closed;
  EXPECT_FALSE(image.LoadBTNAt(closed, 16));
  MemoryStream tooShort(bytes, 1);
  // 32 bits would need 2 * 4 = 8 pixel bytes where the block has 4.
  EXPECT_FALSE(image.LoadBTNAt(tooShort, 32));
  EXPECT_TRUE(IsEmpty(image));
  MemoryStream badDepth(bytes, 1);
  EXPECT_FALSE(image.LoadBTNAt(badDepth, 7));
}

}  // namespace

// A wide image converts pixel for pixel as images of one pixel do: the
// conversions that take several pixels at a time (and those that go through
// a stage in the image's own buffer) agree with the one-pixel rule.
TEST(Image, WideImagesConvertAsTheirPixelsOneByOne) {
  // The pairs for which Convert has a rule. 16 to 32 is missing because that conversion is
  // refused.
  const unsigned pairs[][2] = {{8, 15},  {8, 16},  {8, 24},  {8, 32},  {15, 16}, {15, 24}, {15, 32}, {16, 15},
                               {16, 24}, {24, 15}, {24, 16}, {24, 32}, {32, 15}, {32, 16}, {32, 24}};
  Palette palette(256);
  // A fixed start value and unsigned arithmetic that wraps at 32 bits give the same colours on
  // each run, so a failure can be repeated.
  uint32_t v = 12345;
  auto next = [&v] { return v = v * 1664525u + 1013904223u; };
  for (unsigned i = 0; i < 256; ++i) {
    const uint32_t c = next();
    palette.SetColor(i, static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8));
  }
  // 1027 is 1024 + 3, so groups of 4, 8 or 16 pixels leave three over in each row.
  constexpr unsigned kWidth = 1027, kHeight = 3;  // rows of whole groups and a rest; more than one stage
  for (const auto& pair : pairs) {
    const unsigned from = pair[0], to = pair[1];
    SCOPED_TRACE(testing::Message() << from << " to " << to);
    Image wide(kWidth, kHeight, from);
    // Random values are cut to what the source depth stores.
    const uint32_t mask = from == 8 ? 0xFF : from <= 16 ? 0xFFFF : from == 24 ? 0xFFFFFF : 0xFFFFFFFF;
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) wide.PutPixel(x, y, next() & mask);
    // Convert overwrites the image, so the source pixels are kept in a copy.
    Image original(wide);
    ASSERT_TRUE(wide.Convert(to, &palette));
    unsigned wrong = 0;
    for (unsigned y = 0; y < kHeight; ++y) {
      for (unsigned x = 0; x < kWidth; ++x) {
        // A one-pixel image is too small for a group, so its conversion serves as the reference
        // for this pixel.
        Image one(1, 1, from);
        one.PutPixel(0, 0, original.GetPixel(x, y));
        ASSERT_TRUE(one.Convert(to, &palette));
        // The count goes up for each differing pixel, but just the first three are described, so a
        // broken conversion does not flood the log with 3081 messages.
        if (wide.GetPixel(x, y) != one.GetPixel(0, 0) && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " of " << std::hex << original.GetPixel(x, y) << ": "
                        << wide.GetPixel(x, y) << " instead of " << one.GetPixel(0, 0);
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}
