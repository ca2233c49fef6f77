#include "core/Tokenizer.h"

#include "core/ConversionDetail.h"
#include "core/Debug.h"

namespace Vek::Tokenizer {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The decimal value of the longest leading part of a run of digits and
// points that holds at most one point, independent of the locale.
double RealValue(const char* begin, const char* end) {
  // "1.2.3" stops after "1.2" and gives 1.2; in "5." no digit follows the point, so the value is
  // 5.
  const char* stop = begin;
  while (stop < end && IsDigit(static_cast<unsigned char>(*stop))) ++stop;
  if (stop < end && *stop == '.' && stop + 1 < end && IsDigit(static_cast<unsigned char>(stop[1]))) {
    ++stop;
    while (stop < end && IsDigit(static_cast<unsigned char>(*stop))) ++stop;
  }
  return Vek::Conversion::detail::UnsignedReal(begin, stop, std::chars_format::fixed);
}

// Expects digits only. Values above the 32-bit range are held at its top: "2147483648" gives
// 2147483647.
std::int32_t IntegerValue(const char* begin, const char* end) {
  std::int64_t value = 0;
  for (const char* p = begin; p < end; ++p) {
    value = value * 10 + (*p - '0');
    // Checked after each digit, so a digit run of any length cannot overflow the 64-bit value.
    if (value > 2147483647) return 2147483647;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

Token::Token() : Type(0), Position(0) { Value.Float = 0.0; }

Token::Token(int type, const Vek::string& text, int position) : Type(type), Text(text), Position(position) {
  Value.Float = 0.0;
}

// There is no move constructor, so push_back and a growing TokenList come through here as well.
Token::Token(const Token& other) : Type(other.Type), Text(other.Text), Position(other.Position) {
  Value.Float = 0.0;
  if (Type == IntegerNumber || Type == RealNumber) Value = other.Value;
}

Token& Token::operator=(const Token& other) {
  // Without this test a number assigned to itself would lose its value to the 0.0 below.
  if (this == &other) return *this;
  Type = other.Type;
  Text = other.Text;
  Position = other.Position;
  Value.Float = 0.0;
  if (Type == IntegerNumber || Type == RealNumber) Value = other.Value;
  return *this;
}

// During construction the virtual calls reach this class's own AddDefaultSymbols and AddSymbol,
// not the overrides of a derived class.
Tokenizer::Tokenizer() : TranslateEscapes(true) { AddDefaultSymbols(); }

// Only the symbol's text is used; the type and use count it brings along are ignored.
int Tokenizer::AddSymbol(const Symbol& symbol) {
  auto found = Symbols.find(symbol.Text);
  if (found != Symbols.end()) {
    ++found->second.UseCount;
    return found->second.Type;
  }
  int highest = 0;
  for (const auto& entry : Symbols)
    if (entry.second.Type > highest) highest = entry.second.Type;
  // With just the defaults the highest type is 27, so Blank (28) wins and the new symbol gets 29;
  // after a symbol added with type 40 the next one gets 41.
  const int type = (highest > Blank ? highest : Blank) + 1;
  Symbol added(symbol.Text, type);
  added.UseCount = 1;
  Symbols.emplace(symbol.Text, added);
  return type;
}

// The type is not compared with those in use, so several texts can share one type.
int Tokenizer::AddSymbol(const int& type, const Symbol& symbol) {
  auto found = Symbols.find(symbol.Text);
  if (found != Symbols.end()) {
    ++found->second.UseCount;
    return found->second.Type;
  }
  Symbol added(symbol.Text, type);
  added.UseCount = 1;
  Symbols.emplace(symbol.Text, added);
  return type;
}

void Tokenizer::AddDefaultSymbols() {
  if (!Symbols.empty()) return;
  // The place in this string decides the type: "(" at index 0 gets 8, "!" at index 19 gets 27.
  // Reordering it would break the match with eTokenType.
  static const char kDefaults[] = "()[]{}:.+-;,*/|#=<>!";
  for (int i = 0; kDefaults[i] != 0; ++i) {
    const int type = FirstDefaultSymbol + i;
    AddSymbol(type, Symbol(Vek::string(kDefaults[i])));
  }
}

TokenList Tokenizer::Tokenize(const Vek::string& text) const {
  TokenList tokens;
  const unsigned n = text.Length();
  const char* bytes = text.CStr();
  // Answers 0 past the end, so the branches can look one byte ahead without a range check of their
  // own.
  auto at = [&](unsigned i) -> unsigned char { return i < n ? static_cast<unsigned char>(bytes[i]) : 0; };

  unsigned p = 0;
  while (p < n) {
    const int position = static_cast<int>(p);
    const unsigned char c = at(p);

    if (c == ' ' || c == '\t') {
      tokens.emplace_back(Blank, Vek::string(static_cast<char>(c)), position);
      ++p;
    } else if (c == '"') {
      // The token's text is the content without quotes and with escapes already translated. If the
      // text ends before a closing quote, what was read still becomes a StringConstant.
      Vek::string constant;
      unsigned q = p + 1;
      int type = StringConstant;
      while (q < n) {
        const unsigned char b = at(q);
        if (b == '"') {
          ++q;
          break;
        }
        if (b == '\r' || b == '\n') {
          LogToViewer("Tokenizer: Fehler! Zeilenumbruch innerhalb einer Konstanten!");
          LogToViewer("\"%s\"...", constant.CStr());
          // Of "\r\n" only the "\r" is used up, so the "\n" still gives a LineBreak token; a lone
          // "\n" gives none.
          type = UnknownCharacter;
          ++q;  // the line-break byte goes with the broken constant
          break;
        }
        // An escaped quote is taken as content and does not end the constant. With
        // TranslateEscapes off the backslash is an ordinary character and the quote after it
        // closes.
        if (TranslateEscapes && b == '\\') {
          if (q + 1 >= n) {  // a backslash at the very end is dropped
            ++q;
            break;
          }
          const char e = static_cast<char>(at(q + 1));
          switch (e) {
            case 'n': constant += '\n'; break;
            case 'r': constant += '\r'; break;
            case 't': constant += '\t'; break;
            default: constant += e; break;
          }
          q += 2;
          continue;
        }
        constant += static_cast<char>(b);
        ++q;
      }
      tokens.emplace_back(type, constant, position);
      p = q;
    } else if (c == '/' && at(p + 1) == '/') {
      // Stops in front of the line break, which then becomes a token of its own and survives
      // RemoveComments.
      unsigned q = p;
      while (q < n && at(q) != '\r' && at(q) != '\n') ++q;
      tokens.emplace_back(Comment, text.SubString(p, q - p), position);
      p = q;
    } else if (c == '/' && at(p + 1) == '*') {
      // The search starts at the comment's first byte: "/*/" closes itself.
      unsigned q = p;
      while (q < n && !(at(q) == '*' && at(q + 1) == '/')) ++q;
      // The closing mark is appended even when the text ends first, so the token's text can be
      // longer than its source. Line breaks inside the comment give no tokens.
      Vek::string comment = text.SubString(p, q - p);
      comment += "*/";
      tokens.emplace_back(Comment, comment, position);
      p = q < n ? q + 2 : n;
    } else if (c == '\r' && at(p + 1) == '\n') {
      // Both line endings get the text "\n". A "\r" on its own matches neither branch and is left
      // to the symbol search.
      tokens.emplace_back(LineBreak, Vek::string("\n"), position);
      p += 2;
    } else if (c == '\n') {
      tokens.emplace_back(LineBreak, Vek::string("\n"), position);
      ++p;
    } else if (IsDigit(c)) {
      // Digits are tested before identifiers, so "3abc" becomes the number "3" and the identifier
      // "abc". A sign or a leading point is not part of the number.
      unsigned q = p;
      bool real = false;
      while (q < n && (IsDigit(at(q)) || at(q) == '.')) {
        real = real || at(q) == '.';
        ++q;
      }
      // The text keeps the whole run, such as "1.2.3", even where the value covers only its
      // beginning.
      Token number(real ? RealNumber : IntegerNumber, text.SubString(p, q - p), position);
      if (real)
        number.Value.Float = RealValue(bytes + p, bytes + q);
      else
        number.Value.Int = IntegerValue(bytes + p, bytes + q);
      tokens.push_back(number);
      p = q;
    } else if (IsIdentifierChar(static_cast<char>(c))) {
      unsigned q = p;
      while (q < n && IsIdentifierChar(static_cast<char>(at(q)))) ++q;
      Token identifier(Identifier, text.SubString(p, q - p), position);
      // "a b" therefore gives no Blank token, while "a  b" with two spaces gives one.
      if (at(q) == ' ') ++q;  // one space after an identifier goes with it
      // The whole run is looked up, so a symbol "if" changes the type of "if" but not of "iffy".
      auto symbol = Symbols.find(identifier.Text);
      if (symbol != Symbols.end()) identifier.Type = symbol->second.Type;
      tokens.push_back(identifier);
      p = q;
    } else {
      // Longer texts sort after their beginnings, so walking the set from
      // the greatest text tries "==" before "=".
      const Symbol* match = nullptr;
      // With "==" registered, "===" gives "==" and then "=".
      for (auto it = Symbols.rbegin(); it != Symbols.rend() && match == nullptr; ++it) {
        const Vek::string& s = it->second.Text;
        // An empty symbol would match without consuming anything.
        if (s.Length() != 0 && s.Length() <= n - p && text.Compare(p, s.Length(), s) == 0) match = &it->second;
      }
      if (match != nullptr) {
        tokens.emplace_back(match->Type, match->Text, position);
        p += match->Text.Length();
      } else {
        tokens.emplace_back(UnknownCharacter, Vek::string(static_cast<char>(c)), position);
        ++p;
      }
    }
  }
  return tokens;
}

void Tokenizer::RemoveType(TokenList& tokens, int type) const {
  TokenList kept;
  for (const Token& t : tokens)
    if (t.Type != type) kept.push_back(t);
  tokens.swap(kept);
}

void Tokenizer::RemoveLineBreaks(TokenList& tokens) const { RemoveType(tokens, LineBreak); }

void Tokenizer::RemoveComments(TokenList& tokens) const { RemoveType(tokens, Comment); }

// "abc " passes as a single identifier because its space is swallowed; " abc" fails, as the
// leading space is a token.
bool Tokenizer::IsSingleToken(const Vek::string& text, const int& type) const {
  const TokenList tokens = Tokenize(text);
  return tokens.size() == 1 && tokens.front().Type == type;
}

bool Tokenizer::ReplaceTokens(TokenList::iterator first, TokenList::iterator last, const Token& old,
                              const Token& replacement) {
  bool matched = false;
  for (auto it = first; it != last; ++it) {
    // The value is not compared, and a match takes over the replacement's position too. old must
    // not refer into the range: the first match would overwrite it and change what later tokens
    // are compared with.
    if (it->Type == old.Type && it->Text == old.Text) {
      *it = replacement;
      matched = true;
    }
  }
  return matched;
}

bool Tokenizer::IsIdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace Vek::Tokenizer
