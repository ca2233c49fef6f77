/*
 * Exercises a stream over memory in its three forms: reading bytes that belong to the caller,
 * appending to the caller's buffer, and writing into a buffer of its own. The tests follow a
 * stream through opening, use, closing and reopening, and check after each step what position,
 * size, end flag and data pointers answer. Reading streams can seek and must be closed before they
 * open again; writing streams append, cannot seek and may be reopened directly.
 */
#include "core/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

// A parameter of type const ByteBuffer& would accept a temporary as well, so the rvalue form has
// to be refused separately.
static_assert(!std::is_constructible_v<MemoryStream, ByteBuffer&&, int>,
              "a stream over a temporary buffer would read freed memory");

TEST(MemoryStream, ReadsToTheEndThenSetsTheEndFlag) {
  const char data[] = "abcdef";
  // The size 6 leaves out the zero that ends the array.
  MemoryStream s(data, 6, 1);
  ASSERT_TRUE(s.IsOpen());
  char out[4];
  EXPECT_EQ(s.ReadBlock(out, 4), 4u);
  EXPECT_FALSE(s.IsEOF());
  // Two of the four bytes asked for are left. The short read sets the end flag; the flag describes
  // the latest read, which is why the empty read at the bottom clears it.
  EXPECT_EQ(s.ReadBlock(out, 4), 2u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(std::memcmp(out, "ef", 2), 0);
  EXPECT_EQ(s.ReadBlock(out, 4), 0u);
  EXPECT_EQ(s.GetSize(), 6u);
  EXPECT_EQ(s.ReadBlock(out, 0), 0u);  // nothing asked for at the end: everything delivered
  EXPECT_FALSE(s.IsEOF());
}

TEST(MemoryStream, BufferModesOneAndFiveReadTheSame) {
  ByteBuffer buffer(Vek::string("010203"));
  for (int mode : {1, 5}) {
    SCOPED_TRACE(mode);
    MemoryStream mut(buffer, mode);
    MemoryStream con(static_cast<const ByteBuffer&>(buffer), mode);
    for (MemoryStream* s : {&mut, &con}) {
      ASSERT_TRUE(s->IsOpen());
      EXPECT_EQ(s->Data(), buffer.Data());
      EXPECT_EQ(s->ReadU16(), 0x0201);
      EXPECT_EQ(s->CurrentData(), buffer.Data() + 2);
      // The copy holds the whole buffer although two bytes have been read; the position does not
      // matter here.
      EXPECT_EQ(s->ToByteBuffer(), buffer);
    }
  }
}

TEST(MemoryStream, SeeksInsideZeroToSize) {
  const char data[10] = {};
  MemoryStream s(data, 10, 1);
  // Each row starts where the last successful seek left off. Origin 2 counts back from the end, so
  // offset 2 gives 10 - 2 = 8 and -1 would land on 11. From 10, -3 with origin 1 gives 7, and 4
  // more would be 11, which is refused and leaves 7. The 64-bit extremes must be refused without
  // the sum overflowing.
  struct Case {
    std::int64_t offset;
    int origin;
    int result;
  } cases[] = {{2, 2, 8},  {-1, 0, -1}, {11, 0, -1}, {10, 0, 10},        {-3, 1, 7},
               {4, 1, -1}, {5, 9, 5},   {-1, 2, -1}, {INT64_MIN, 2, -1}, {INT64_MAX, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(s.SetPosition(c.offset, c.origin), c.result);
  }
  EXPECT_EQ(s.GetPosition(), 5);
}

TEST(MemoryStream, ClosedStreams) {
  MemoryStream s;
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.GetPosition(), -1);
  EXPECT_EQ(s.SetPosition(0, 0), -1);
  char c;
  EXPECT_EQ(s.ReadBlock(&c, 1), 0u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_TRUE(s.ToByteBuffer().IsEmpty());
  EXPECT_FALSE(s.Open("name", 1));
  EXPECT_EQ(s.LastError(), -1);
  EXPECT_FALSE(MemoryStream(nullptr, 4, 1).Open(nullptr, 0, 3));
}

TEST(MemoryStream, ReadingStreamCannotBeReopenedUntilClosed) {
  const char a[] = "a", b[] = "b";
  MemoryStream s(a, 1, 1);
  EXPECT_FALSE(s.Open(b, 1, 1));
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  ASSERT_TRUE(s.Open(b, 1, 1));
  EXPECT_EQ(s.ReadU8(), 'b');
}

TEST(MemoryStream, WritesAppendToTheTarget) {
  // The text is read as hex, so the target starts with one byte, 0xAA, and the final position is 1
  // + 3 + 2 = 6.
  ByteBuffer target(Vek::string("AA"));
  MemoryStream s(target, 2);
  ASSERT_TRUE(s.IsOpen());
  EXPECT_EQ(s.WriteBlock("abc", 3), 3);
  EXPECT_EQ(s.WriteBlock("de", 2), 2);
  // The literal is split because a to e are hex digits and would be taken into the \xAA escape.
  EXPECT_EQ(target.ToString(),
            "\xAA"
            "abcde");
  EXPECT_EQ(s.GetPosition(), 6);
  EXPECT_EQ(s.GetSize(), 6u);
  EXPECT_EQ(s.SetPosition(0, 0), -1);
  EXPECT_EQ(s.Data(), target.Data());
  EXPECT_EQ(s.CurrentData(), nullptr);
  char c;
  EXPECT_EQ(s.ReadBlock(&c, 1), 0u);
  // Closing lets go of the target but leaves the written bytes with its owner.
  s.Close();
  EXPECT_EQ(target.Size(), 6u);
  // The target's own bytes written into it, more than the room it has left:
  // they are read before the block moves.
  MemoryStream again(target, 2);
  EXPECT_EQ(again.WriteBlock(target.Data(), target.Size()), 6);
  EXPECT_EQ(target.ToString(),
            "\xAA"
            "abcde"
            "\xAA"
            "abcde");
}

TEST(MemoryStream, OwnBufferTakesWritesAndCanBeReopened) {
  MemoryStream s;
  ASSERT_TRUE(s.OpenWrite(2));
  EXPECT_FALSE(s.OpenWrite(1));
  // Written low byte first: 61 62 63 64, which is "abcd".
  s.WriteU32(0x64636261);
  EXPECT_EQ(s.ToByteBuffer().ToString(), "abcd");
  ASSERT_TRUE(s.Open(nullptr, 0, 2));  // a writing stream opens again and starts empty
  s.WriteU8('z');
  EXPECT_EQ(s.ToByteBuffer().ToString(), "z");
  ByteBuffer target;
  // A stream that wrote into its own buffer can switch to a caller's target without being closed
  // first.
  ASSERT_TRUE(s.Open(target, 2));
  s.WriteU8('t');
  EXPECT_EQ(target.ToString(), "t");
}

// A stream that does not write takes nothing and says so: a writer into it
// learns that its bytes went nowhere.
TEST(MemoryStream, WritesToAReadingOrClosedStreamChangeNothingAndAnswerNothing) {
  ByteBuffer buffer(Vek::string("0102"));
  MemoryStream s(buffer, 1);
  EXPECT_EQ(s.WriteBlock("xyz", 3), 0);
  EXPECT_EQ(s.WriteU32(1), 0);
  EXPECT_EQ(buffer.ToText(), "0102");
  EXPECT_EQ(s.GetSize(), 2u);

  ByteBuffer target;
  MemoryStream closed(target, 2);
  // After Close the target is detached, so the write below must not reach it.
  closed.Close();
  EXPECT_EQ(closed.WriteBlock("xyz", 3), 0);
  EXPECT_EQ(target.Size(), 0u);
  MemoryStream never;
  EXPECT_EQ(never.WriteBlock("xyz", 3), 0);
  EXPECT_EQ(never.WriteBlock("", 0), 0);
}

TEST(MemoryStream, NullDataLeavesTheStreamUnopenedButKeepsTheMode) {
  // A null pointer with size 4 attaches nothing: the size reads 0 and the position -1, as in a
  // stream that was never opened.
  MemoryStream s(nullptr, 4, 1);
  char c;
  EXPECT_EQ(s.ReadBlock(&c, 1), 0u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.GetPosition(), -1);
  ASSERT_TRUE(s.Open("q", 1, 1));  // nothing attached yet: may open
  EXPECT_EQ(s.ReadU8(), 'q');
}
