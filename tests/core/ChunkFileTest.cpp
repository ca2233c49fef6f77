#include "core/ChunkFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/FileStream.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/BufferBytes.h"
#include "tests/support/RefusingStreams.h"

using Vek::IO::FileChunk;

using BufferTest::Bytes;

TEST(ChunkFile, WritesIdLengthAndData) {
  FileChunk chunk(0xF100);
  EXPECT_EQ(chunk.Id(), 0xF100);
  chunk.WriteU32(0x04030201);
  ByteBuffer out;
  MemoryStream target(out, 2);
  EXPECT_TRUE(chunk.Write(target));
  EXPECT_EQ(Bytes(out), (std::vector<std::uint8_t>{0x00, 0xF1, 0x04, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(Bytes(chunk.ToBuffer()), Bytes(out));

  FileChunk empty(7);
  ByteBuffer six;
  MemoryStream small(six, 2);
  empty.Write(small);
  EXPECT_EQ(Bytes(six), (std::vector<std::uint8_t>{7, 0, 0, 0, 0, 0}));
  ByteBuffer buffer(3);
  EXPECT_TRUE(empty.ToBuffer(buffer));
  EXPECT_EQ(Bytes(buffer), Bytes(six));
}

// A chunk written to a stream that takes only part of it, or nothing, says
// so: the header and the data each count.
TEST(ChunkFile, WriteAnswersFalseWhenTheTargetRefusesAByte) {
  FileChunk chunk(0xF100);
  for (std::uint32_t i = 0; i < 64; ++i) chunk.WriteU32(i);
  TestStreams::ExpectRefusedEverywhere([&](IIOStream& out) { return chunk.Write(out); });
  FileChunk empty(7);
  TestStreams::ExpectRefusedEverywhere([&](IIOStream& out) { return empty.Write(out); });
}

TEST(ChunkFile, NestedChunksAndReadingBack) {
  FileChunk child(2);
  child.WriteU8(0xAA);
  FileChunk parent(1);
  parent.AppendChunk(child);
  EXPECT_EQ(Bytes(parent), (std::vector<std::uint8_t>{2, 0, 1, 0, 0, 0, 0xAA}));
  parent.AppendChunk(parent);  // a chunk may hold a copy of itself
  EXPECT_EQ(parent.Size(), 7u + 6u + 7u);

  ByteBuffer file;
  MemoryStream out(file, 2);
  parent.Write(out);
  MemoryStream in(static_cast<const ByteBuffer&>(file), 1);
  FileChunk read;
  ASSERT_TRUE(read.Read(in));
  EXPECT_EQ(read.Id(), 1);
  MemoryStream inner = read.ToMemoryStream();
  FileChunk first;
  ASSERT_TRUE(first.Read(inner));
  EXPECT_EQ(first.Id(), 2);
  EXPECT_EQ(first.ReadU8(), 0xAA);
  EXPECT_FALSE(read.Read(in));  // nothing follows
}

TEST(ChunkFile, ReadingOwnDataAsAStream) {
  FileChunk chunk(3);
  chunk.WriteU16(0x0201);
  EXPECT_EQ(chunk.ReadU32(), 0u);  // two bytes were left: 0, no end yet
  EXPECT_FALSE(chunk.IsEOF());
  EXPECT_EQ(chunk.ReadU8(), 0u);
  EXPECT_TRUE(chunk.IsEOF());
  EXPECT_FALSE(chunk.IsOpen());
  EXPECT_EQ(chunk.GetSize(), 0u);
}

TEST(ChunkFile, ShortSources) {
  const std::uint8_t four[] = {1, 0, 10, 0};
  MemoryStream header(four, sizeof four, 1);
  FileChunk chunk;
  EXPECT_FALSE(chunk.Read(header));

  // A small shortfall reads as zeros.
  const std::uint8_t three[] = {5, 0, 10, 0, 0, 0, 7, 8, 9};
  MemoryStream some(three, sizeof three, 1);
  ASSERT_TRUE(chunk.Read(some));
  EXPECT_TRUE(some.IsEOF());
  EXPECT_EQ(Bytes(chunk), (std::vector<std::uint8_t>{7, 8, 9, 0, 0, 0, 0, 0, 0, 0}));

  // A claim far beyond what the stream holds is refused without taking the memory.
  const std::uint8_t huge[] = {5, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  MemoryStream lie(huge, sizeof huge, 1);
  EXPECT_FALSE(chunk.Read(lie));
  EXPECT_EQ(chunk.Size(), 0u);
  EXPECT_LT(chunk.Capacity(), 1u << 21);

  std::vector<std::uint8_t> justOver(6 + 100, 0);
  justOver[0] = 9;
  const std::uint32_t claimed = 100 + FileChunk::MaxShortfall + 1;
  std::memcpy(&justOver[2], &claimed, 4);
  MemoryStream over(justOver.data(), static_cast<std::uint32_t>(justOver.size()), 1);
  EXPECT_FALSE(chunk.Read(over));
}

// A chunk at the start of a file past 4 GiB (sparse here): the reader knows
// how much the file still holds and asks for the whole data at once, instead
// of creeping through it block by block as it would for a file it took to be
// 100 bytes long.
TEST(ChunkFile, ReadsFromAFilePastFourGigabytes) {
  Platform::Test::TempFolder folder;
  constexpr std::uint32_t kData = 1u << 20;
  std::string header("\x21\x00", 2);
  for (int i = 0; i < 4; ++i) header += static_cast<char>((kData >> (8 * i)) & 0xFF);
  ASSERT_TRUE(folder.WriteSparseFile("big.bin", (1ull << 32) + 100, {{0, header + "data"}}));
  Vek::IO::FileStream file(folder.Windows("big.bin").c_str(), 1);
  ASSERT_TRUE(file.IsOpen());
  Platform::Test::FileReadRecorder reads;
  FileChunk chunk;
  ASSERT_TRUE(chunk.Read(file));
  EXPECT_EQ(chunk.Id(), 0x21);
  ASSERT_EQ(chunk.Size(), kData);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.Data()), 4), "data");
  EXPECT_FALSE(file.IsEOF());
  EXPECT_LE(reads.Reads().size(), 3u);
}
