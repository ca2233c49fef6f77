// The XML writer: elements and documents as indented text.
#include <vector>

#include "core/XML.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {
// The line break of everything the writer produces; never destroyed, so a
// document written during process exit still finds it.
string& NewLine() {
  static string* text = new string("\r\n");
  return *text;
}
}  // namespace

void XML::SetNewLine(const string& text) { NewLine() = text; }

namespace Vek::Strings {

// Where the writer's text goes: a string, or only a count of its bytes. The
// writer runs twice, counting first, so the text is built in a buffer of
// its final size instead of being copied as it grows.
class XMLTextOut {
 public:
  explicit XMLTextOut(string* out) : out_(out) {}
  void Add(const char* bytes, unsigned count) {
    if (out_)
      out_->AppendBytes(bytes, count);
    else
      size_ += count;
  }
  void Add(const string& text) { Add(text.CStr(), text.Length()); }
  void Add(const XMLText& text) { Add(text.Bytes(), text.Length()); }
  void Add(char c) { Add(&c, 1); }
  void Fill(unsigned count, char c) {
    if (out_)
      out_->Append(count, c);
    else
      size_ += count;
  }
  void AddEncoded(const XMLText& text) {
    if (out_) {
      XML::AppendEncoded(*out_, text.Bytes(), text.Length());
      return;
    }
    // Each special byte becomes '&', the entity's name and ';'.
    size_ += text.Length();
    const char* p = text.Bytes();
    for (unsigned i = 0; i < text.Length(); ++i) {
      switch (p[i]) {
        case '&': size_ += 4; break;  // &amp;
        case '<':
        case '>': size_ += 3; break;  // &lt; &gt;
        case '\'':
        case '"': size_ += 5; break;  // &apos; &quot;
        default: break;
      }
    }
  }
  uint64_t Size() const { return size_; }

 private:
  string* out_;
  uint64_t size_ = 0;
};

namespace {
// Runs write once to count the text's bytes and once to write it into a
// string reserved for them (one byte more, so the last append does not grow).
template <class Write>
string WriteMeasured(Write write) {
  XMLTextOut counter(nullptr);
  write(counter);
  string out;
  if (counter.Size() < 0xFFFFFFF0u) out.Reserve(static_cast<unsigned>(counter.Size()) + 1);
  XMLTextOut writer(&out);
  write(writer);
  return out;
}
}  // namespace

string XMLElement::ToString(unsigned indentWidth, bool lineBreak) const {
  const unsigned depth = Depth();
  return WriteMeasured([&](XMLTextOut& out) { AppendText(out, indentWidth, lineBreak, depth); });
}

// Writes one element's start: everything up to its first child, or the
// whole element when it has no children. True when children follow.
bool XMLElement::AppendStart(XMLTextOut& out, unsigned indent, bool lineBreak) const {
  const string& newLine = NewLine();
  out.Fill(indent, ' ');
  out.Add('<');
  if (declaration_) out.Add('?');
  if (IsCommentOrDocType()) {
    out.Add(content_);
    out.Add('>');
    if (lineBreak) out.Add(newLine);
    return false;
  }
  out.Add(name_);
  const HeldAttribute* attributes = Attributes();
  for (unsigned i = 0; i < AttributeCount(); ++i) {
    if (i || name_.Length()) out.Add(' ');
    out.Add(attributes[i].name);
    out.Add("=\"", 2);
    out.Add(attributes[i].value);
    out.Add('"');
  }
  if (declaration_) {
    out.Add("?>", 2);
    if (lineBreak) out.Add(newLine);
    return false;
  }
  if (!first_ && content_.Length() == 0) {
    out.Add(" />", 3);
    if (lineBreak) out.Add(newLine);
    return false;
  }
  out.Add('>');
  out.AddEncoded(content_);
  if (!first_) {
    AppendEnd(out, 0, lineBreak);
    return false;
  }
  if (lineBreak) out.Add(newLine);
  return true;
}

void XMLElement::AppendEnd(XMLTextOut& out, unsigned indent, bool lineBreak) const {
  out.Fill(indent, ' ');
  out.Add("</", 2);
  out.Add(name_);
  out.Add('>');
  if (lineBreak) out.Add(NewLine());
}

// Deep trees are written without recursion: a stack holds each open element
// with the next child to write.
void XMLElement::AppendText(XMLTextOut& out, unsigned indentWidth, bool lineBreak, unsigned depth) const {
  auto indentAt = [indentWidth](unsigned d) { return d >= 2 ? (d - 1) * indentWidth : 0; };
  if (!AppendStart(out, indentAt(depth), lineBreak)) return;
  struct Open {
    const XMLElement* element;
    const XMLElement* next;  // the next child to write
  };
  std::vector<Open> open{{this, first_}};
  while (!open.empty()) {
    Open& top = open.back();
    const unsigned d = depth + static_cast<unsigned>(open.size()) - 1;
    if (top.next) {
      const XMLElement* child = top.next;
      top.next = child->next_;
      if (child->AppendStart(out, indentAt(d + 1), true)) open.push_back({child, child->first_});
      continue;
    }
    // Only the outermost element may end without a line break.
    top.element->AppendEnd(out, indentAt(d), open.size() > 1 || lineBreak);
    open.pop_back();
  }
}

}  // namespace Vek::Strings

string XML::DeclarationToString() const { return declaration_.ToString(2, true); }

string XML::ToString(unsigned indentWidth, bool lineBreak) const {
  if (root_.ChildCount() == 0) return string();
  return Vek::Strings::WriteMeasured([&](Vek::Strings::XMLTextOut& out) {
    if (declaration_.Type().Length()) declaration_.AppendText(out, 2, true, 0);
    for (const XMLElement* top = root_.first_; top; top = top->next_) top->AppendText(out, indentWidth, lineBreak, 1);
  });
}
