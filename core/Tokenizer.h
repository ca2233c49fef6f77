// Splits a text into typed tokens by a table of symbols.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/String.h"

namespace Vek::Tokenizer {

enum eTokenType : int {
  Identifier = 1,
  IntegerNumber = 2,
  RealNumber = 3,
  StringConstant = 4,
  UnknownCharacter = 5,  // also a string constant cut off by a line break
  LineBreak = 6,
  Comment = 7,
  FirstDefaultSymbol = 8,  // ( ) [ ] { } : . + - ; , * / | # = < > !  are 8 to 27
  LastDefaultSymbol = 27,
  Blank = 28,  // one space or one tab
  FirstUserSymbol = 29,
};

class Token {
 public:
  union tValue {
    std::int32_t Int;  // integer numbers
    double Float;      // real numbers
  };

  Token();
  Token(int type, const Vek::string& text, int position);
  // Copies carry the value of numbers only; every other type gets 0.
  Token(const Token& other);
  Token& operator=(const Token& other);
  virtual ~Token() = default;

  std::int32_t Type;
  Vek::string Text;
  std::int32_t Position;  // byte index of the token's first character
  tValue Value;
};

using TokenList = std::vector<Token>;

class Tokenizer {
 public:
  class Symbol {
   public:
    explicit Symbol(const Vek::string& text) : Text(text), Type(0), UseCount(0) {}
    Symbol(const Vek::string& text, int type) : Text(text), Type(type), UseCount(0) {}
    Symbol(const Symbol&) = default;
    Symbol& operator=(const Symbol&) = default;
    virtual ~Symbol() = default;

    Vek::string Text;
    std::int32_t Type;
    std::int32_t UseCount;  // how often the symbol was added
  };

  // Knows the twenty default symbols; translates escapes in string constants.
  Tokenizer();
  Tokenizer(const Tokenizer&) = default;
  Tokenizer& operator=(const Tokenizer&) = default;
  virtual ~Tokenizer() = default;

  // Registers the text and answers its token type: a new text gets one more
  // than the highest type so far (at least 29); a known one keeps its type.
  virtual int AddSymbol(const Symbol& symbol);
  virtual TokenList Tokenize(const Vek::string& text) const;
  virtual void RemoveLineBreaks(TokenList& tokens) const;
  virtual void RemoveComments(TokenList& tokens) const;
  // Registers the text with the given type; a known text keeps its own type,
  // which is answered.
  virtual int AddSymbol(const int& type, const Symbol& symbol);
  // Registers the default symbols with the types 8 to 27, only into an empty set.
  virtual void AddDefaultSymbols();

  bool IsSingleToken(const Vek::string& text, const int& type) const;
  // Overwrites every token in [first, last) whose type and text equal old's
  // with replacement; true when one matched.
  static bool ReplaceTokens(TokenList::iterator first, TokenList::iterator last, const Token& old,
                            const Token& replacement);
  // A-Z, a-z, 0-9 and the underscore.
  static bool IsIdentifierChar(char c);

  // Keyed by the symbol's text, in byte order.
  std::map<Vek::string, Symbol> Symbols;
  bool TranslateEscapes;

 private:
  void RemoveType(TokenList& tokens, int type) const;
};

}  // namespace Vek::Tokenizer
