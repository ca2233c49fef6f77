/*
 * Checks a byte buffer's contents, capacity and log output through its public calls. Most tests
 * build a buffer from literal bytes, act on it and compare a copied-out vector with the expected
 * bytes. Tests of refusals open a log viewer before the calls, since the lines are read back from
 * it afterwards. The later tests turn to growth at the 32-bit size limit, where a refused call
 * must leave the buffer as it was, and to the cost of code that appends in a loop, including
 * streams and chunks built on the buffer.
 */
#include "core/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/ChunkFile.h"
#include "core/Conversion.h"
#include "core/MemoryStream.h"
#include "tests/core/BufferBytes.h"
#include "tests/core/ViewerLog.h"
#include "tests/support/Growth.h"

namespace {

// The vector dies when this returns, so the result relies on the constructor copying the bytes.
ByteBuffer Of(std::vector<std::uint8_t> bytes) {
  return ByteBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

using BufferTest::Bytes;

}  // namespace

TEST(ByteBuffer, Construction) {
  ByteBuffer empty;
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  ByteBuffer zeros(3u);
  EXPECT_EQ(Bytes(zeros), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(zeros.Capacity(), 3u);
  // A null source with a count gives an empty buffer, not five zeros; Assign treats the same input
  // differently.
  EXPECT_TRUE(ByteBuffer(nullptr, 5).IsEmpty());
  // A string is read as pairs of hex digits in either case, not as characters.
  EXPECT_EQ(Bytes(ByteBuffer(Vek::string("0aFf"))), (std::vector<std::uint8_t>{0x0A, 0xFF}));

  // The spare room of a source is not copied: src has a block of 10 for 3 bytes, yet both the copy
  // constructor and the later assignment end with a capacity of 3.
  ByteBuffer src = Of({1, 2, 3});
  src.Reserve(10);
  ByteBuffer copy(src);
  EXPECT_EQ(copy.Capacity(), 3u);
  copy.SetByteAt(0, 9);
  EXPECT_EQ(src.ByteAt(0), 1);
  // Assignment to itself through an alias must keep the bytes; freeing the old block before
  // copying would lose them.
  ByteBuffer& same = copy;
  copy = same;
  EXPECT_EQ(Bytes(copy), (std::vector<std::uint8_t>{9, 2, 3}));
  copy = src;
  EXPECT_EQ(copy.Capacity(), 3u);
}

// Each append enlarges the block by just what it needs, without reserve: 4, then 5, then 9, and 21
// at the end. Code that appends piece by piece has to reserve room itself if it wants fewer
// copies.
TEST(ByteBuffer, AppendsGrowExactly) {
  ByteBuffer b;
  b.AppendU32NetworkOrder(258);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0, 0, 1, 2}));
  EXPECT_EQ(b.Capacity(), 4u);
  b.AppendU8(7);
  EXPECT_EQ(b.Capacity(), 5u);
  b.AppendU32(258);
  EXPECT_EQ(b.Capacity(), 9u);
  b.AppendU16(0x1234);
  b.AppendU16NetworkOrder(0x1234);
  // The first argument is the low half. Both halves are stored low byte first, which gives 1 to 8
  // in order.
  b.AppendU64(0x04030201, 0x08070605);
  EXPECT_EQ(Bytes(b),
            (std::vector<std::uint8_t>{0, 0, 1, 2, 7, 2, 1, 0, 0, 0x34, 0x12, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(b.Capacity(), b.Size());
}

TEST(ByteBuffer, AppendsOfDataAndStrings) {
  ByteBuffer b;
  b.AppendData(nullptr, 4);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(b.AppendData(Vek::string("ab")));
  // Strings get a count in front, four bytes with the lowest first. For UTF-16 it counts units,
  // not bytes: one unit gives 1, 0, 0, 0 and then the two bytes 2, 1.
  b.AppendString(Vek::string("xy"));
  b.AppendString(std::u16string(u"\u0102"));
  // Each character becomes one byte with its digit value, and one that is no digit becomes 0, so
  // "09a" gives 0, 9, 0.
  b.AppendDigits(Vek::string("09a"));
  // The source is the buffer being enlarged, so its bytes must survive the move to a new block: 17
  // bytes become 34.
  b.AppendData(b);
  const std::vector<std::uint8_t> once = {'a', 'b', 2, 0, 0, 0, 'x', 'y', 1, 0, 0, 0, 2, 1, 0, 9, 0};
  std::vector<std::uint8_t> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Bytes(b), twice);
  EXPECT_EQ(Bytes(Of({1}) + Of({2, 3})), (std::vector<std::uint8_t>{1, 2, 3}));
  // The operator must return the buffer itself; had it returned a copy, the 5 would be missing
  // from c.
  ByteBuffer c = Of({1});
  (c += Of({4})) += Of({5});
  EXPECT_EQ(Bytes(c), (std::vector<std::uint8_t>{1, 4, 5}));
}

TEST(ByteBuffer, AssignFromItsOwnBytes) {
  ByteBuffer b(Vek::string("abcdef").CStr(), 6);
  // Source and target overlap, and the block shrinks from 6 to 3, so the old block must stay
  // readable until the three bytes are taken.
  b.Assign(b.Data() + 1, 3);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{'b', 'c', 'd'}));
  EXPECT_EQ(b.Capacity(), 3u);
  // Here a null source with a count gives that many zeros, whereas the constructor and AppendData
  // take nothing from it.
  b.Assign(nullptr, 2);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0, 0}));
  b.Assign(b.Data(), 0);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(ByteBuffer, AccessorsReadAndWriteInsideTheSize) {
  ByteBuffer b = Of({0x34, 0x12});
  EXPECT_EQ(b.U16At(0), 0x1234);
  EXPECT_EQ(b.U16NetworkOrderAt(0), 0x3412);
  // Offsets need no alignment: the four bytes from offset 1 are read as 1.
  EXPECT_EQ(Of({0, 1, 0, 0, 0}).U32At(1), 1u);
  EXPECT_EQ(Of({0, 0, 1, 2}).U32NetworkOrderAt(0), 258u);
  ByteBuffer w(9u);
  w.SetU32At(5, 0xAABBCCDD);
  w.SetU16At(0, 0x0102);
  w.SetU16NetworkOrderAt(2, 0x0304);
  w.SetByteAt(4, 0xEE);
  EXPECT_EQ(Bytes(w), (std::vector<std::uint8_t>{2, 1, 3, 4, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA}));
  // Reads bytes 1 to 8 of the nine just checked, so the last byte, 0xAA, becomes the highest; in
  // network order the byte at 1 does.
  EXPECT_EQ(w.U64At(1), 0xAABBCCDDEE040301ull);
  EXPECT_EQ(w.U64NetworkOrderAt(1), 0x010304EEDDCCBBAAull);
  // The range ends exactly at the size, 7 + 2 = 9, and is still accepted. Data(8) is thus the last
  // valid pointer and Data(9) is null.
  w.SetDataAt(7, "xy", 2);
  EXPECT_EQ(w.ByteAt(8), 'y');
  EXPECT_EQ(*w.Data(8), 'y');
  EXPECT_EQ(w.Data(9), nullptr);
}

// Out of range accesses answer 0 and write nothing, also where offset plus
// width would wrap around 32 bits.
TEST(ByteBuffer, AccessorsRefuseOutOfRange) {
  // The large offsets catch a range test that adds first: 0xFFFFFFFD + 4 is 1 in 32 bits and would
  // seem to lie inside the three bytes.
  const std::uint32_t offsets[] = {1, 2, 3, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu};
  for (std::uint32_t off : offsets) {
    SCOPED_TRACE(off);
    ByteBuffer b = Of({1, 2, 3});
    // The conditions leave out accesses that do fit: a byte at 1 or 2, and two bytes at 1. Four
    // and eight bytes fit at none of these offsets, so those calls need no condition.
    if (off >= 3) {
      EXPECT_EQ(b.ByteAt(off), 0);
    }
    if (off >= 2) {
      EXPECT_EQ(b.U16At(off), 0);
    }
    if (off >= 2) {
      EXPECT_EQ(b.U16NetworkOrderAt(off), 0);
    }
    EXPECT_EQ(b.U32At(off), 0u);
    EXPECT_EQ(b.U32NetworkOrderAt(off), 0u);
    EXPECT_EQ(b.U64At(off), 0u);
    EXPECT_EQ(b.U64NetworkOrderAt(off), 0u);
    if (off >= 3) b.SetByteAt(off, 9);
    if (off >= 2) b.SetU16At(off, 0x0909);
    if (off >= 2) b.SetU16NetworkOrderAt(off, 0x0909);
    b.SetU32At(off, 0x09090909);
    b.SetDataAt(off, "\x09\x09\x09\x09", 4);
    EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(b.SubBuffer(off, 4).IsEmpty());
  }
}

TEST(ByteBuffer, ReserveResizeGrow) {
  ByteBuffer b = Of({1, 2, 3, 4});
  // Reserve does not shrink: asking for 2 leaves the block at 4.
  b.Reserve(2);
  EXPECT_EQ(b.Capacity(), 4u);
  // Truncate takes the number of bytes to drop, so one byte is left. Resizing to 3 stays within
  // the block and uncovers the old 2 and 3.
  EXPECT_TRUE(b.Truncate(3));
  b.Resize(3);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{1, 2, 3}));  // the block kept the old bytes
  // This passes the capacity of 4 and needs a new block. Only the three bytes in use move over, so
  // the old 4 does not return and the rest is zero.
  b.Resize(6);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(b.Capacity(), 6u);
  // Without the flag only the block grows, from 6 to 8. With it, the next call adds 1 to the
  // capacity of 8, not to the size of 6, and takes the whole block as content: 9 bytes.
  b.Grow(2, false);
  EXPECT_EQ(b.Capacity(), 8u);
  EXPECT_EQ(b.Size(), 6u);
  b.Grow(1, true);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

// The three calls count differently: Truncate drops from the end, TruncateFront drops from the
// start, and TruncateAt names the size to keep. A count above the size is refused and changes
// nothing; the full size is allowed and empties the buffer but keeps its block.
TEST(ByteBuffer, Truncations) {
  ByteBuffer b = Of({1, 2, 3, 4, 5});
  EXPECT_FALSE(b.Truncate(6));
  EXPECT_FALSE(b.TruncateAt(6));
  EXPECT_FALSE(b.TruncateFront(6));
  EXPECT_EQ(b.Size(), 5u);
  EXPECT_TRUE(b.TruncateFront(2));
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_TRUE(b.TruncateAt(2));
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{3, 4}));
  EXPECT_TRUE(b.TruncateFront(2));
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Capacity(), 5u);
}

TEST(ByteBuffer, FindAndCompare) {
  ByteBuffer b = Of({1, 2, 3, 2, 3});
  EXPECT_EQ(b.Find(Of({2, 3})), 1);
  // An empty pattern is found at once, at 0, even though a search for a byte in an empty buffer
  // answers -1.
  EXPECT_EQ(b.Find(ByteBuffer()), 0);
  EXPECT_EQ(b.Find(Of({1, 2, 3, 2, 3, 4})), -1);
  EXPECT_EQ(b.Find(Of({3, 1})), -1);
  // The search starts at offset 3, so it passes over the 3 at index 2 and finds the one at 4.
  EXPECT_EQ(b.Find(3, 3), 4);
  EXPECT_EQ(b.Find(1, 1), -1);
  EXPECT_EQ(ByteBuffer().Find(0, 0), -1);

  // Two empty buffers compare as -1 and so are not equal. Use IsEmpty, not ==, to test for
  // emptiness.
  EXPECT_EQ(ByteBuffer().Compare(ByteBuffer()), -1);
  EXPECT_FALSE(ByteBuffer() == ByteBuffer());
  EXPECT_EQ(Of({1}).Compare(ByteBuffer()), 1);
  // Length decides before content: one byte of 9 comes before two bytes of 1. At equal length the
  // bytes compare as unsigned, so 0x80 is above 0x7F.
  EXPECT_EQ(Of({9}).Compare(Of({1, 1})), -1);
  EXPECT_EQ(Of({1, 0x80}).Compare(Of({1, 0x7F})), 1);
  EXPECT_EQ(Of({1, 2}).Compare("\x01\x02", 2), 0);
  EXPECT_TRUE(Of({1, 2}) == Of({1, 2}));
  EXPECT_TRUE(Of({1, 2}) != Of({1, 3}));
}

TEST(ByteBuffer, SubBuffers) {
  ByteBuffer b = Of({1, 2, 3, 4});
  EXPECT_EQ(Bytes(b.SubBuffer(1)), (std::vector<std::uint8_t>{2, 3, 4}));
  EXPECT_TRUE(b.SubBuffer(4).IsEmpty());
  // A range reaching past the end gives nothing and is not cut down to fit: 2 + 3 is above 4.
  // ToHexString, in contrast, cuts its count.
  EXPECT_TRUE(b.SubBuffer(2, 3).IsEmpty());
  EXPECT_EQ(Bytes(b.SubBuffer(2, 2)), (std::vector<std::uint8_t>{3, 4}));
}

TEST(ByteBuffer, TextForms) {
  ByteBuffer b = Of({0x0A, 0xFF, 0x00, 0x41});
  EXPECT_EQ(b.ToText(), "0AFF0041");
  EXPECT_EQ(b.ToHexString(1, 2), "FF00");
  EXPECT_EQ(b.ToHexString(2), "0041");
  // The count of 10 is cut to the one byte left; a start at the size gives an empty text.
  EXPECT_EQ(b.ToHexString(3, 10), "41");
  EXPECT_EQ(b.ToHexString(4, 1), "");
  // The zero byte in the middle does not end the string, so the 'A' behind it is still at index 3.
  const Vek::string s = b.ToString();
  EXPECT_EQ(s.Length(), 4u);
  EXPECT_EQ(s[3], 'A');
}

// Parsed bytes are added to those already there. An odd number of digits is refused before
// anything is added, but a bad pair stops the work midway: "10zz20" answers false and still leaves
// 0x10 behind.
TEST(ByteBuffer, ParseText) {
  ByteBuffer b;
  EXPECT_TRUE(b.ParseText("0AFF"));
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0x0A, 0xFF}));
  EXPECT_FALSE(b.ParseText("abc"));
  EXPECT_EQ(b.Size(), 2u);
  EXPECT_FALSE(b.ParseText("10zz20"));
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0x0A, 0xFF, 0x10}));
  EXPECT_TRUE(b.ParseText(""));
}

TEST(ByteBuffer, OutOfRangeLogLines) {
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  ByteBuffer b = Of({0x34, 0x12});
  // The lines give the offset and the size, not the width that did not fit: two bytes at 1 in a
  // buffer of 2 log "1 > 2".
  b.U16At(1);
  // The wide network-order readers log under the plain names, U32At and U64At, as does the
  // network-order writer below. U16NetworkOrderAt alone logs its own name here.
  b.U32NetworkOrderAt(0);
  b.U64NetworkOrderAt(0);
  b.SetU16NetworkOrderAt(2, 1);
  b.SetDataAt(1, "xy", 2);
  b.ByteAt(2);
  b.SetByteAt(7, 0);
  // The index is printed as a signed number, so this offset shows as -1.
  b.U16NetworkOrderAt(0xFFFFFFFFu);
  b.Truncate(3);
  b.TruncateAt(3);
  b.TruncateFront(3);
  const std::vector<std::string> expected = {
      "ByteBuffer::U16At Index zu hoch (1 > 2)\n",
      "ByteBuffer::U32At Index zu hoch (0 > 2)\n",
      "ByteBuffer::U64At Index zu hoch (0 > 2)\n",
      "ByteBuffer::SetU16At Index zu hoch (2 > 2)\n",
      "ByteBuffer::SetDataAt Index zu hoch (1 > 2)\n",
      "ByteBuffer::ByteAt Index zu hoch (2 > 2)\n",
      "ByteBuffer::SetByteAt Index zu hoch (7 > 2)\n",
      "ByteBuffer::U16NetworkOrderAt Index zu hoch (-1 > 2)\n",
      "ByteBuffer::Truncate Trying to trunc 3 bytes of 2\n",
      "ByteBuffer::TruncateAt Trying to trunc 2 to 3 bytes\n",
      "ByteBuffer::TruncateFront Trying to trunc 3 bytes of 2\n",
  };
  EXPECT_EQ(viewer.Lines(), expected);
  // A valid read adds no line, so the count stays as it was.
  EXPECT_EQ(b.U16At(0), 0x1234);
  EXPECT_EQ(viewer.Lines().size(), expected.size());
}

// A write of nothing needs no byte of the buffer: at the end it is in range.
TEST(ByteBuffer, SetDataAtLogsOnlyPastTheSize) {
  const struct {
    std::uint32_t size, offset, count;
    std::vector<std::string> lines;
  } cases[] = {
      {2, 2, 0, {}},
      {0, 0, 0, {}},
      {2, 1, 1, {}},
      {2, 3, 0, {"ByteBuffer::SetDataAt Index zu hoch (3 > 2)\n"}},
      {2, 2, 1, {"ByteBuffer::SetDataAt Index zu hoch (2 > 2)\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.offset << " " << c.count);
    TestViewer::ViewerLog viewer;
    ASSERT_TRUE(viewer.Open());
    // The buffer holds c.size zeros. A count of 0 is accepted at offset 2 of 2 but logged at 3,
    // because the offset itself is then past the size.
    ByteBuffer b(c.size);
    b.SetDataAt(c.offset, "x", c.count);
    EXPECT_EQ(viewer.Lines(), c.lines);
    EXPECT_EQ(b.Size(), c.size);
  }
}

namespace {
constexpr std::uint32_t kLargest = 0xFFFFFFFFu;

// The last log line, or an empty text.
std::string LastLine(const TestViewer::ViewerLog& viewer) {
  const auto lines = viewer.Lines();
  return lines.empty() ? std::string() : lines.back();
}
}  // namespace

// A growth whose size would pass 32 bits is refused before anything is
// touched: the buffer keeps its bytes and its block, and a line says why.
// The counts here claim more bytes than the source holds; a refused append
// reads none of them.
TEST(ByteBuffer, AGrowthPastTheLargestSizeIsRefused) {
  const std::uint8_t piece[16] = {};
  const std::uint32_t huge = kLargest - 7;  // 16 + huge passes 32 bits by 8
  const struct {
    const char* name;
    std::function<bool(ByteBuffer&)> grow;  // answers whether the refusal was reported
    const char* line;
  } cases[] = {
      {"AppendData",
       [&](ByteBuffer& b) {
         // AppendData with a pointer and Grow hand back no result that is checked here, so these
         // cases answer true and rely on the log line and the unchanged bytes.
         b.AppendData(piece, huge);
         return true;
       },
       "ByteBuffer::AppendData 16 + 4294967288 bytes are more than a buffer holds\n"},
      {"Grow",
       [&](ByteBuffer& b) {
         b.Grow(huge, false);
         return true;
       },
       "ByteBuffer::Grow 16 + 4294967288 bytes are more than a buffer holds\n"},
      {"Grow and take",
       [&](ByteBuffer& b) {
         b.Grow(huge, true);
         return true;
       },
       "ByteBuffer::Grow 16 + 4294967288 bytes are more than a buffer holds\n"},
      {"a writing stream",
       [&](ByteBuffer& b) {
         MemoryStream s(b, 2);
         return s.WriteBlock(piece, huge) == 0;
       },
       "ByteBuffer::AppendData 16 + 4294967288 bytes are more than a buffer holds\n"},
      {"a chunk written into",
       [&](ByteBuffer& b) {
         Vek::IO::FileChunk chunk(1);
         chunk.AppendData(b);
         const bool refused = chunk.WriteBlock(piece, huge) == 0;
         // The chunk's bytes go back into b, so the common checks below see whether the refused
         // write harmed the chunk.
         b = chunk;
         return refused;
       },
       "ByteBuffer::AppendData 16 + 4294967288 bytes are more than a buffer holds\n"},
  };
  std::vector<std::uint8_t> bytes(16);
  // Values from 1 to 16, none of them zero, so a lost, moved or cleared byte would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestViewer::ViewerLog viewer;
    ASSERT_TRUE(viewer.Open());
    ByteBuffer b = Of(bytes);
    EXPECT_TRUE(c.grow(b));
    EXPECT_EQ(Bytes(b), bytes);
    EXPECT_EQ(b.Capacity(), 16u);
    EXPECT_EQ(LastLine(viewer), c.line);
  }
}

// The same refusals at the true limit: a buffer of nearly 4 GiB. This needs
// more than 4 GiB of memory and runs only when PELVORA_LARGE_MEMORY_TESTS is
// set.
TEST(ByteBuffer, AppendsToABufferOfNearlyFourGiBStopAtItsLimit) {
  if (std::getenv("PELVORA_LARGE_MEMORY_TESTS") == nullptr)
    GTEST_SKIP() << "needs more than 4 GiB; set PELVORA_LARGE_MEMORY_TESTS=1 to run it";
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  {
    const std::uint8_t piece[32] = {1, 2, 3};
    ByteBuffer b;
    b.Reserve(kLargest);  // one block for all that follows
    b.Resize(0xFFFFFFF0u);
    // A mark on the last byte in use. The check below reads it after each step, so a moved or
    // cleared block is noticed without comparing 4 GiB.
    b.SetByteAt(0xFFFFFFEFu, 0x5A);
    const auto unchanged = [&](std::uint32_t size) {
      EXPECT_EQ(b.Size(), size);
      EXPECT_EQ(b.Capacity(), kLargest);
      EXPECT_EQ(b.ByteAt(0xFFFFFFEFu), 0x5A);
    };

    b.AppendData(piece, 32);  // 16 bytes more than fit
    unchanged(0xFFFFFFF0u);
    EXPECT_EQ(LastLine(viewer), "ByteBuffer::AppendData 4294967280 + 32 bytes are more than a buffer holds\n");

    // Up to the last byte every append fits; one byte more is refused.
    b.AppendData(piece, 8);
    // With the 8 bytes before, 4 + 2 + 1 more make 15, just the distance from 0xFFFFFFF0 to the
    // largest size.
    b.AppendU32(0x04030201);
    b.AppendU16NetworkOrder(0x0102);
    b.AppendU8(9);
    unchanged(kLargest);
    EXPECT_EQ(b.U16NetworkOrderAt(kLargest - 3), 0x0102);
    EXPECT_EQ(b.ByteAt(kLargest - 1), 9);
    // Each name is the start of the expected log line. The two empty strings are refused as well,
    // since their four count bytes alone do not fit.
    const struct {
      const char* name;
      std::function<void()> append;
    } past[] = {
        {"ByteBuffer::AppendU8", [&] { b.AppendU8(1); }},
        {"ByteBuffer::AppendU16", [&] { b.AppendU16(1); }},
        {"ByteBuffer::AppendU16NetworkOrder", [&] { b.AppendU16NetworkOrder(1); }},
        {"ByteBuffer::AppendU32", [&] { b.AppendU32(1); }},
        {"ByteBuffer::AppendU32NetworkOrder", [&] { b.AppendU32NetworkOrder(1); }},
        {"ByteBuffer::AppendU64", [&] { b.AppendU64(1, 2); }},
        {"ByteBuffer::AppendData", [&] { EXPECT_FALSE(b.AppendData(Vek::string("x"))); }},
        {"ByteBuffer::AppendString", [&] { b.AppendString(Vek::string()); }},
        {"ByteBuffer::AppendString", [&] { b.AppendString(std::u16string()); }},
        {"ByteBuffer::AppendDigits", [&] { b.AppendDigits("1"); }},
        {"ByteBuffer::ParseText", [&] { EXPECT_FALSE(b.ParseText("01")); }},
        {"ByteBuffer::Grow", [&] { b.Grow(1, true); }},
        {"ByteBuffer::AppendData", [&] { b += Of({1}); }},
    };
    for (const auto& p : past) {
      SCOPED_TRACE(p.name);
      // Emptied for each append, so the single line expected below can only come from that call.
      viewer.Clear();
      p.append();
      unchanged(kLargest);
      EXPECT_EQ(b.ByteAt(kLargest - 1), 9);
      const auto lines = viewer.Lines();
      ASSERT_EQ(lines.size(), 1u);
      // Searching backwards from position 0 tests whether the line starts with this text; the
      // count after the plus differs between the calls.
      EXPECT_EQ(lines[0].rfind(std::string(p.name) + " 4294967295 + ", 0), 0u) << lines[0];
    }
    // A search for what the buffer lacks ends at its last byte.
    EXPECT_EQ(b.Find(Of({7, 7})), -1);
  }

  // A chunk this large is not given a header, nor put into another chunk.
  Vek::IO::FileChunk chunk(3);
  // Four bytes remain below the limit, too few for the chunk's header, so ToBuffer must refuse and
  // leave its target alone. The big buffer's scope has ended by now, so the two blocks are not
  // held together.
  chunk.Resize(kLargest - 4);
  ByteBuffer whole = Of({1});
  EXPECT_FALSE(chunk.ToBuffer(whole));
  EXPECT_EQ(Bytes(whole), (std::vector<std::uint8_t>{1}));
  Vek::IO::FileChunk parent(4);
  parent.AppendU8(1);
  parent.AppendChunk(chunk);
  EXPECT_EQ(Bytes(parent), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(parent.Capacity(), 1u);
}

// The buffer itself grows by exactly what each append needs; the code that
// appends to one in a loop must not pay a copy of everything so far for each
// piece.
TEST(ByteBuffer, LoopsThatAppendToABufferCostLinearTime) {
  const std::uint8_t piece[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Each answers the bytes that n appends left behind.
  const struct {
    const char* name;
    std::size_t small, large;
    std::function<ByteBuffer(std::size_t)> append;
  } cases[] = {
      {"a writing stream's own buffer", 8192, 32768,
       [&](std::size_t n) {
         MemoryStream s;
         s.OpenWrite(2);
         for (std::size_t i = 0; i < n; ++i) s.WriteBlock(piece, sizeof piece);
         return s.ToByteBuffer();
       }},
      {"a writing stream's target", 8192, 32768,
       [&](std::size_t n) {
         // The byte already in the target shows that the stream writes behind existing content and
         // counts it in its position. It is removed afterwards so that the result has 16 bytes for
         // each append, like the other cases.
         ByteBuffer target = Of({0xAA});
         MemoryStream s(target, 2);
         for (std::size_t i = 0; i < n; ++i) s.WriteBlock(piece, sizeof piece);
         EXPECT_EQ(s.GetPosition(), static_cast<std::int64_t>(target.Size()));
         target.TruncateFront(1);
         return target;
       }},
      {"values written into a chunk", 8192, 32768,
       [&](std::size_t n) {
         Vek::IO::FileChunk chunk(7);
         for (std::size_t i = 0; i < n; ++i) chunk.WriteBlock(piece, sizeof piece);
         return ByteBuffer(chunk);
       }},
      {"hex text read byte by byte", 8192, 32768,
       [](std::size_t n) {
         Vek::string text;
         // The 32 digits stand for the same 16 bytes as piece, so the shared checks fit this case
         // too.
         for (std::size_t i = 0; i < n; ++i) text += "0102030405060708090A0B0C0D0E0F10";
         return Vek::Conversion::HexToBytes(text, text.Length(), false);
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A small run proves the content first: three appends give 48 bytes, and the last 16 must
    // equal piece. A fast but wrong append would otherwise pass the cost check.
    const ByteBuffer sample = test.append(3);
    ASSERT_EQ(sample.Size(), 48u);
    EXPECT_EQ(Bytes(sample.SubBuffer(32)), Bytes(ByteBuffer(piece, sizeof piece)));
    const auto work = [&](std::size_t n) { EXPECT_EQ(test.append(n).Size(), 16 * n); };
    // The large count is four times the small one. Linear work then costs about 4 times as much,
    // while copying everything for each piece would come near 16.
    EXPECT_LT(TestGrowth::CostRatio(work, test.small, test.large), TestGrowth::kLinearBoundForFourTimes);
  }
}
