// The XML writer: elements and documents as indented text.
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

string XMLElement::ToString(unsigned indentWidth, bool lineBreak) const {
  string out;
  AppendText(out, indentWidth, lineBreak, Depth());
  return out;
}

void XMLElement::AppendText(string& out, unsigned indentWidth, bool lineBreak, unsigned depth) const {
  const string& newLine = NewLine();
  const unsigned indent = depth >= 2 ? (depth - 1) * indentWidth : 0;
  out.Append(indent, ' ');
  out += '<';
  if (declaration_) out += '?';
  if (IsCommentOrDocType()) {
    out += content_;
    out += '>';
    if (lineBreak) out += newLine;
    return;
  }
  out += name_;
  for (unsigned i = 0; i < attributes_.size(); ++i) {
    if (i || name_.Length()) out += ' ';
    out += attributes_[i].name;
    out += "=\"";
    out += attributes_[i].value;
    out += '"';
  }
  if (declaration_) {
    out += "?>";
    if (lineBreak) out += newLine;
    return;
  }
  if (children_.empty() && content_.Length() == 0) {
    out += " />";
    if (lineBreak) out += newLine;
    return;
  }
  out += '>';
  out += XML::EncodeEntities(content_);
  if (!children_.empty()) {
    if (lineBreak) out += newLine;
    for (const XMLElement* child : children_) child->AppendText(out, indentWidth, true, depth + 1);
    out.Append(indent, ' ');
  }
  out += "</";
  out += name_;
  out += '>';
  if (lineBreak) out += newLine;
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
