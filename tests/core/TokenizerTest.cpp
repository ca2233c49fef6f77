/*
 * Checks how the tokenizer cuts text into typed tokens, and what its symbol table and token list
 * helpers do. Most tests tokenize a short text and pass the list to ExpectTokens, which compares
 * type and text; positions and number values have tests of their own. The expected types are
 * mostly plain numbers, so a renumbering of the token types shows up here. Added symbols change
 * how later texts are cut, which is why each test makes its own Tokenizer.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include "core/Core.h"
#include "tests/core/ViewerLog.h"

namespace {

using Vek::Tokenizer::Token;
using Vek::Tokenizer::Tokenizer;
using Vek::Tokenizer::TokenList;
namespace T = Vek::Tokenizer;

struct Expected {
  int type;
  Vek::string text;
};

void ExpectTokens(const TokenList& tokens, const std::vector<Expected>& expected, const char* what) {
  // A wrong count ends this helper before the loop could index past the shorter list; the caller
  // goes on with its next case.
  ASSERT_EQ(tokens.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tokens[i].Type, expected[i].type) << what << " token " << i;
    EXPECT_EQ(tokens[i].Text, expected[i].text) << what << " token " << i;
  }
}

struct Case {
  const char* name;
  Vek::string text;
  std::vector<Expected> tokens;
};

TEST(Tokenizer, SplitsByTheRules) {
  const Case cases[] = {
      {"symbols", "a==b", {{1, "a"}, {24, "="}, {24, "="}, {1, "b"}}},
      {"all defaults",
       "()[]{}:.+-;,*/|#=<>!",
       {{8, "("},  {9, ")"},  {10, "["}, {11, "]"}, {12, "{"}, {13, "}"}, {14, ":"}, {15, "."}, {16, "+"}, {17, "-"},
        {18, ";"}, {19, ","}, {20, "*"}, {21, "/"}, {22, "|"}, {23, "#"}, {24, "="}, {25, "<"}, {26, ">"}, {27, "!"}}},
      {"space after identifier", "set x 5", {{1, "set"}, {1, "x"}, {2, "5"}}},
      {"blank after number", "5 x", {{2, "5"}, {28, " "}, {1, "x"}}},
      {"tab stays", "x\t=", {{1, "x"}, {28, "\t"}, {24, "="}}},
      {"two spaces", "x  y", {{1, "x"}, {28, " "}, {1, "y"}}},
      {"real", "12.5.1", {{3, "12.5.1"}}},
      {"no exponent", "1e5", {{2, "1"}, {1, "e5"}}},
      {"point starts no number", ".5", {{15, "."}, {2, "5"}}},
      {"minus is a symbol", "-3", {{17, "-"}, {2, "3"}}},
      {"escaped quote", Vek::string("\"a\\\"b\"", 6), {{4, "a\"b"}}},
      {"escapes", "\"\\n\\t\\r\\\\\\q\"", {{4, "\n\t\r\\q"}}},
      {"backslash before line feed", "\"a\\\nb\"", {{4, "a\nb"}}},
      {"trailing backslash dropped", "\"ab\\", {{4, "ab"}}},
      {"unterminated", "\"abc", {{4, "abc"}}},
      {"broken constant, CR LF", "\"ab\r\nc", {{5, "ab"}, {6, "\n"}, {1, "c"}}},
      {"broken constant, LF", "\"ab\nc", {{5, "ab"}, {1, "c"}}},
      {"line comment", "// note\nx", {{7, "// note"}, {6, "\n"}, {1, "x"}}},
      {"line comment at end", "x//y", {{1, "x"}, {7, "//y"}}},
      {"block comment", "/*x*/y", {{7, "/*x*/"}, {1, "y"}}},
      {"self-closing block comment", "/*/z", {{7, "/*/"}, {1, "z"}}},
      {"open block comment", "/*open", {{7, "/*open*/"}}},
      {"line breaks", "a\r\nb\nc", {{1, "a"}, {6, "\n"}, {1, "b"}, {6, "\n"}, {1, "c"}}},
      {"lone carriage return", "\r", {{5, "\r"}}},
      {"bytes above 127", "\xC3\xA4", {{5, "\xC3"}, {5, "\xA4"}}},
      {"unknown", "@", {{5, "@"}}},
      {"empty", "", {}},
  };
  // One tokenizer takes all the cases in turn, so a state left over from one text, such as an open
  // constant, would spoil the next.
  Tokenizer tokenizer;
  for (const Case& c : cases) ExpectTokens(tokenizer.Tokenize(c.text), c.tokens, c.name);
}

TEST(Tokenizer, LineBreakInAConstantIsLogged) {
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  Tokenizer tokenizer;
  // The %d must arrive in the log as it stands, which shows that the token's text is not taken as
  // a format.
  tokenizer.Tokenize("\"100%d\nx");
  const std::vector<std::string> expected = {"Tokenizer: Fehler! Zeilenumbruch innerhalb einer Konstanten!\n",
                                             "\"100%d\"...\n"};
  EXPECT_EQ(viewer.Lines(), expected);
}

TEST(Tokenizer, PositionsAndValues) {
  Tokenizer tokenizer;
  // Ten tokens: the space after "ab" is swallowed, while the blanks between the four numbers count
  // as tokens 4, 6 and 8.
  const TokenList tokens = tokenizer.Tokenize("ab \"q\"\r\n0012 99999999999 3. 1.2.3");
  ASSERT_EQ(tokens.size(), 10u);
  EXPECT_EQ(tokens[0].Position, 0);
  EXPECT_EQ(tokens[1].Position, 3);  // the opening quote
  EXPECT_EQ(tokens[2].Position, 6);  // the carriage return
  // Leading zeros do not mean octal, which would give 10. The number at index 5 is too large for
  // an int and is held at the maximum, and "1.2.3" is one token whose value stops at the second
  // point.
  EXPECT_EQ(tokens[3].Value.Int, 12);
  EXPECT_EQ(tokens[5].Value.Int, 2147483647);
  EXPECT_EQ(tokens[7].Type, T::RealNumber);
  EXPECT_EQ(tokens[7].Value.Float, 3.0);
  EXPECT_EQ(tokens[9].Value.Float, 1.2);
  EXPECT_EQ(tokens[0].Value.Int, 0);
}

TEST(Tokenizer, RealsBeyondTheRangeOfADouble) {
  Tokenizer tokenizer;
  const std::string huge = std::string(400, '9') + ".5";
  // This is 1e-401, below the smallest double, so the value becomes 0 while the token stays a real
  // number.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const TokenList tokens = tokenizer.Tokenize((huge + " " + tiny).c_str());
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].Value.Float, std::numeric_limits<double>::infinity());
  EXPECT_EQ(tokens[2].Type, T::RealNumber);
  EXPECT_EQ(tokens[2].Value.Float, 0.0);
}

TEST(Tokenizer, RealsIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale may overwrite the string that the pointer leads to.
  const std::string saved = previous ? previous : "C";
  // German writes a decimal comma, so a conversion that followed the locale would stop at the
  // point and give 2. Where that locale is not installed, the test runs under "C".
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "C");
  Tokenizer tokenizer;
  const TokenList tokens = tokenizer.Tokenize("2.75");
  // Restored before the first assertion, so that a failure cannot leave the locale changed for
  // later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].Value.Float, 2.75);
}

TEST(Tokenizer, EscapesCanBeSwitchedOff) {
  Tokenizer tokenizer;
  tokenizer.TranslateEscapes = false;
  // With escapes off the backslash is an ordinary character and the quote after it ends the
  // constant; the last quote then opens an empty one.
  ExpectTokens(tokenizer.Tokenize(Vek::string("\"a\\\"b\"", 6)), {{4, "a\\"}, {1, "b"}, {4, ""}}, "raw");
  const Tokenizer copy(tokenizer);
  EXPECT_FALSE(copy.TranslateEscapes);
}

TEST(Tokenizer, AddedSymbols) {
  Tokenizer tokenizer;
  const int eq = tokenizer.AddSymbol(Tokenizer::Symbol("=="));
  EXPECT_EQ(eq, 29);
  ExpectTokens(tokenizer.Tokenize("a==b=c"), {{1, "a"}, {eq, "=="}, {1, "b"}, {24, "="}, {1, "c"}}, "==");
  // Adding a known symbol returns its old type and raises its use count instead of making a second
  // entry.
  EXPECT_EQ(tokenizer.AddSymbol(Tokenizer::Symbol("==")), eq);
  EXPECT_EQ(tokenizer.Symbols.at("==").UseCount, 2);

  const int set = tokenizer.AddSymbol(Tokenizer::Symbol("set"));
  EXPECT_EQ(set, 30);
  ExpectTokens(tokenizer.Tokenize("set x 5"), {{set, "set"}, {1, "x"}, {2, "5"}}, "keyword");
  ExpectTokens(tokenizer.Tokenize("Set settle"), {{1, "Set"}, {1, "settle"}}, "case and whole words");

  EXPECT_EQ(tokenizer.AddSymbol(100, Tokenizer::Symbol("<>")), 100);
  EXPECT_EQ(tokenizer.AddSymbol(5, Tokenizer::Symbol("<>")), 100);  // keeps its type
  // An automatic type is one above the highest in use, so after the explicit 100 comes 101.
  EXPECT_EQ(tokenizer.AddSymbol(Tokenizer::Symbol("<=")), 101);
  ExpectTokens(tokenizer.Tokenize("<><=<"), {{100, "<>"}, {101, "<="}, {25, "<"}}, "longest first");

  // mixed symbols are never found, an empty one never matches
  tokenizer.AddSymbol(Tokenizer::Symbol("a+"));
  tokenizer.AddSymbol(Tokenizer::Symbol(""));
  ExpectTokens(tokenizer.Tokenize("a+@"), {{1, "a"}, {16, "+"}, {5, "@"}}, "mixed");
}

TEST(Tokenizer, DefaultSymbolsOnlyIntoAnEmptySet) {
  Tokenizer tokenizer;
  EXPECT_EQ(tokenizer.Symbols.size(), 20u);
  tokenizer.AddDefaultSymbols();
  // A second call adds nothing and leaves the use counts at 1. The 20 defaults take the types 8 to
  // 27.
  EXPECT_EQ(tokenizer.Symbols.size(), 20u);
  EXPECT_EQ(tokenizer.Symbols.at("(").UseCount, 1);
  tokenizer.Symbols.clear();
  tokenizer.AddSymbol(Tokenizer::Symbol("x"));
  tokenizer.AddDefaultSymbols();
  EXPECT_EQ(tokenizer.Symbols.size(), 1u);
  EXPECT_EQ(tokenizer.Symbols.at("x").Type, 29);  // an empty set still starts at 29
}

TEST(Tokenizer, ConsoleWordsGetConsecutiveTypes) {
  Tokenizer tokenizer;
  const char* words[] = {"set",  "inc",   "dec",  "erase", "toggle", "quit",
                         "help", "sound", "play", "stop",  "loop",   "info"};
  // The twelve words get 29 to 40 in the order they are added, so that order decides their types.
  int expected = 29;
  for (const char* w : words) EXPECT_EQ(tokenizer.AddSymbol(Tokenizer::Symbol(w)), expected++) << w;
}

TEST(Tokenizer, RemoveLineBreaksAndComments) {
  Tokenizer tokenizer;
  TokenList tokens = tokenizer.Tokenize("a // c\n/* d */b\r\n");
  tokenizer.RemoveLineBreaks(tokens);
  ExpectTokens(tokens, {{1, "a"}, {7, "// c"}, {7, "/* d */"}, {1, "b"}}, "no line breaks");
  tokenizer.RemoveComments(tokens);
  ExpectTokens(tokens, {{1, "a"}, {1, "b"}}, "no comments");
  // Removing tokens does not renumber the others: b still has its offset in the source text, 14.
  EXPECT_EQ(tokens[1].Position, 14);
}

TEST(Tokenizer, IsSingleToken) {
  Tokenizer tokenizer;
  EXPECT_TRUE(tokenizer.IsSingleToken("abc", T::Identifier));
  // The space is swallowed after an identifier but forms a token of its own after a number, so "1
  // " counts as two tokens.
  EXPECT_TRUE(tokenizer.IsSingleToken("abc ", T::Identifier));
  EXPECT_FALSE(tokenizer.IsSingleToken("1 ", T::IntegerNumber));
  EXPECT_FALSE(tokenizer.IsSingleToken("abc", T::IntegerNumber));
  EXPECT_FALSE(tokenizer.IsSingleToken("", T::Identifier));
}

TEST(Tokenizer, ReplaceTokensAndCopies) {
  Tokenizer tokenizer;
  TokenList tokens = tokenizer.Tokenize("x y x");
  Token replacement(T::IntegerNumber, "7", 99);
  replacement.Value.Int = 7;
  // Matching goes by type and text, not by position: the pattern has position 0 and still finds
  // the second x at offset 4. Each match becomes a full copy of the replacement, its position 99
  // included.
  EXPECT_TRUE(Tokenizer::ReplaceTokens(tokens.begin(), tokens.end(), Token(T::Identifier, "x", 0), replacement));
  EXPECT_EQ(tokens[0].Type, T::IntegerNumber);
  EXPECT_EQ(tokens[0].Position, 99);
  EXPECT_EQ(tokens[0].Value.Int, 7);
  EXPECT_EQ(tokens[1].Text, Vek::string("y"));
  EXPECT_EQ(tokens[2].Value.Int, 7);
  EXPECT_FALSE(Tokenizer::ReplaceTokens(tokens.begin(), tokens.end(), Token(T::Identifier, "z", 0), replacement));

  Token identifier(T::Identifier, "a", 0);
  identifier.Value.Int = 5;
  const Token copy(identifier);
  EXPECT_EQ(copy.Value.Int, 0);  // only numbers carry their value
}

TEST(Tokenizer, IdentifierChars) {
  EXPECT_TRUE(Tokenizer::IsIdentifierChar('_'));
  EXPECT_TRUE(Tokenizer::IsIdentifierChar('9'));
  EXPECT_TRUE(Tokenizer::IsIdentifierChar('Z'));
  EXPECT_FALSE(Tokenizer::IsIdentifierChar('-'));
  // Agrees with the split cases above, where bytes above 127 become tokens of type 5 one by one.
  EXPECT_FALSE(Tokenizer::IsIdentifierChar('\xE4'));
}

}  // namespace
