/*
 * Pins the byte formats and end-of-data rules of the stream interface through its in-memory
 * implementation, so both sides of a format are held to exact bytes. Most tests either write into
 * a buffer and read the same bytes back, or feed hand-made bytes to a reader and watch result,
 * position and end flag after each call. Reads share one moving position, so the order of calls
 * within a test is part of what it checks. Mode 2 opens for writing and mode 1 for reading.
 */
#include "core/IOStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/MemoryStream.h"
#include "tests/core/BufferBytes.h"

namespace {

using BufferTest::Bytes;

// Reads over fixed bytes; records every write.
class Reader {
 public:
  // The stream is built from the vector's pointer and size, so bytes_ has to be declared before
  // stream_. Members are initialised in declaration order, and the other order would read an
  // unbuilt vector.
  explicit Reader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), stream_(bytes_.data(), Size(), 1) {}
  MemoryStream& operator*() { return stream_; }
  MemoryStream* operator->() { return &stream_; }

 private:
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  std::vector<std::uint8_t> bytes_;
  MemoryStream stream_;
};

// A stream with only the pure operation: answers the interface's defaults.
class BareStream : public IIOStream {
 public:
  std::uint32_t ReadBlock(void*, std::uint32_t) override { return 0; }
};

}  // namespace

TEST(IOStream, DefaultsOfTheInterface) {
  BareStream s;
  EXPECT_FALSE(s.Open("x", 1));
  EXPECT_FALSE(s.Flush());
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.LastError(), -1);
  EXPECT_EQ(s.WriteU32(5), 0);
  EXPECT_EQ(s.SetPosition(3, 0), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_FALSE(s.IsEOF());
}

TEST(IOStream, TypedWritesAreLittleEndianAndReadBack) {
  ByteBuffer out;
  MemoryStream w(out, 2);
  EXPECT_EQ(w.WriteU8(0x12), 1);
  EXPECT_EQ(w.WriteU16(0x3456), 2);
  EXPECT_EQ(w.WriteU32(0x789ABCDEu), 4);
  EXPECT_EQ(w.WriteU64(0x0102030405060708ull), 8);
  // -2 is 0xFFFFFFFE and goes out as FE FF FF FF; 1.0f below has the bit pattern 0x3F800000 and
  // ends the expected bytes as 00 00 80 3F.
  EXPECT_EQ(w.WriteI32(-2), 4);
  EXPECT_EQ(w.WriteDWord(7), 4);
  EXPECT_EQ(w.WriteF32(1.0f), 4);
  const std::vector<std::uint8_t> expected = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 8, 7, 6,    5,    4,    3,   2,
                                              1,    0xFE, 0xFF, 0xFF, 0xFF, 7,    0,    0, 0, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(Bytes(out), expected);

  MemoryStream r(static_cast<const ByteBuffer&>(out), 1);
  EXPECT_EQ(r.ReadU8(), 0x12);
  EXPECT_EQ(r.ReadU16(), 0x3456);
  EXPECT_EQ(r.ReadU32(), 0x789ABCDEu);
  EXPECT_EQ(r.ReadU64(), 0x0102030405060708ull);
  EXPECT_EQ(r.ReadI32(), -2);
  EXPECT_EQ(r.ReadDWord(), 7u);
  EXPECT_EQ(r.ReadF32(), 1.0f);
  EXPECT_FALSE(r.IsEOF());
}

TEST(IOStream, ShortTypedReadGivesZeroConsumesAndSetsEnd) {
  // Four bytes are asked for and two are there. The answer is 0, not the partial value 0x0201, yet
  // both bytes are used up.
  Reader r({1, 2});
  EXPECT_EQ(r->ReadU32(), 0u);
  EXPECT_TRUE(r->IsEOF());
  EXPECT_EQ(r->GetPosition(), 2);
  Reader f({1, 2, 3});
  EXPECT_EQ(f->ReadF32(), 0.0f);
  EXPECT_TRUE(f->IsEOF());
}

TEST(IOStream, StringEncodings) {
  ByteBuffer out;
  MemoryStream w(out, 2);
  // A line gets CR and LF appended, so "x" costs 1 + 2 = 3 bytes.
  EXPECT_EQ(w.WriteLine("x"), 3);
  EXPECT_EQ(w.WriteLine(Vek::string("ab")), 4);
  // A counted string is a four-byte length and then its bytes, without a terminator: 4 + 0 for the
  // empty one, 4 + 2 for "hi".
  EXPECT_EQ(w.WriteString(Vek::string()), 4);
  EXPECT_EQ(w.WriteString(Vek::string("hi")), 6);
  EXPECT_EQ(w.WriteZeroString(""), 1);
  EXPECT_EQ(w.WriteZeroString(nullptr), 1);
  EXPECT_EQ(w.WriteZeroString("ok"), 3);
  // The count is in UTF-16 units, not bytes: 4 for the count plus 2 units of 2 bytes gives 8.
  EXPECT_EQ(w.WriteWString(u"A\u20AC"), 8);
  const std::vector<std::uint8_t> expected = {'x', 13,  10, 'a', 'b', 13,  10, 0, 0, 0, 0, 2,   0, 0,    0,
                                              'h', 'i', 0,  0,   'o', 'k', 0,  2, 0, 0, 0, 'A', 0, 0xAC, 0x20};
  EXPECT_EQ(Bytes(out), expected);

  MemoryStream r(static_cast<const ByteBuffer&>(out), 1);
  Vek::string line;
  EXPECT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "x");
  EXPECT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(r.ReadString(), Vek::string());
  Vek::string s;
  EXPECT_EQ(r.ReadString(s), 2);
  EXPECT_EQ(s, "hi");
  char z[8];
  // The result counts the terminator too, so an empty string answers 1 and "ok" answers 3.
  EXPECT_EQ(r.ReadZeroString(z, sizeof z), 1);
  EXPECT_EQ(r.ReadZeroString(z, sizeof z), 1);
  EXPECT_EQ(r.ReadZeroString(z, sizeof z), 3);
  EXPECT_STREQ(z, "ok");
  EXPECT_EQ(r.ReadWString(), u"A\u20AC");
}

TEST(IOStream, ByteLinesDropOnlyTheLineEndCarriageReturn) {
  struct Case {
    std::vector<std::uint8_t> data;
    // A last line without LF still counts when it has text, but a lone CR at the end, as in the
    // fifth case, gives no line.
    std::vector<Vek::string> lines;  // successive lines answered true
  } cases[] = {{{'a', 'b', 13, 10, 'c', 'd'}, {"ab", "cd"}},
               {{10}, {""}},
               {{'a', 'b', 13}, {"ab"}},
               {{'a', 13, 'b', 13, 10}, {"a\rb"}},
               {{13, 13, 10, 13}, {"\r"}},
               {{}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data));
    Reader r(c.data);
    Vek::string line;
    for (const auto& expected : c.lines) {
      ASSERT_TRUE(r->ReadLine(line));
      EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(r->ReadLine(line));
    EXPECT_EQ(line.Length(), 0u);
  }
}

TEST(IOStream, WideLineDropsEveryCarriageReturn) {
  Reader r({'a', 0, 13, 0, 'b', 0, 10, 0, 13, 0});
  std::u16string line;
  EXPECT_TRUE(r->ReadLine(line));
  EXPECT_EQ(line, u"ab");
  EXPECT_FALSE(r->ReadLine(line));
  EXPECT_TRUE(line.empty());
}

TEST(IOStream, LineIntoFullBufferLosesTheNextByte) {
  // Four chars hold three letters and the zero. The first call takes "abc" and swallows 'd', so
  // the second starts at 'e'. At the end of the data this form still answers true with an empty
  // text, unlike the string form.
  Reader r({'a', 'b', 'c', 'd', 'e', 'f', 10, 'g', 13, 'h'});
  char buf[4] = {'?', '?', '?', '?'};
  EXPECT_TRUE(r->ReadLine(buf, 4));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(r->ReadLine(buf, 4));
  EXPECT_STREQ(buf, "ef");
  EXPECT_TRUE(r->ReadLine(buf, 4));
  EXPECT_STREQ(buf, "gh");
  EXPECT_TRUE(r->ReadLine(buf, 4));
  EXPECT_STREQ(buf, "");
}

TEST(IOStream, ZeroSizeBuffersAreLeftUntouched) {
  Reader r({'a', 'b', 0});
  char c = 'X';
  EXPECT_FALSE(r->ReadLine(&c, 0));
  EXPECT_EQ(r->ReadZeroString(&c, 0), 0);
  EXPECT_EQ(c, 'X');
  EXPECT_EQ(r->GetPosition(), 0);
}

TEST(IOStream, ZeroStringStopsAtTerminatorEndOrFullBuffer) {
  Reader r({'a', 'b', 'c', 'd', 'e', 0, 'x', 'y'});
  char buf[3];
  EXPECT_EQ(r->ReadZeroString(buf, 3), 3);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(r->ReadZeroString(buf, 3), 3);  // the 'c' read into the full buffer was lost
  EXPECT_STREQ(buf, "de");
  EXPECT_EQ(r->ReadZeroString(buf, 3), 3);
  EXPECT_STREQ(buf, "xy");
  EXPECT_TRUE(r->IsEOF());
}

TEST(IOStream, StringCountBeyondTheDataStopsAtTheEnd) {
  // Ten bytes are announced and four follow. The zero among them belongs to the text, hence the
  // comparison by memcmp.
  Reader r({10, 0, 0, 0, 'a', 0, 'c', 'd'});
  Vek::string s;
  EXPECT_EQ(r->ReadString(s), 4);
  EXPECT_EQ(s.Length(), 4u);
  EXPECT_EQ(std::memcmp(s.CStr(), "a\0cd", 4), 0);
  EXPECT_TRUE(r->IsEOF());
}

TEST(IOStream, HugeAnnouncedCountsReserveNothing) {
  Reader r({0xFF, 0xFF, 0xFF, 0xFF, 'a'});
  Vek::string s;
  EXPECT_EQ(r->ReadString(s), 1);
  EXPECT_LT(s.Capacity(), 64u);
  // The bytes 'a', 0 make one whole unit; the single 'b' left over is half a unit and is not added
  // to the text.
  Reader w({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 'b'});
  std::u16string ws;
  EXPECT_EQ(w->ReadWString(ws), 1);
  EXPECT_EQ(ws, u"a");
  EXPECT_LT(ws.capacity(), 64u);
}
