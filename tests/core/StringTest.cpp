/*
 * Pins the behaviour of Vek::string that callers can rely on: how capacity grows and shrinks,
 * where zero bytes count and where they end a text, how bounds near the top of the 32-bit range
 * are handled, and what is left in a moved-from string. Several tests hand a string its own bytes
 * as the source. The later ones run lengths around kInner, the limit of the room inside the
 * object, so that both kinds of storage are covered.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Vek::string;

TEST(String, DefaultIsEmptyWithTerminator) {
  string s;
  EXPECT_EQ(s.Length(), 0u);
  EXPECT_EQ(s.Capacity(), 0u);
  ASSERT_NE(s.CStr(), nullptr);
  EXPECT_EQ(s.CStr()[0], 0);
}

TEST(String, ZeroCharacterCountsButIsNeverFound) {
  string s('\0');
  EXPECT_EQ(s.Length(), 1u);
  EXPECT_EQ(s.Find('\0'), string::npos);
}

TEST(String, GrowthRule) {
  string abc("abc");
  EXPECT_EQ(abc.Capacity(), 3u);
  abc += 'x';
  // The capacity starts at the exact length and then doubles instead of growing by one: 3 becomes
  // 6. Below, four characters plus two end at 8, not 6.
  EXPECT_EQ(abc.Capacity(), 6u);
  string four;
  four = "abcd";
  four.Append(2, 'y');
  EXPECT_EQ(four.Capacity(), 8u);
  EXPECT_STREQ(four.CStr(), "abcdyy");
}

TEST(String, ReserveShrinksAndGrows) {
  string s("hello");
  // Room for fewer characters than the text has cuts the text, and growing again does not bring
  // them back.
  ASSERT_TRUE(s.Reserve(2));
  EXPECT_STREQ(s.CStr(), "he");
  EXPECT_EQ(s.Capacity(), 2u);
  ASSERT_TRUE(s.Reserve(10));
  EXPECT_STREQ(s.CStr(), "he");
  EXPECT_EQ(s.Capacity(), 10u);
  // A refused request leaves the text as it was.
  EXPECT_FALSE(s.Reserve(0xFFFFFFFFu));
  EXPECT_STREQ(s.CStr(), "he");
}

TEST(String, SubStrings) {
  string s("abcdef");
  // The count is clipped to what is left, four characters from position 2.
  EXPECT_STREQ(s.SubString(2, 100).CStr(), "cdef");
  EXPECT_EQ(s.SubString(6, 1).Length(), 0u);
  EXPECT_EQ(s.SubStringFrom(6).Length(), 0u);
  EXPECT_EQ(s.SubString(0, 0).Length(), 0u);
  // In 32 bits 2 + 0xFFFFFFFF wraps to 1, so the end must not be found by a plain sum.
  EXPECT_STREQ(s.SubString(2, 0xFFFFFFFFu).CStr(), "cdef");
}

TEST(String, InnerZeroBytes) {
  string five("ab\0cd", 5);
  // The search for a character ends at the zero byte, while the search for a text goes by the
  // length and finds "cd" behind it.
  EXPECT_EQ(five.Find('c'), string::npos);
  EXPECT_EQ(five.Find(string("cd"), 0), 3u);
  string a("a");
  string a0b("a\0b", 3);
  // Equality takes in the length, but the order stops at the zero byte, so neither string is less
  // than the other. A map goes by the order alone and therefore keeps both under one key.
  EXPECT_FALSE(a == a0b);
  EXPECT_FALSE(a < a0b);
  EXPECT_FALSE(a0b < a);
  std::map<string, int> m;
  m[a] = 1;
  m[a0b] = 2;
  EXPECT_EQ(m.size(), 1u);
}

TEST(String, OrderIsUnsignedBytes) {
  // 0xC3 is 195 as an unsigned byte and sorts after 'a', 97; as a signed one it would be -61 and
  // sort before it.
  EXPECT_TRUE(string("a") < string("\xC3\xA4"));
  EXPECT_TRUE(string("ab") < string("abc"));
  EXPECT_FALSE(string("abc") < string("ab"));
}

TEST(String, CompareRanges) {
  string t("abc");
  // The answer is -1, 0 or 1 for the order and -2 for a range that does not fit: 1 + 3 passes the
  // end of "abc", and an empty string has no position 0 to start from. A range that is a mere
  // beginning of the other text, "ab" against "abc", is less.
  EXPECT_EQ(string("abcd").Compare(0, 3, t), 0);
  EXPECT_EQ(string("abc").Compare(1, 3, t), -2);
  EXPECT_EQ(string().Compare(0, 0, string()), -2);
  EXPECT_EQ(string("abd").Compare(0, 3, t), 1);
  EXPECT_EQ(string("abcd").Compare(0, 2, t), -1);
  EXPECT_EQ(string("abcd").Compare(0, 4, t), 1);
  // No wrap-around in the bound test.
  EXPECT_EQ(string("abcd").Compare(1, 0xFFFFFFFFu, t), -2);
}

TEST(String, FindTextBounds) {
  string s("abcd");
  // An empty text is found right where the search starts.
  EXPECT_EQ(s.Find(string(), 2), 2u);
  EXPECT_EQ(s.Find(string("cd"), 3), string::npos);
  EXPECT_EQ(s.Find(string("cd"), 1), 2u);
  EXPECT_EQ(s.Find('d', 4), string::npos);
  EXPECT_EQ(s.Find(string("a"), 0xFFFFFFF0u), string::npos);
}

TEST(String, AppendNullOrEmptyLeavesBuffer) {
  string s("xy");
  const char* before = s.CStr();
  s.Append(nullptr);
  s.Append("");
  // The same address shows that nothing was reallocated.
  EXPECT_EQ(s.CStr(), before);
  EXPECT_EQ(s.Capacity(), 2u);
}

TEST(String, CaseMappingOnlyAscii) {
  // The literals are split so that the letter after \x9F is not read as another hex digit.
  string text(
      "gr\xC3\xB6\xC3\x9F"
      "e Abc");
  EXPECT_STREQ(ToUpper(text).CStr(),
               "GR\xC3\xB6\xC3\x9F"
               "E ABC");
  EXPECT_STREQ(ToLower(string("AbC\xC3\x84")).CStr(), "abc\xC3\x84");
}

TEST(String, ReplaceAll) {
  EXPECT_STREQ(ReplaceAll(string("a\\.\\b\\.\\c"), string("\\.\\"), string("\\")).CStr(), "a\\b\\c");
  // Matches are taken from the left and do not overlap: the first two characters become "b" and
  // the last "a" stays.
  EXPECT_STREQ(ReplaceAll(string("aaa"), string("aa"), string("b")).CStr(), "ba");
  EXPECT_STREQ(ReplaceAll(string("abc"), string(), string("x")).CStr(), "abc");
  // Inserted text is not searched again; otherwise each "xx" would offer new matches without end.
  EXPECT_STREQ(ReplaceAll(string("xax"), string("x"), string("xx")).CStr(), "xxaxx");
}

TEST(String, SelfAssignAppendAndMove) {
  string s("ab");
  string& ref = s;
  s = ref;
  EXPECT_STREQ(s.CStr(), "ab");
  // Source and target are one object, and the text outgrows its capacity of 2, so the old bytes
  // must stay readable until they have been copied.
  s += ref;
  EXPECT_STREQ(s.CStr(), "abab");
  s = std::move(ref);
  EXPECT_STREQ(s.CStr(), "abab");
  s = s.CStr();
  EXPECT_STREQ(s.CStr(), "abab");
  s = s.CStr() + 2;  // points into the own buffer
  EXPECT_STREQ(s.CStr(), "ab");
  string moved(std::move(s));
  EXPECT_STREQ(s.CStr(), "");  // a moved-from string reads as empty, never as null
  EXPECT_EQ(s.Length(), 0u);
  string target("x");
  target = std::move(moved);
  EXPECT_STREQ(moved.CStr(), "");
  moved = std::move(target);
  s = "again";
  EXPECT_STREQ(s.CStr(), "again");
  EXPECT_STREQ(moved.CStr(), "ab");
}

TEST(String, SpareCharacterIsResetOnEveryAccess) {
  string s("ab");
  // An index past the end gives a spare character instead of memory behind the text, so the 'x' is
  // lost and the length stays 2.
  s[5] = 'x';
  EXPECT_EQ(s[7], 0);
  const string& c = s;
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(s.Length(), 2u);
}

TEST(String, Concatenation) {
  string r("bc");
  EXPECT_STREQ(("a" + r).CStr(), "abc");
  EXPECT_STREQ(('a' + r).CStr(), "abc");
  EXPECT_STREQ((r + 'd').CStr(), "bcd");
  EXPECT_STREQ((r + r).CStr(), "bcbc");
  // A null pointer on the left counts as an empty text.
  EXPECT_STREQ((static_cast<const char*>(nullptr) + r).CStr(), "bc");
  EXPECT_STREQ(r.CStr(), "bc");
}

// Texts on both sides of the room held inside the object: copies, moves,
// cuts and appends of its own bytes keep every byte whichever storage the
// source and the target use.
TEST(String, TextsOfEveryLengthSurviveCopiesMovesAndOwnBytes) {
  const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  // These lengths lie on both sides of kInner, with 36 as the whole alphabet; each is tried as
  // source against each as target.
  const unsigned lengths[] = {0, 1, string::kInner - 2, string::kInner - 1, string::kInner, string::kInner + 1, 36};
  for (unsigned n : lengths) {
    SCOPED_TRACE(n);
    const std::string want = alphabet.substr(0, n);
    for (unsigned other : lengths) {
      SCOPED_TRACE(other);
      string source(want.c_str(), n);
      string target(alphabet.c_str(), other);
      target = source;
      EXPECT_EQ(std::string(target.CStr()), want);
      string moveTarget(alphabet.c_str(), other);
      moveTarget = std::move(source);
      EXPECT_EQ(std::string(moveTarget.CStr(), moveTarget.Length()), want);
      // The capacity is that of the moved text, whatever room the target had before.
      EXPECT_EQ(moveTarget.Capacity(), n);
      EXPECT_STREQ(source.CStr(), "");
      EXPECT_EQ(source.Length(), 0u);
      source = "refilled";  // a moved-from string takes new text
      EXPECT_STREQ(source.CStr(), "refilled");
    }
    string built(want.c_str(), n);
    string moved(std::move(built));
    EXPECT_EQ(std::string(moved.CStr()), want);
    EXPECT_STREQ(built.CStr(), "");
    // Doubling through its own bytes, across the inner room's end.
    moved.AppendBytes(moved.CStr(), moved.Length());
    EXPECT_EQ(std::string(moved.CStr()), want + want);
    // A tail of its own bytes as the new text, and a cut of them.
    if (n > 2) {
      // The text is now twice n long, so this points two characters into the second copy and
      // leaves n - 2 characters.
      moved = moved.CStr() + n + 2;
      EXPECT_EQ(std::string(moved.CStr()), want.substr(2));
      ASSERT_TRUE(moved.Reserve(1));
      EXPECT_STREQ(moved.CStr(), want.substr(2, 1).c_str());
      // The one character left has to survive the growth to 40, which then takes the 30 appended
      // ones.
      ASSERT_TRUE(moved.Reserve(40));
      moved.Append(30, 'z');
      EXPECT_EQ(std::string(moved.CStr()), want.substr(2, 1) + std::string(30, 'z'));
    }
  }
}

TEST(String, TextsKeepTheirBytesWhileTheirVectorGrows) {
  std::vector<string> texts;
  std::vector<std::string> want;
  for (unsigned i = 0; i < 200; ++i) {
    // Lengths run from 0 to 39 over and over, each text made of one letter: number 45 is five
    // times 't'. Nothing is reserved, so the growing vector has to move earlier strings to new
    // places.
    want.push_back(std::string(i % 40, static_cast<char>('a' + i % 26)));
    texts.emplace_back(want.back().c_str());
  }
  for (unsigned i = 0; i < texts.size(); ++i) EXPECT_EQ(std::string(texts[i].CStr()), want[i]) << i;
}
