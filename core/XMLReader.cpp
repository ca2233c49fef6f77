// The XML reader: a forgiving one-pass tag scanner and the tag parser that
// turns each tag into an element, a declaration or a CDATA content.
#include "core/XML.h"

#include "core/Debug.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

bool StartsWith(const string& text, const char* prefix) {
  const unsigned n = static_cast<unsigned>(std::strlen(prefix));
  return text.Length() >= n && std::memcmp(text.CStr(), prefix, n) == 0;
}

// The pending text is a std::string: trimming it never allocates.
void TrimTrailingRun(std::string& text, char c) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == c) --n;
  text.resize(n);
}

void TrimBlanks(std::string& text) {
  size_t back = text.size();
  while (back > 0 && text[back - 1] == ' ') --back;
  text.resize(back);
  size_t front = 0;
  while (front < text.size() && text[front] == ' ') ++front;
  if (front) text.erase(0, front);
}

// What a tag does to the text before it: blanks off both ends, then a run
// of line feeds and a run of carriage returns off the end. The text is only
// touched when something goes.
void TrimBeforeTag(std::string& text) {
  size_t back = text.size();
  while (back > 0 && text[back - 1] == ' ') --back;
  size_t front = 0;
  while (front < back && text[front] == ' ') ++front;
  while (back > front && text[back - 1] == '\n') --back;
  while (back > front && text[back - 1] == '\r') --back;
  if (back < text.size()) text.resize(back);
  if (front) text.erase(0, front);
}

bool NameIs(const string& name, const char* text) {
  const size_t n = std::strlen(text);
  return name.Length() == n && std::memcmp(name.CStr(), text, n) == 0;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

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

bool XML::RunParse(const char* text, unsigned length) {
  OpenElement = nullptr;
  PendingTop = nullptr;
  openLevel_ = 0;
  ++ParseDepth;
  struct ReadScope {
    ReadScope() { XMLElement::BeginRead(); }
    ~ReadScope() { XMLElement::EndRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
  };
  bool ok;
  {
    const ReadScope scope;
    ok = Scan(text, length);
  }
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

// A "<!" construct that is not CDATA: a comment runs to "-->", anything else
// (DOCTYPE) to the first '>' outside brackets. pos stands on the '!' and is
// left on the '>' (or at the end of the text when there is none).
void XML::TakeBangConstruct(const char* text, unsigned length, unsigned& pos) {
  const unsigned start = pos;
  unsigned end = length;  // index of the closing '>'
  if (length - start >= 3 && std::memcmp(text + start, "!--", 3) == 0) {
    for (unsigned i = start + 3; i + 2 < length; ++i)
      if (text[i] == '-' && text[i + 1] == '-' && text[i + 2] == '>') {
        end = i + 2;
        break;
      }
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
  if (end == length) {  // the text ended inside the construct: dropped
    pos = length - 1;
    return;
  }
  pos = end;
  const string construct(text + start, end - start);
  const unsigned blank = construct.Find(' ');
  if (blank == 8 && StartsWith(construct, "!DOCTYPE")) docType_ = construct.SubStringFrom(blank + 1);
  root_.CreateChild(string(), construct);
}

bool XML::Scan(const char* text, unsigned length) {
  PendingText.clear();
  bool inTag = false;
  bool inCDATA = false;
  unsigned tagStart = 0;
  for (unsigned i = 0; i < length; ++i) {
    const char c = text[i];
    if (inCDATA) {
      if (c == ']' && i + 1 < length && text[i + 1] == ']') {
        inCDATA = false;
        ++i;
      }
      continue;
    }
    if (inTag && i > tagStart && c != '<' && c != '>') {
      // Inside a tag only '<' and '>' matter: the bytes before them are skipped whole.
      i = FindAngle(text, i + 1, length) - 1;
      continue;
    }
    if (inTag && c == '!' && i == tagStart) {
      if (length - i >= 8 && std::memcmp(text + i, "![CDATA[", 8) == 0) {
        inCDATA = true;
        i += 7;
      } else {
        inTag = false;
        TakeBangConstruct(text, length, i);
      }
      continue;
    }
    if (c == '<') {
      if (inTag) {
        LogToViewer("Parse Error: Tag not closed %s", string(text + tagStart, i - tagStart).CStr());
        return false;
      }
      inTag = true;
      tagStart = i + 1;
    } else if (c == '>') {
      if (!inTag) {
        PendingText += c;
        continue;
      }
      inTag = false;
      if (!ParseTagText(text + tagStart, i - tagStart)) {
        LogToViewer("Error parsing tag (%s)", string(text + tagStart, i - tagStart).CStr());
        return false;
      }
      PendingText.clear();
    } else if (!inTag) {
      // Runs of text are copied as a whole rather than byte by byte.
      const unsigned j = FindAngle(text, i + 1, length);
      PendingText.append(text + i, j - i);
      i = j - 1;
    }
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

void XML::AppendPending(XMLElement* element) {
  element->cdata_ = false;
  if (PendingText.empty()) return;
  AppendDecoded(element->content_, PendingText.data(), static_cast<unsigned>(PendingText.size()));
  PendingText.clear();
}

bool XML::ParseTag(const string& tagText) { return ParseTagText(tagText.CStr(), tagText.Length()); }

bool XML::ParseTagText(const char* p, unsigned length) {
  if (length == 0) {
    LogToViewer("XML::ParseTag empty tag");
    return false;
  }
  TrimBeforeTag(PendingText);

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
  auto scanToken = [&](unsigned i) {
    for (; i < e; ++i) {
      if (quote) {
        if (p[i] == quote) quote = 0;
      } else if (IsQuote(p[i])) {
        quote = p[i];
      } else if (p[i] == ' ') {
        break;
      }
    }
    return i;
  };
  unsigned i = scanToken(b);
  const char* const name = p + b;
  const unsigned nameLength = i - b;
  // A closing tag inside an open element only names what it closes: no
  // element is made for it (its attributes are still checked).
  const bool closesOpen = closing && OpenElement;
  std::unique_ptr<XMLElement> element(closesOpen ? nullptr : new XMLElement(name, nameLength));
  while (i < e && p[i] == ' ') ++i;
  // A tag of many attributes finds the earlier ones of a name through an
  // index of the names it has read; a short one just looks along its list.
  constexpr size_t kIndexedFrom = 16;
  bool indexed = false;
  std::unordered_map<std::string_view, size_t> names;
  if (element && i < e) {
    size_t equals = 0;
    for (const char* q = p + i; (q = static_cast<const char*>(std::memchr(q, '=', p + e - q))) != nullptr; ++q)
      ++equals;
    element->attributes_.reserve(equals);
    indexed = equals >= kIndexedFrom;
  }
  while (i < e) {
    const unsigned start = i;
    const unsigned end = scanToken(i);
    const void* found = std::memchr(p + start, '=', e - start);
    const unsigned eq = found ? static_cast<unsigned>(static_cast<const char*>(found) - p) : e;
    if (eq == e || std::memchr(p + start, '\0', eq - start)) {
      LogToViewer("no param set (kein '=') ");
      return false;
    }
    if (eq >= end) {
      LogToViewer("no param set ('=' zuweit weg)");
      return false;
    }
    unsigned nameBegin = start, nameEnd = eq, valueBegin = eq + 1, valueEnd = end;
    Unquote(p, nameBegin, nameEnd, '"');
    Unquote(p, nameBegin, nameEnd, '\'');
    Unquote(p, valueBegin, valueEnd, '"');
    Unquote(p, valueBegin, valueEnd, '\'');
    if (element) {
      size_t at = XMLElement::kSearchAttribute;
      if (indexed) {
        const auto [known, fresh] = names.try_emplace(std::string_view(p + nameBegin, nameEnd - nameBegin),
                                                      element->attributes_.size());
        at = fresh ? XMLElement::kNewAttribute : known->second;
      }
      element->SetAttributeFromText(p + nameBegin, nameEnd - nameBegin, p + valueBegin, valueEnd - valueBegin, at);
    }
    i = end;
    while (i < e && p[i] == ' ') ++i;
  }
  if (quote) {
    LogToViewer("Parse error - no closing '\"'");
    return false;
  }

  if (!IsKnownName(name, nameLength)) {
    LogToViewer("Unknown element type %s", string(name, nameLength).CStr());
    return false;
  }
  if (closesOpen) return CloseElement(name, nameLength);

  if (declaration) {
    declaration_ = *element;
    declaration_.declaration_ = true;
    return true;
  }
  XMLElement* placed = element.release();
  if (!PlaceElement(placed, selfClosing)) return false;
  if (placed && NameIs(placed->name_, "xs:include")) {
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
bool XML::PlaceElement(XMLElement*& element, bool selfClosing) {
  if (!OpenElement) {
    // A top-level tag; a text with several keeps only the last of them.
    delete PendingTop;
    PendingTop = element;
    OpenElement = selfClosing ? nullptr : element;
    openLevel_ = selfClosing ? 0 : 1;
    AddKnownType(element);
    return true;
  }
  if (openLevel_ >= MaxNesting) {
    LogToViewer("XML::ParseTag nesting deeper than %u levels", MaxNesting);
    delete element;
    element = nullptr;
    return false;
  }
  AppendPending(OpenElement);
  AddKnownType(element);
  OpenElement->AddChild(element);
  if (!selfClosing) {
    OpenElement = element;
    ++openLevel_;
  }
  return true;
}

// A closing tag: the open element ends, and the text since the last tag is
// its content unless it is only blanks or the element holds CDATA.
bool XML::CloseElement(const char* name, unsigned length) {
  const string& open = OpenElement->name_;
  if (open.Length() != length || std::memcmp(open.CStr(), name, length) != 0) {
    LogToViewer("mismatching closed tag! (%s != %s)", open.CStr(), string(name, length).CStr());
    return false;
  }
  bool text = false;
  for (char c : PendingText)
    if (c != ' ') text = true;
  if (!OpenElement->cdata_ && text)
    AppendDecoded(OpenElement->content_, PendingText.data(), static_cast<unsigned>(PendingText.size()));
  PendingText.clear();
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
unsigned g_includeNesting = 0;
}  // namespace

// A file is read at most once per process, however its path is written.
// It is entered before it is read, so a file that (directly or through
// others) includes itself does not recurse; a failed read takes it out
// again. Includes nest only so deep.
bool XML::IncludeSchema(const string& path) {
  const std::u16string file = IncludedFileKey(path);
  if (!IncludedFiles().insert(file).second) return true;
  if (g_includeNesting >= MaxIncludeNesting) {
    LogToViewer("xs:include nested deeper than %u files", MaxIncludeNesting);
    IncludedFiles().erase(file);
    return false;
  }
  ++g_includeNesting;
  XML part(false);
  const bool loaded = part.Load(path.CStr());
  --g_includeNesting;
  if (!loaded) {
    IncludedFiles().erase(file);
    return false;
  }
  part.root_.MoveChildrenTo(&root_);
  return true;
}
