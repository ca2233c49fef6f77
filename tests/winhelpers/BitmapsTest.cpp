/*
 * Checks the conversion between ImageData and device independent bitmaps held in global memory
 * blocks. The tests go both ways: CreateHDIBFromImage is examined byte by byte and its block is
 * given back to HDIBToImage, while blocks built by hand with Header() and Block() cover layouts
 * the first function does not produce here. Pattern() and SameRows() supply and compare the
 * pixels. Blocks are locked just while their bytes are read, and each test frees the ones it gets.
 */
#include "winhelpers/Bitmaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Memory.h"

namespace {

using Vek::Graphic::ImageData;
namespace H = Win::Helpers;

// An image of a format with a pattern in every byte of its rows.
ImageData Pattern(int format, int width, int height) {
  // Each row starts 31 higher than the one before and each byte adds 7, wrapping at 256, so
  // swapped rows or shifted bytes show up. Bytes between LineSize() and Pitch() are not filled.
  ImageData image;
  EXPECT_TRUE(image.CreateData(width, height, format));
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < image.LineSize(); ++i)
      image.Data()[y * image.Pitch() + i] = static_cast<std::uint8_t>(y * 31 + i * 7 + 1);
  if (image.BitsPerPixel() <= 8) {
    // One entry for each value a pixel can take, for example 16 at four bits. Red rises while
    // green falls and blue stays 7, so mixed up channels are noticed.
    image.Palette().Resize(1u << image.BitsPerPixel());
    for (int i = 0; i < image.Palette().Entries(); ++i)
      image.Palette().SetColor(static_cast<unsigned>(i), static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(255 - i), 7);
  }
  return image;
}

// Steps through each image by its own pitch and compares LineSize() bytes, so padding at the end
// of rows does not count. The palettes are left to the caller.
bool SameRows(const ImageData& a, const ImageData& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.LineSize() != b.LineSize()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Data() + y * a.Pitch(), b.Data() + y * b.Pitch(), static_cast<size_t>(a.LineSize())) != 0)
      return false;
  return true;
}

// A block of the given bytes.
HGLOBAL Block(const std::vector<BYTE>& bytes) {
  // A moveable block is a handle and not an address, so it must be locked to be written. The
  // caller owns the block and frees it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// A negative height means rows stored top down. With used at 0 the colour table has its full size
// for the depth.
std::vector<BYTE> Header(LONG width, LONG height, WORD bits, DWORD compression, DWORD used = 0) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  h.biClrUsed = used;
  std::vector<BYTE> out(40);
  std::memcpy(out.data(), &h, 40);
  return out;
}

TEST(DIBs, PaletteSizes) {
  // Table entries take four bytes: 2, 16 and 256 colours make 8, 64 and 1024 bytes. A used count
  // of 16 cuts the 8-bit table to 64, and depths above 8 have no table.
  const struct {
    WORD bits;
    DWORD used;
    int size;
  } cases[] = {{1, 0, 8}, {4, 0, 64}, {8, 0, 1024}, {8, 16, 64}, {24, 0, 0}, {16, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(H::DIBPaletteSize(Header(1, 1, c.bits, 0, c.used).data()), c.size) << c.bits;
  // The older 12-byte header keeps its bit count at offset 10, and its colours take three bytes
  // each: 256 * 3 is 768 and 16 * 3 is 48.
  BYTE core[12] = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 8, 0};
  EXPECT_EQ(H::DIBPaletteSize(core), 768);
  core[10] = 4;
  EXPECT_EQ(H::DIBPaletteSize(core), 48);
}

TEST(DIBs, TwentyFourBitsBottomUp) {
  const ImageData image = Pattern(ImageData::R8G8B8, 3, 2);
  HGLOBAL block = H::CreateHDIBFromImage(image);
  ASSERT_NE(block, nullptr);
  // Three pixels take 9 bytes, and rows are padded to a multiple of four, so each of the two takes
  // 12.
  EXPECT_EQ(GlobalSize(block), 40u + 2 * 12);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  BITMAPINFOHEADER h;
  std::memcpy(&h, bytes, 40);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biSizeImage, 24u);
  EXPECT_EQ(std::memcmp(bytes + 40, image.Data() + image.Pitch(), 9), 0);  // the image's second row first
  EXPECT_EQ(std::memcmp(bytes + 52, image.Data(), 9), 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(DIBs, RoundTripsAtEveryDepth) {
  for (int format :
       {ImageData::P1, ImageData::P4, ImageData::P8, ImageData::X1R5G5B5, ImageData::R8G8B8, ImageData::X8R8G8B8}) {
    // A width of 13 leaves row padding at every depth but 32 bits: 39 bytes grow to 40 at 24 bits,
    // and 2 to 4 at one bit.
    const ImageData image = Pattern(format, 13, 5);
    HGLOBAL block = H::CreateHDIBFromImage(image);
    ASSERT_NE(block, nullptr) << format;
    const ImageData back = H::HDIBToImage(block);
    EXPECT_EQ(back.ImageFormat(), format);
    EXPECT_TRUE(SameRows(image, back)) << format;
    if (image.BitsPerPixel() <= 8) {
      EXPECT_EQ(back.Palette().Entries(), image.Palette().Entries());
      // Bitmap colour tables store blue first, so three different values prove that the order is
      // turned round both ways.
      EXPECT_EQ(back.Palette().Red(1), 1);
      EXPECT_EQ(back.Palette().Green(1), 254);
      EXPECT_EQ(back.Palette().Blue(1), 7);
    }
    GlobalFree(block);
  }
}

TEST(DIBs, FifteenAndSixteenBits) {
  HGLOBAL fifteen = H::CreateHDIBFromImage(Pattern(ImageData::X1R5G5B5, 2, 1));
  ASSERT_NE(fifteen, nullptr);
  BITMAPINFOHEADER h;
  std::memcpy(&h, GlobalLock(fifteen), 40);
  EXPECT_EQ(h.biBitCount, 16);
  // Uncompressed 16-bit pixels mean 5-5-5 by definition, so this format needs no masks.
  EXPECT_EQ(h.biCompression, BI_RGB);
  GlobalUnlock(fifteen);
  GlobalFree(fifteen);

  // 5-6-5 pixels carry their masks, and come back as 5-5-5.
  ImageData image;
  ASSERT_TRUE(image.CreateData(2, 1, ImageData::R5G6B5));
  // The first pixel is full white. The second has red 16, green 1 and blue 1, with green counted
  // in six bits.
  const std::uint16_t pixels[2] = {0xF800 | 0x07E0 | 0x001F, 0x8000 | 0x0020 | 0x0001};
  std::memcpy(image.Data(), pixels, 4);
  HGLOBAL block = H::CreateHDIBFromImage(image);
  ASSERT_NE(block, nullptr);
  // Header, three masks of four bytes, and one row of two 16-bit pixels.
  EXPECT_EQ(GlobalSize(block), 40u + 12 + 4);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  std::memcpy(&h, bytes, 40);
  EXPECT_EQ(h.biCompression, 3u);
  std::uint32_t masks[3];
  std::memcpy(masks, bytes + 40, 12);
  EXPECT_EQ(masks[0], 0xF800u);
  EXPECT_EQ(masks[1], 0x07E0u);
  EXPECT_EQ(masks[2], 0x001Fu);
  GlobalUnlock(block);
  const ImageData back = H::HDIBToImage(block);
  ASSERT_EQ(back.ImageFormat(), ImageData::X1R5G5B5);
  std::uint16_t converted[2];
  std::memcpy(converted, back.Data(), 4);
  EXPECT_EQ(converted[0], 0x7FFF);
  // Red 16 moves from bit 11 to bit 10, giving 0x4000. Green 1 of 63 halves to 0, and blue stays
  // 1.
  EXPECT_EQ(converted[1], 0x4000 | 0x0000 | 0x0001);  // the lowest green bit is gone
  GlobalFree(block);
}

// 4-4-4-4 pixels carry their masks too, and come back as they went.
TEST(DIBs, FourBitChannelsComeBackUnchanged) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(3, 1, ImageData::A4R4G4B4));
  // The alpha nibbles are 15, 1 and 0. The three masks name no alpha, yet it must survive the
  // round trip.
  const std::uint16_t pixels[3] = {0xFF80, 0x1234, 0x0F0F};
  std::memcpy(image.Data(), pixels, 6);
  HGLOBAL block = H::CreateHDIBFromImage(image);
  ASSERT_NE(block, nullptr);
  std::uint32_t masks[3];
  std::memcpy(masks, static_cast<const BYTE*>(GlobalLock(block)) + 40, 12);
  GlobalUnlock(block);
  EXPECT_EQ(masks[0], 0x0F00u);
  EXPECT_EQ(masks[1], 0x00F0u);
  EXPECT_EQ(masks[2], 0x000Fu);
  const ImageData back = H::HDIBToImage(block);
  ASSERT_EQ(back.ImageFormat(), ImageData::A4R4G4B4);
  ASSERT_EQ(back.Width(), 3);
  std::uint16_t read[3];
  std::memcpy(read, back.Data(), 6);
  EXPECT_EQ(std::vector<std::uint16_t>(read, read + 3), std::vector<std::uint16_t>(pixels, pixels + 3));
  GlobalFree(block);
}

TEST(DIBs, TwoBitImagesAreRefused) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(4, 4, ImageData::P2));
  // The refusal is a null handle, so there is nothing to free.
  EXPECT_EQ(H::CreateHDIBFromImage(image), nullptr);
}

TEST(DIBs, TopDownRowsKeepTheirOrder) {
  // Height -2 marks top-down rows, and the last argument declares a table of two colours. The
  // entries below are in blue, green, red order.
  std::vector<BYTE> bytes = Header(2, -2, 8, 0, 2);
  const BYTE table[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
  bytes.insert(bytes.end(), table, table + 8);
  // Two 8-bit pixels are padded to four bytes a row. If the rows were flipped, the first byte of
  // the image would be 0 and not 1.
  const BYTE rows[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  bytes.insert(bytes.end(), rows, rows + 8);
  HGLOBAL block = Block(bytes);
  const ImageData image = H::HDIBToImage(block);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Data()[0], 1);
  EXPECT_EQ(image.Data()[image.Pitch() + 1], 1);
  EXPECT_EQ(image.Palette().Red(0), 255);
  EXPECT_EQ(image.Palette().Blue(1), 255);
  GlobalFree(block);
}

TEST(DIBs, BlocksThatDoNotHoldWhatTheySayAreRefused) {
  // 4 * 4 pixels of four bytes need 64 bytes after the header. This block is accepted at the end,
  // so the damaged copies are refused for their damage.
  std::vector<BYTE> good = Header(4, 4, 32, 0);
  good.resize(40 + 64);
  std::vector<std::vector<BYTE>> bad;
  bad.push_back(std::vector<BYTE>(good.begin(), good.end() - 1));     // one byte short
  bad.push_back(std::vector<BYTE>(good.begin(), good.begin() + 39));  // no whole header
  auto shortHeader = good;
  shortHeader[0] = 12;
  bad.push_back(shortHeader);
  auto rle = good;
  // Byte 16 is the lowest byte of biCompression.
  rle[16] = 1;  // run-length compressed
  bad.push_back(rle);
  // 0x4000 colours would need 65536 bytes of table, far more than the 16 that follow the header.
  auto hugeTable = Header(4, 4, 8, 0, 0x4000);
  hugeTable.resize(40 + 16);
  bad.push_back(hugeTable);
  auto twoBits = Header(4, 4, 2, 0);
  // 200 bytes are more than such an image needs, so the depth is the reason for the refusal and
  // not the size.
  twoBits.resize(200);
  bad.push_back(twoBits);
  auto masksMissing = Header(1, 1, 16, 3);
  // The four bytes after the header would hold the single padded row, but the three masks alone
  // need 12.
  masksMissing.resize(44);
  bad.push_back(masksMissing);
  for (size_t i = 0; i < bad.size(); ++i) {
    HGLOBAL block = Block(bad[i]);
    EXPECT_EQ(H::HDIBToImage(block).Width(), 0) << i;
    GlobalFree(block);
  }
  HGLOBAL block = Block(good);
  EXPECT_EQ(H::HDIBToImage(block).Width(), 4);
  GlobalFree(block);
  EXPECT_EQ(H::HDIBToImage(nullptr).Width(), 0);
}

}  // namespace
