/*
 * Feeds byte buffers to Palette's loaders and reads back what its writer puts out. The native
 * format carries a six-byte header before the colours, while the raw one is nothing but 768 colour
 * bytes. Memory streams stand in for files, opened with 1 to read and 2 to write.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Common/Grafik/Image.h"
#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"

namespace {

// The size field is written as given and not derived from entries, so a test can declare 768 bytes
// and supply fewer. Colour bytes count up, which puts 3 * i, modulo 256, in the red of entry i.
ByteBuffer PaletteFile(uint8_t bits, uint32_t size, unsigned entries) {
  ByteBuffer b;
  b.AppendU8(4);
  b.AppendU8(bits);
  b.AppendU32(size);
  for (unsigned i = 0; i < entries * 3; ++i) b.AppendU8(static_cast<uint8_t>(i));
  return b;
}

TEST(PaletteStream, LoadsTheNativeFormat) {
  const ByteBuffer file = PaletteFile(8, 768, 256);
  MemoryStream stream(file, 1);
  Palette p(4);
  ASSERT_TRUE(p.Load(stream));
  EXPECT_TRUE(stream.IsOpen());  // the stream variant leaves it open
  EXPECT_EQ(p.Entries(), 256);
  EXPECT_EQ(p.Red(1), 3);
  EXPECT_EQ(p.Blue(255), static_cast<uint8_t>(767));

  // A short file leaves the rest black.
  const ByteBuffer shortFile = PaletteFile(8, 768, 2);
  MemoryStream shortStream(shortFile, 1);
  ASSERT_TRUE(p.Load(shortStream));
  EXPECT_EQ(p.Green(1), 4);
  // The previous load left 6 here, so a zero shows that missing entries are blackened, not kept.
  EXPECT_EQ(p.Red(2), 0);
}

TEST(PaletteStream, WrongFormatLeavesThePalette) {
  const ByteBuffer wrong[] = {PaletteFile(16, 768, 256), PaletteFile(8, 767, 256)};
  for (const ByteBuffer& file : wrong) {
    MemoryStream stream(file, 1);
    Palette p(2);
    p.SetColor(1, 9, 9, 9);
    EXPECT_FALSE(p.Load(stream));
    EXPECT_EQ(p.Entries(), 2);
    EXPECT_EQ(p.Red(1), 9);
  }
  ByteBuffer cut;
  cut.AppendU8(4);
  cut.AppendU8(8);
  cut.AppendU16(768);  // two of the four size bytes
  MemoryStream cutStream(cut, 1);
  Palette p(2);
  EXPECT_FALSE(p.Load(cutStream));
  EXPECT_EQ(p.Entries(), 2);
  MemoryStream closed;
  EXPECT_FALSE(p.Load(closed));
  EXPECT_FALSE(p.LoadAt(closed));
  EXPECT_FALSE(p.LoadPALAt(closed));
  EXPECT_FALSE(p.SaveAt(closed));
}

TEST(PaletteStream, RawPALAndSaveAt) {
  std::vector<uint8_t> raw(768);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(255 - i % 256);
  MemoryStream in(raw.data(), 768, 1);
  Palette p(0);
  ASSERT_TRUE(p.LoadPALAt(in));
  EXPECT_EQ(p.Entries(), 256);
  EXPECT_EQ(p.Red(0), 255);

  Palette small(3);
  small.SetColor(2, 7, 8, 9);
  ByteBuffer written;
  MemoryStream out(written, 2);
  ASSERT_TRUE(small.SaveAt(out));
  ASSERT_EQ(written.Size(), 9u);  // only the entries
  EXPECT_EQ(written.ByteAt(8), 9);
}

}  // namespace
