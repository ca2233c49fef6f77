// The XML writer: elements and documents as indented text.
#include "core/XML.h"

#include <vector>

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

string XMLElement::ToString(unsigned indentWidth, bool lineBreak) const {
  string out;
  AppendText(out, indentWidth, lineBreak, Depth());
  return out;
}

// Writes one element's start: everything up to its first child, or the
// whole element when it has no children. True when children follow.
bool XMLElement::AppendStart(string& out, unsigned indent, bool lineBreak) const {
  const string& newLine = NewLine();
  out.Append(indent, ' ');
  out += '<';
  if (declaration_) out += '?';
  if (IsCommentOrDocType()) {
    out += content_;
    out += '>';
    if (lineBreak) out += newLine;
    return false;
  }
  out += name_;
  for (unsigned i = 0; i < attributes_.size(); ++i) {
    if (i || name_.Length()) out += ' ';
    out += attributes_[i].name;
    out.AppendBytes("=\"", 2);
    out += attributes_[i].value;
    out += '"';
  }
  if (declaration_) {
    out.AppendBytes("?>", 2);
    if (lineBreak) out += newLine;
    return false;
  }
  if (children_.empty() && content_.Length() == 0) {
    out.AppendBytes(" />", 3);
    if (lineBreak) out += newLine;
    return false;
  }
  out += '>';
  XML::AppendEncoded(out, content_);
  if (children_.empty()) {
    AppendEnd(out, 0, lineBreak);
    return false;
  }
  if (lineBreak) out += newLine;
  return true;
}

void XMLElement::AppendEnd(string& out, unsigned indent, bool lineBreak) const {
  out.Append(indent, ' ');
  out.AppendBytes("</", 2);
  out += name_;
  out += '>';
  if (lineBreak) out += NewLine();
}

// Deep trees are written without recursion: a stack holds each open element
// with the next child to write.
void XMLElement::AppendText(string& out, unsigned indentWidth, bool lineBreak, unsigned depth) const {
  auto indentAt = [indentWidth](unsigned d) { return d >= 2 ? (d - 1) * indentWidth : 0; };
  if (!AppendStart(out, indentAt(depth), lineBreak)) return;
  struct Open {
    const XMLElement* element;
    std::size_t next;
  };
  std::vector<Open> open{{this, 0}};
  while (!open.empty()) {
    Open& top = open.back();
    const unsigned d = depth + static_cast<unsigned>(open.size()) - 1;
    if (top.next < top.element->children_.size()) {
      const XMLElement* child = top.element->children_[top.next++];
      if (child->AppendStart(out, indentAt(d + 1), true)) open.push_back({child, 0});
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
  string out;
  if (root_.ChildCount() == 0) return out;
  if (declaration_.Type().Length()) declaration_.AppendText(out, 2, true, 0);
  for (const XMLElement* top : root_.children_) top->AppendText(out, indentWidth, lineBreak, 1);
  return out;
}
