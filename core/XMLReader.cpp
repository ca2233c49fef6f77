// The XML reader: a forgiving one-pass tag scanner and the tag parser that
// turns each tag into an element, a declaration or a CDATA content.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/Debug.h"
#include "core/XML.h"
#include "core/internal/ShortCopy.h"

using Vek::string;
using Vek::Strings::XMLElement;
using Vek::Strings::XMLSpan;

namespace {

// Trimming the pending text never copies it.
void TrimTrailingRun(Vek::Strings::XMLPendingText& text, char c) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == c) --n;
  text.resize(n);
}

void TrimBlanks(Vek::Strings::XMLPendingText& text) {
  size_t back = text.size();
  while (back > 0 && text[back - 1] == ' ') --back;
  text.resize(back);
  size_t front = 0;
  while (front < text.size() && text[front] == ' ') ++front;
  if (front) text.erase_front(front);
}

// The number of bytes equal to c at the end (or at the start) of p[0, n),
// eight bytes at a step.
inline std::size_t TrailingRun(const char* p, std::size_t n, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t run = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    while (n - run >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p + n - run - 8, 8);
      const std::uint64_t differs = word ^ pattern;  // the last byte is the highest
      if (differs != 0) return run + static_cast<std::size_t>(std::countl_zero(differs)) / 8;
      run += 8;
    }
  }
  while (run < n && p[n - run - 1] == c) ++run;
  return run;
}

inline std::size_t LeadingRun(const char* p, std::size_t n, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t run = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    while (n - run >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p + run, 8);
      const std::uint64_t differs = word ^ pattern;  // the first byte is the lowest
      if (differs != 0) return run + static_cast<std::size_t>(std::countr_zero(differs)) / 8;
      run += 8;
    }
  }
  while (run < n && p[run] == c) ++run;
  return run;
}

// What a tag does to the text before it: blanks off both ends, then a run
// of line feeds and a run of carriage returns off the end. The text is only
// touched when something goes. A short text that is a run of the text being
// read, [from, to), is measured in a word read around it: the bytes beside
// it are no blanks ('>' before it, '<' after it), and a run is cut to the
// text's length besides.
inline void TrimBeforeTag(Vek::Strings::XMLPendingText& text, const char* from, const char* to) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t back, front;
  const auto place = reinterpret_cast<std::uintptr_t>(p);
  if (std::endian::native == std::endian::little && n < 8 && !text.joined() && from &&
      place >= reinterpret_cast<std::uintptr_t>(from) + 8 - n && place + 8 <= reinterpret_cast<std::uintptr_t>(to)) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    std::uint64_t word;
    std::memcpy(&word, p + n - 8, 8);
    back = n - std::min<std::size_t>(n, static_cast<std::size_t>(std::countl_zero(word ^ kBlanks)) / 8);
    std::memcpy(&word, p, 8);
    front = std::min<std::size_t>(back, static_cast<std::size_t>(std::countr_zero(word ^ kBlanks)) / 8);
  } else {
    back = n - TrailingRun(p, n, ' ');
    front = LeadingRun(p, back, ' ');
  }
  back -= TrailingRun(p + front, back - front, '\n');
  back -= TrailingRun(p + front, back - front, '\r');
  if (back < text.size()) text.resize(back);
  if (front) text.erase_front(front);
}

// The index of the first '<' or '>' in text[from, length), or length. Eight
// bytes are looked at in one step: '<' and '>' differ only in bit 1, so a
// byte is one of them when it equals '>' with that bit set.
unsigned FindAngle(const char* text, unsigned from, unsigned length) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  unsigned j = from;
  while (length - j >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text + j, 8);
    const std::uint64_t x = (word | (kOnes * 2)) ^ (kOnes * '>');
    // The lowest marked byte is the first zero byte of x (marks above a
    // zero byte can be false, below it never are).
    const std::uint64_t marks = (x - kOnes) & ~x & kHighs;
    if (marks != 0) {
      if constexpr (std::endian::native == std::endian::little) return j + std::countr_zero(marks) / 8;
      break;
    }
    j += 8;
  }
  while (j < length && text[j] != '<' && text[j] != '>') ++j;
  return j;
}

constexpr unsigned kNone = ~0u;

// What a token holds, as far as the splitting of a tag needs it.
struct TokenEnd {
  unsigned end;           // the blank outside quotes that ends it, or the end of the tag
  unsigned equals;        // its first '=', or kNone
  bool zeroBeforeEquals;  // a 0 byte stands before that '='
};

// The kinds of byte that end a plain run in a token.
enum : unsigned char { kPlain, kBlank, kQuote, kEquals, kZero };
constexpr auto kByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  kinds[' '] = kBlank;
  kinds['"'] = kQuote;
  kinds['\''] = kQuote;
  kinds['='] = kEquals;
  kinds[0] = kZero;
  return kinds;
}();

// The bytes of a usual element name: a tag of only these, with a '/' before
// or after them, is a bare name.
constexpr auto kNameBytes = [] {
  std::array<bool, 256> name{};
  for (int c = 0; c < 256; ++c)
    name[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
              c == '.' || c == '-' || c >= 0x80;
  return name;
}();

// Reads the token that starts at i, up to the first blank outside quotes. A
// quoted part is skipped whole (its '=' and 0 bytes still count as long as
// no '=' was met); quote is left set when the tag ends inside one.
TokenEnd ScanToken(const char* p, unsigned i, unsigned e, char& quote) {
  TokenEnd token{e, kNone, false};
  while (i < e) {
    const unsigned char kind = kByteKinds[static_cast<unsigned char>(p[i])];
    if (kind == kPlain) {
      ++i;
    } else if (kind == kBlank) {
      token.end = i;
      return token;
    } else if (kind == kEquals || kind == kZero) {
      if (token.equals == kNone) {
        if (kind == kEquals)
          token.equals = i;
        else
          token.zeroBeforeEquals = true;
      }
      ++i;
    } else {
      const char q = p[i];
      const void* found = std::memchr(p + i + 1, q, e - i - 1);
      const unsigned close = found ? static_cast<unsigned>(static_cast<const char*>(found) - p) : e;
      if (token.equals == kNone) {
        const void* equals = std::memchr(p + i + 1, '=', close - i - 1);
        const unsigned stop = equals ? static_cast<unsigned>(static_cast<const char*>(equals) - p) : close;
        if (std::memchr(p + i + 1, '\0', stop - i - 1)) token.zeroBeforeEquals = true;
        if (equals) token.equals = stop;
      }
      if (!found) {
        quote = q;
        return token;
      }
      i = close + 1;
    }
  }
  return token;
}

// Narrows [begin, end) of p by one pair of the quote character q.
void Unquote(const char* p, unsigned& begin, unsigned& end, char q) {
  if (end - begin >= 2 && p[begin] == q && p[end - 1] == q) {
    ++begin;
    --end;
  }
}

}  // namespace

// ---- the frame around a parse ------------------------------------------------

bool XML::Parse(const char* text, unsigned length) {
  Clear();
  if (!text) return false;
  return RunParse(text, length);
}

// The elements a read makes, and their texts, come from the read memory of
// its thread for as long as this lives.
class XML::ReadScope {
 public:
  explicit ReadScope(XML& doc) : doc_(doc), outer_(doc.readMemory_) { doc.readMemory_ = &XMLElement::BeginRead(); }
  ~ReadScope() {
    XMLElement::EndRead();
    doc_.readMemory_ = outer_;
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  XML& doc_;
  Vek::Strings::XMLReadMemory* outer_;
};

bool XML::RunParse(const char* text, unsigned length) {
  OpenElement = nullptr;
  PendingTop = nullptr;
  openLevel_ = 0;
  ++ParseDepth;
  bool ok;
  {
    const ReadScope scope(*this);
    ok = Scan(text, length);
  }
  PendingText.clear();  // it may stand for bytes of the text
  scanFrom_ = scanTo_ = nullptr;
  --ParseDepth;
  if (ok) {
    if (PendingTop) root_.AddChild(PendingTop);
  } else {
    delete PendingTop;
  }
  PendingTop = nullptr;
  OpenElement = nullptr;
  openLevel_ = 0;
  return ok;
}

// ---- the scanner -------------------------------------------------------------

namespace {
// A construct that the text never closes fails the parse: what follows its
// start would be lost without a word. The message names the kind of
// construct and gives its text from start to the end.
bool NotClosed(const char* kind, const char* text, unsigned start, unsigned length) {
  LogToViewer("Parse Error: %s not closed %s", kind, string(text + start, length - start).CStr());
  return false;
}
}  // namespace

// A "<!" construct that is not CDATA: a comment runs to "-->", anything else
// (DOCTYPE) to the first '>' outside brackets. pos stands on the '!' and is
// left on the '>'.
bool XML::TakeBangConstruct(const char* text, unsigned length, unsigned& pos) {
  const unsigned start = pos;
  unsigned end = length;  // index of the closing '>'
  if (length - start >= 3 && std::memcmp(text + start, "!--", 3) == 0) {
    for (unsigned i = start + 3; i + 2 < length; ++i)
      if (text[i] == '-' && text[i + 1] == '-' && text[i + 2] == '>') {
        end = i + 2;
        break;
      }
    if (end == length) return NotClosed("Comment", text, start, length);
  } else {
    unsigned brackets = 0;
    for (unsigned i = start; i < length; ++i) {
      if (text[i] == '[') {
        ++brackets;
      } else if (text[i] == ']') {
        if (brackets) --brackets;
      } else if (text[i] == '>' && brackets == 0) {
        end = i;
        break;
      }
    }
  }
  if (end == length) {
    const bool docType = length - start >= 8 && std::memcmp(text + start, "!DOCTYPE", 8) == 0;
    return NotClosed(docType ? "DOCTYPE" : "Tag", text, start, length);
  }
  pos = end;
  const bool docType = end - start >= 9 && std::memcmp(text + start, "!DOCTYPE ", 9) == 0;
  const string construct(text + start, end - start);
  if (docType) docType_ = construct.SubStringFrom(9);
  root_.CreateChild(string(), construct);
  return true;
}

namespace {
// The index of the "]]" that ends a CDATA section whose text starts at
// from, or length.
unsigned FindCDATAEnd(const char* text, unsigned from, unsigned length) {
  while (from + 1 < length) {
    const void* found = std::memchr(text + from, ']', length - from - 1);
    if (!found) break;
    const unsigned at = static_cast<unsigned>(static_cast<const char*>(found) - text);
    if (text[at + 1] == ']') return at;
    from = at + 1;
  }
  return length;
}
}  // namespace

bool XML::Scan(const char* text, unsigned length) {
  PendingText.clear();
  scanFrom_ = text;
  scanTo_ = text + length;
  const auto tagFailed = [text](unsigned tagStart, unsigned end) {
    LogToViewer("Error parsing tag (%s)", string(text + tagStart, end - tagStart).CStr());
    return false;
  };
  unsigned i = 0;
  while (i < length) {
    if (text[i] != '<') {
      // Outside a tag: text up to the next '<', a '>' among it.
      const unsigned angle = FindAngle(text, i, length);
      PendingText.append(text + i, angle - i);
      if (angle == length) break;
      i = angle;
      if (text[angle] == '>') {
        PendingText.append(text + angle, 1);
        ++i;
      }
      continue;
    }
    const unsigned tagStart = ++i;
    if (i < length && text[i] == '!') {
      if (length - i >= 8 && std::memcmp(text + i, "![CDATA[", 8) == 0) {
        // Inside the section only "]]" matters; the tag goes on behind it.
        const unsigned end = FindCDATAEnd(text, i + 8, length);
        if (end == length) return NotClosed("CDATA", text, i, length);
        i = end + 2;
      } else {
        if (!TakeBangConstruct(text, length, i)) return false;
        ++i;
        continue;
      }
    } else if (!schema_) {
      // A bare name ending at its '>' is the usual tag: placed straight away.
      const unsigned nameStart = i < length && text[i] == '/' ? i + 1 : i;
      unsigned j = nameStart;
      while (j < length && kNameBytes[static_cast<unsigned char>(text[j])]) ++j;
      if (j > nameStart && j < length) {
        const bool selfClosing = text[j] == '/' && j + 1 < length && text[j + 1] == '>';
        const unsigned end = selfClosing ? j + 1 : j;
        if (text[end] == '>') {
          if (!PlaceBareTag(text + nameStart, j - nameStart, nameStart > i, selfClosing))
            return tagFailed(tagStart, end);
          PendingText.clear();
          i = end + 1;
          continue;
        }
        // A name and attributes in the usual form: read in the same pass.
        unsigned tagEnd = 0;
        bool empty = false;
        if (text[j] == ' ' && nameStart == i && ReadUsualAttributes(text, length, j, tagEnd, empty) &&
            !(j - i == 10 && std::memcmp(text + i, "xs:include", 10) == 0)) {
          if (!PendingText.empty()) TrimBeforeTag(PendingText, scanFrom_, scanTo_);
          XMLElement* element = XMLElement::NewRead(*readMemory_, text + i, j - i, tagParts_.data(),
                                                    static_cast<unsigned>(tagParts_.size() / 2));
          if (!PlaceElement(element, empty)) return tagFailed(tagStart, tagEnd);
          PendingText.clear();
          i = tagEnd + 1;
          continue;
        }
      }
    }
    // Inside a tag only '<' and '>' matter.
    const unsigned end = FindAngle(text, i, length);
    if (end == length) return NotClosed("Tag", text, tagStart, length);
    if (text[end] == '<') {
      LogToViewer("Parse Error: Tag not closed %s", string(text + tagStart, end - tagStart).CStr());
      return false;
    }
    if (!ParseTagText(text + tagStart, end - tagStart)) return tagFailed(tagStart, end);
    PendingText.clear();
    i = end + 1;
  }

  for (;;) {
    const size_t n = PendingText.size();
    if (n < 2 || PendingText[n - 2] != '\r' || PendingText[n - 1] != '\n') break;
    PendingText.resize(n - 2);
  }
  TrimTrailingRun(PendingText, '\n');
  TrimTrailingRun(PendingText, '\r');
  TrimBlanks(PendingText);
  if (OpenElement) {
    LogToViewer("Missing closing tag for %s", OpenElement->Type().CStr());
    return false;
  }
  if (!PendingText.empty()) {
    LogToViewer("TempTag Content is not empty");
    return false;
  }
  return true;
}

// ---- the tag parser ----------------------------------------------------------

inline void XML::AppendPending(XMLElement* element) {
  element->cdata_ = false;
  if (PendingText.empty()) return;
  element->AddReadContent(*readMemory_, PendingText.data(), static_cast<unsigned>(PendingText.size()));
  PendingText.clear();
}

bool XML::ParseTag(const string& tagText) {
  const ReadScope scope(*this);
  return ParseTagText(tagText.CStr(), tagText.Length());
}

namespace {
// Copies count bytes; a short run without a call.
inline void CopyBytes(char* to, const char* from, unsigned count) {
  if (count > 16)
    std::memcpy(to, from, count);
  else
    Vek::Internal::CopyShort(to, from, count);
}
}  // namespace

inline XMLElement* XMLElement::NewRead(XMLReadMemory& memory, const char* name, unsigned length, const XMLSpan* parts,
                                       unsigned count) {
  std::uint16_t steps;
  XMLElement* element = ::new (memory.CutElement(sizeof(XMLElement), steps)) XMLElement(Empty());
  element->madeByRead_ = true;
  element->blockSteps_ = steps;
  if (length) {
    const char* shared = memory.Shared(name, length);
    if (!shared) {
      char* at = memory.Cut(XMLText::ReadRoom(length));
      std::memcpy(at, &length, 4);
      CopyBytes(at + 4, name, length);
      shared = at + 4;
      memory.Keep(shared, length);
    }
    element->name_.Refer(shared);
  }
  if (count) element->PutReadAttributes(memory, parts, count);
  return element;
}

namespace {
// What a byte inside a quoted value may mean to the splitting of a tag.
enum : unsigned char { kValuePlain, kValueQuote, kValueEntity, kValueAngle };
constexpr auto kValueBytes = [] {
  std::array<unsigned char, 256> kinds{};
  kinds['"'] = kValueQuote;
  kinds['\''] = kValueQuote;
  kinds['&'] = kValueEntity;
  kinds['<'] = kValueAngle;
  kinds['>'] = kValueAngle;
  return kinds;
}();
}  // namespace

// The attributes of the usual tag, from the blank after its name at k: each
// a name, '=' and a value in double or single quotes that holds no angle
// bracket, after one or more blanks, the names unique, and "/>" or '>' (at
// end) after them. Such a tag splits as the splitting of the whole tag would
// split it; for any other (false), that splitting reads it.
bool XML::ReadUsualAttributes(const char* text, unsigned length, unsigned k, unsigned& end, bool& selfClosing) {
  constexpr std::size_t kMostUsual = 16;
  tagParts_.clear();
  for (;;) {
    while (k < length && text[k] == ' ') ++k;
    if (k >= length) return false;
    if (text[k] == '>' || text[k] == '/') {
      selfClosing = text[k] == '/';
      if (selfClosing && (k + 1 >= length || text[k + 1] != '>')) return false;
      end = selfClosing ? k + 1 : k;
      return true;
    }
    const unsigned nameStart = k;
    while (k < length && kNameBytes[static_cast<unsigned char>(text[k])]) ++k;
    if (k == nameStart || k + 1 >= length || text[k] != '=') return false;
    const char quote = text[k + 1];
    if (quote != '"' && quote != '\'') return false;
    const unsigned nameLength = k - nameStart;
    const unsigned valueStart = k + 2;
    bool plain = true;
    unsigned v = valueStart;
    for (; v < length; ++v) {
      const unsigned char kind = kValueBytes[static_cast<unsigned char>(text[v])];
      if (kind == kValuePlain) continue;
      if (text[v] == quote) break;
      if (kind == kValueAngle) return false;
      plain = false;
    }
    if (v >= length) return false;
    // A value in double quotes that stands in single quotes loses those too.
    if (quote == '"' && v - valueStart >= 2 && text[valueStart] == '\'' && text[v - 1] == '\'') return false;
    k = v + 1;
    if (k < length && text[k] != ' ' && text[k] != '>' && text[k] != '/') return false;
    const std::size_t count = tagParts_.size() / 2;
    if (count == kMostUsual) return false;
    for (std::size_t n = 0; n < count; ++n) {
      const XMLSpan& known = tagParts_[2 * n];
      if (known.length == nameLength && std::memcmp(known.bytes, text + nameStart, nameLength) == 0) return false;
    }
    tagParts_.push_back(XMLSpan{text + nameStart, nameLength});
    tagParts_.push_back(XMLSpan{text + valueStart, v - valueStart, plain});
  }
}

// The usual tag: a bare name, with a '/' before it (closing) or after it
// (empty), placed as the splitting of the whole tag would place it.
inline bool XML::PlaceBareTag(const char* name, unsigned length, bool closing, bool selfClosing) {
  if (!PendingText.empty()) TrimBeforeTag(PendingText, scanFrom_, scanTo_);
  if (closing && OpenElement) return CloseElement(name, length);
  XMLElement* element = XMLElement::NewRead(*readMemory_, name, length, nullptr, 0);
  return PlaceElement(element, selfClosing);
}

bool XML::ParseTagText(const char* p, unsigned length) {
  if (length == 0) {
    LogToViewer("XML::ParseTag empty tag");
    return false;
  }
  if (!PendingText.empty()) TrimBeforeTag(PendingText, scanFrom_, scanTo_);

  // The tag is looked at as the range [b, e) of its text.
  unsigned b = 0;
  unsigned e = length;
  const bool declaration = p[0] == '?';
  if (declaration) {
    b = 1;
    e = e >= 2 ? e - 1 : 1;
    if (e - b < 3 || std::memcmp(p + b, "xml", 3) != 0) {
      LogToViewer("XML::ParseTag no xml signature");
      return false;
    }
  }
  const bool closing = p[b] == '/' && b < e;
  if (closing) {
    if (e - b == 1) SubStr(string("/"), 1);  // logs that nothing follows the '/'
    ++b;
  }
  const bool selfClosing = e > b && p[e - 1] == '/';
  if (selfClosing) --e;

  if (e - b >= 8 && std::memcmp(p + b, "![CDATA[", 8) == 0) {
    if (e - b < 10 || p[e - 1] != ']' || p[e - 2] != ']') {
      LogToViewer("XML::ParseTag CDATA not closed correctly");
      return false;
    }
    if (!OpenElement) {
      LogToViewer("XML::ParseTag CDATA without enclosing element");
      return false;
    }
    OpenElement->SetCDATA(string(p + b + 8, e - b - 10));
    return true;
  }

  // Split into the name and the attribute tokens; blanks inside quotes split
  // nothing.
  char quote = 0;
  const unsigned nameEnd = ScanToken(p, b, e, quote).end;
  const char* const name = p + b;
  const unsigned nameLength = nameEnd - b;
  // A closing tag inside an open element only names what it closes: no
  // element is made for it (its attributes are still checked).
  const bool closesOpen = closing && OpenElement;
  tagParts_.clear();
  // A tag of many attributes finds the earlier ones of a name through an
  // index of the names it has read; a short one just looks along its list.
  constexpr size_t kIndexedFrom = 16;
  std::optional<std::unordered_map<std::string_view, unsigned>> names;
  unsigned i = nameEnd;
  while (i < e && p[i] == ' ') ++i;
  while (i < e) {
    const unsigned start = i;
    const TokenEnd token = ScanToken(p, i, e, quote);
    const unsigned end = token.end;
    unsigned eq = token.equals;
    if (eq == kNone) {
      // No '=' in the token: the message tells whether one follows later.
      const void* found = std::memchr(p + start, '=', e - start);
      eq = found ? static_cast<unsigned>(static_cast<const char*>(found) - p) : e;
      if (eq == e || std::memchr(p + start, '\0', eq - start)) {
        LogToViewer("no param set (kein '=') ");
        return false;
      }
      LogToViewer("no param set ('=' zuweit weg)");
      return false;
    }
    if (token.zeroBeforeEquals) {
      LogToViewer("no param set (kein '=') ");
      return false;
    }
    unsigned nameBegin = start, nameEnd = eq, valueBegin = eq + 1, valueEnd = end;
    Unquote(p, nameBegin, nameEnd, '"');
    Unquote(p, nameBegin, nameEnd, '\'');
    Unquote(p, valueBegin, valueEnd, '"');
    Unquote(p, valueBegin, valueEnd, '\'');
    if (!closesOpen) {
      const std::string_view attribute(p + nameBegin, nameEnd - nameBegin);
      const XMLSpan value{p + valueBegin, valueEnd - valueBegin};
      const unsigned count = static_cast<unsigned>(tagParts_.size() / 2);
      unsigned at = count;
      if (count < kIndexedFrom) {
        for (unsigned k = 0; k < count; ++k) {
          const XMLSpan& known = tagParts_[2 * k];
          if (std::string_view(known.bytes, known.length) == attribute) {
            at = k;
            break;
          }
        }
      } else {
        if (!names) {
          names.emplace();
          for (unsigned k = 0; k < count; ++k)
            names->emplace(std::string_view(tagParts_[2 * k].bytes, tagParts_[2 * k].length), k);
        }
        at = names->try_emplace(attribute, count).first->second;
      }
      if (at < count) {
        tagParts_[2 * at + 1] = value;  // a repeated name keeps its first place
      } else {
        tagParts_.push_back(XMLSpan{attribute.data(), static_cast<unsigned>(attribute.size())});
        tagParts_.push_back(value);
      }
    }
    i = end;
    while (i < e && p[i] == ' ') ++i;
  }
  if (quote) {
    LogToViewer("Parse error - no closing '\"'");
    return false;
  }

  if (schema_ && !IsKnownName(name, nameLength)) {
    LogToViewer("Unknown element type %s", string(name, nameLength).CStr());
    return false;
  }
  if (closesOpen) return CloseElement(name, nameLength);

  XMLElement* placed = XMLElement::NewRead(*readMemory_, name, nameLength, tagParts_.data(),
                                           static_cast<unsigned>(tagParts_.size() / 2));
  if (declaration) {
    declaration_ = *placed;
    declaration_.declaration_ = true;
    delete placed;
    return true;
  }
  if (!PlaceElement(placed, selfClosing)) return false;
  if (placed && placed->name_.Length() == 10 && placed->name_.Is("xs:include", 10)) {
    const string location = placed->Attribute("schemaLocation");
    if (location.Length() && !IncludeSchema(IncludePath(location))) {
      LogToViewer("xs::include (%s) failed", location.CStr());
      return false;
    }
  }
  return true;
}

// Hangs a new element into the tree as the open element dictates; the
// document owns it from here on.
inline bool XML::PlaceElement(XMLElement*& element, bool selfClosing) {
  if (!OpenElement) {
    // A top-level tag; a text with several keeps only the last of them.
    delete PendingTop;
    PendingTop = element;
    OpenElement = selfClosing ? nullptr : element;
    openLevel_ = selfClosing ? 0 : 1;
    if (schema_) AddKnownType(element);
    return true;
  }
  if (openLevel_ >= MaxNesting) {
    LogToViewer("XML::ParseTag nesting deeper than %u levels", MaxNesting);
    delete element;
    element = nullptr;
    return false;
  }
  AppendPending(OpenElement);
  if (schema_) AddKnownType(element);
  OpenElement->Append(element);
  if (!selfClosing) {
    OpenElement = element;
    ++openLevel_;
  }
  return true;
}

// A closing tag: the open element ends, and the text since the last tag is
// its content unless it is only blanks or the element holds CDATA.
inline bool XML::CloseElement(const char* name, unsigned length) {
  if (!OpenElement->name_.Is(name, length)) {
    LogToViewer("mismatching closed tag! (%s != %s)", OpenElement->Type().CStr(), string(name, length).CStr());
    return false;
  }
  if (!PendingText.empty()) {
    bool text = false;
    for (char c : PendingText)
      if (c != ' ') {
        text = true;
        break;
      }
    if (!OpenElement->cdata_ && text)
      OpenElement->AddReadContent(*readMemory_, PendingText.data(), static_cast<unsigned>(PendingText.size()));
    PendingText.clear();
  }
  OpenElement = OpenElement->Parent();
  --openLevel_;
  return true;
}

// ---- included schema files -------------------------------------------------

namespace {
// The files already included by any document, by their normalised full
// paths; never destroyed.
std::set<std::u16string>& IncludedFiles() {
  static std::set<std::u16string>* files = new std::set<std::u16string>();
  return *files;
}
// Includes in progress, one inside the other.
unsigned& IncludeNesting() {
  static unsigned nesting = 0;
  return nesting;
}
}  // namespace

// A file is read at most once per process, however its path is written.
// It is entered before it is read, so a file that (directly or through
// others) includes itself does not recurse; a failed read takes it out
// again. Includes nest only so deep.
bool XML::IncludeSchema(const string& path) {
  const std::u16string file = IncludedFileKey(path);
  if (!IncludedFiles().insert(file).second) return true;
  if (IncludeNesting() >= MaxIncludeNesting) {
    LogToViewer("xs:include nested deeper than %u files", MaxIncludeNesting);
    IncludedFiles().erase(file);
    return false;
  }
  ++IncludeNesting();
  XML part(false);
  const bool loaded = part.Load(path.CStr());
  --IncludeNesting();
  if (!loaded) {
    IncludedFiles().erase(file);
    return false;
  }
  part.root_.MoveChildrenTo(&root_);
  return true;
}
