// The XML document model: elements, attributes, searches, the iterator, the
// entity helpers and the debug dump.
#include "core/XML.h"

#include "core/Debug.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

using Vek::string;
using Vek::Strings::XMLElement;

namespace Vek {

namespace {
// Whether a byte is one the entities stand for.
bool IsSpecialByte(char c) { return c == '&' || c == '<' || c == '>' || c == '\'' || c == '"'; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(const char* a, const char* b, unsigned count) {
  for (unsigned i = 0; i < count; ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

struct Entity {
  char c;
  const char* name;  // between '&' and ';'
  unsigned length;
};
constexpr Entity kEntities[] = {{'&', "amp", 3}, {'<', "lt", 2}, {'>', "gt", 2}, {'\'', "apos", 4}, {'"', "quot", 4}};

// Whether decoding and encoding again give the same text: every special
// byte in it is the '&' of an entity written as the encoder writes it.
bool EncodesToItself(const char* p, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (!IsSpecialByte(p[i])) continue;
    if (p[i] != '&') return false;
    const Entity* found = nullptr;
    for (const Entity& e : kEntities)
      if (n - i - 1 >= e.length + 1 && std::memcmp(p + i + 1, e.name, e.length) == 0 && p[i + 1 + e.length] == ';') {
        found = &e;
        break;
      }
    if (!found) return false;
    i += found->length + 1;
  }
  return true;
}
}  // namespace

string ReplaceAllNoCase(const string& text, const string& find, const string& replacement) {
  string result;
  const unsigned n = find.Length();
  if (n == 0 || text.Length() < n) return text;
  unsigned p = 0;
  while (p + n <= text.Length()) {
    if (EqualNoCase(text.CStr() + p, find.CStr(), n)) {
      result += replacement;
      p += n;
    } else {
      result.AppendBytes(text.CStr() + p, 1);
      ++p;
    }
  }
  result.AppendBytes(text.CStr() + p, text.Length() - p);
  return result;
}

namespace Strings {

string SubStr(const string& text, unsigned offset, unsigned count) {
  const unsigned length = text.Length();
  if (offset >= length) LogToViewer("XMLParser: SubStr Offset zu gross!");
  if (count >= 1000000) LogToViewer("XMLParser: too long");
  if (static_cast<std::uint64_t>(offset) + count > length) LogToViewer("XMLParser: length is outside original string!");
  if (offset >= length) return string();
  return text.SubString(offset, count);
}

string SubStr(const string& text, unsigned offset) {
  if (offset >= text.Length()) LogToViewer("SubStr Offset zu gross!");
  return text.SubStringFrom(offset);
}

// ---- elements --------------------------------------------------------------

XMLElement::XMLElement(const string& name, const string& content) : content_(content), name_(name) {}

XMLElement::XMLElement(const char* name, unsigned length) : name_(name, length) {}

XMLElement::XMLElement(const XMLElement& other)
    : content_(other.content_),
      cdata_(other.cdata_),
      declaration_(other.declaration_),
      attributes_(other.attributes_),
      name_(other.name_) {
  AppendCopiesOf(other);
}

XMLElement& XMLElement::operator=(const XMLElement& other) {
  if (this == &other) return *this;
  name_ = other.name_;
  cdata_ = other.cdata_;
  content_ = other.content_;
  attributes_ = other.attributes_;
  declaration_ = other.declaration_;
  // The source may lie inside our own subtree: copy its children before ours go.
  std::vector<XMLElement*> copies;
  copies.reserve(other.children_.size());
  for (const XMLElement* child : other.children_) copies.push_back(child->Clone(true));
  DeleteChildren();
  for (XMLElement* copy : copies) AddChild(copy);
  return *this;
}

XMLElement::~XMLElement() {
  DeleteChildren();
  XML::ForgetKnownType(this);
}

// Deep trees are taken apart without recursion: each element's children are
// moved onto one work list before it is deleted, so every destructor meets
// an element without children.
void XMLElement::DeleteChildren() {
  if (children_.empty()) return;
  std::vector<XMLElement*> pending;
  pending.swap(children_);
  while (!pending.empty()) {
    XMLElement* element = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), element->children_.begin(), element->children_.end());
    element->children_.clear();
    delete element;
  }
}

void XMLElement::AppendCopiesOf(const XMLElement& source) {
  for (const XMLElement* child : source.children_) AddChild(child->Clone(true));
}

XMLElement* XMLElement::Clone(bool deep) const {
  XMLElement* copy = new XMLElement(name_, content_);
  copy->cdata_ = cdata_;
  copy->attributes_ = attributes_;
  if (deep) copy->AppendCopiesOf(*this);
  return copy;
}

void XMLElement::SetContent(const string& text, bool decode) {
  content_ = decode ? XML::DecodeEntities(text) : text;
  cdata_ = false;
}

void XMLElement::SetCDATA(const string& text) {
  content_ = text;
  cdata_ = true;
}

string XMLElement::Content(bool encode) const {
  if (!encode) return content_;
  if (cdata_) return string("![CDATA[") + content_ + "]]";
  return XML::EncodeEntities(content_);
}

string XMLElement::EncodedContent() const { return XML::EncodeEntities(content_); }

bool XMLElement::IsCommentOrDocType() const {
  if (name_.Length() != 0) return false;
  return content_.Compare(0, 3, "!--") == 0 || content_.Compare(0, 8, "!DOCTYPE") == 0;
}

unsigned XMLElement::Depth() const {
  unsigned depth = 0;
  for (const XMLElement* p = parent_; p; p = p->parent_) ++depth;
  return depth;
}

// ---- attributes ------------------------------------------------------------

const tXMLAttribute* XMLElement::FindAttribute(const string& name) const {
  for (const tXMLAttribute& a : attributes_)
    if (a.name == name) return &a;
  return nullptr;
}

void XMLElement::SetAttribute(const string& name, const string& value) {
  string encoded = XML::EncodeEntities(value);
  if (const tXMLAttribute* found = FindAttribute(name)) {
    const_cast<tXMLAttribute*>(found)->value = encoded;
    return;
  }
  attributes_.push_back(tXMLAttribute{name, std::move(encoded)});
}

void XMLElement::SetAttributeFromText(const char* name, unsigned nameLength, const char* value,
                                      unsigned valueLength, std::size_t at) {
  // Held encoded: a value that is already in the encoder's form is kept as
  // read; any other is decoded and encoded again, as SetAttribute would.
  string encoded = EncodesToItself(value, valueLength)
                       ? string(value, valueLength)
                       : XML::EncodeEntities(XML::DecodeEntities(string(value, valueLength)));
  if (at == kSearchAttribute) {
    for (tXMLAttribute& a : attributes_) {
      if (a.name.Length() == nameLength && std::memcmp(a.name.CStr(), name, nameLength) == 0) {
        a.value = std::move(encoded);
        return;
      }
    }
  } else if (at < attributes_.size()) {
    attributes_[at].value = std::move(encoded);
    return;
  }
  attributes_.push_back(tXMLAttribute{string(name, nameLength), std::move(encoded)});
}

void XMLElement::UpdateAttribute(const string& name, const string& value) { SetAttribute(name, value); }

string XMLElement::Attribute(const string& name) const {
  const tXMLAttribute* found = FindAttribute(name);
  return found ? XML::DecodeEntities(found->value) : string();
}

bool XMLElement::HasAttribute(const string& name) const { return FindAttribute(name) != nullptr; }

string XMLElement::AttributeName(unsigned index) const {
  return index < attributes_.size() ? attributes_[index].name : string();
}

string XMLElement::AttributeValue(unsigned index) const {
  return index < attributes_.size() ? XML::DecodeEntities(attributes_[index].value) : string();
}

// ---- children --------------------------------------------------------------

XMLElement* XMLElement::CreateChild(const string& name, const string& content) {
  XMLElement* child = new XMLElement(name, content);
  AddChild(child);
  return child;
}

void XMLElement::AddChild(XMLElement* element) {
  if (!element) return;
  element->parent_ = this;
  // Room for a few children at once rather than one, two, then four.
  if (children_.empty()) children_.reserve(4);
  element->index_ = children_.size();
  children_.push_back(element);
}

// The place a child keeps of itself in its parent's list is checked before
// it is trusted; the list is only searched when it does not hold.
std::size_t XMLElement::IndexOf(const XMLElement* child) const {
  if (!child) return children_.size();
  if (child->parent_ == this && child->index_ < children_.size() && children_[child->index_] == child)
    return child->index_;
  return static_cast<std::size_t>(std::find(children_.begin(), children_.end(), child) - children_.begin());
}

XMLElement* XMLElement::NextSibling(const XMLElement* child) const {
  const std::size_t at = IndexOf(child);
  return at + 1 < children_.size() ? children_[at + 1] : nullptr;
}

void XMLElement::DeleteChild(XMLElement* element) {
  const std::size_t at = IndexOf(element);
  if (at >= children_.size()) return;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  for (std::size_t i = at; i < children_.size(); ++i) children_[i]->index_ = i;
  delete element;
}

void XMLElement::MoveChildrenTo(XMLElement* target) {
  if (!target || target == this) return;
  std::vector<XMLElement*> moving;
  moving.swap(children_);
  for (XMLElement* child : moving) target->AddChild(child);
}

void XMLElement::Clear() {
  DeleteChildren();
  attributes_.clear();
  declaration_ = false;
}

// ---- searches --------------------------------------------------------------

XMLElement* XMLElement::FindElement(const string& name) const {
  if (name_ == name) return const_cast<XMLElement*>(this);
  for (const XMLElement* child : children_)
    if (XMLElement* found = child->FindElement(name)) return found;
  return nullptr;
}

string XMLElement::PathContent(const string& path, bool encode) const {
  const XMLElement* at = this;
  string rest = path;
  for (unsigned dot = rest.Find('.'); dot != string::npos; dot = rest.Find('.')) {
    at = at->FindElement(rest.SubString(0, dot));
    if (!at) return string();
    rest = rest.SubStringFrom(dot + 1);
  }
  at = at->FindElement(rest);
  return at ? at->Content(encode) : string();
}

// A dotted path walks down one level per part, each part naming a child of
// the element reached so far; a path without a dot is a plain search.
XMLElement* XMLElement::FindPath(const string& path) const {
  if (path.Find('.') == string::npos) return FindElement(path);
  const XMLElement* at = this;
  string rest = path;
  while (at) {
    const unsigned dot = rest.Find('.');
    const string part = dot == string::npos ? rest : rest.SubString(0, dot);
    const XMLElement* next = nullptr;
    for (const XMLElement* child : at->children_)
      if (child->name_ == part) {
        next = child;
        break;
      }
    at = next;
    if (dot == string::npos) break;
    rest = rest.SubStringFrom(dot + 1);
  }
  return const_cast<XMLElement*>(at);
}

// ---- debug dump ------------------------------------------------------------

void XMLElement::Dump(const string& indent) const {
  LogToViewer("%s", indent.CStr());
  LogToViewer("Element %s (%x)", name_.CStr(), static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
  if (content_.Length()) LogToViewer("   Content %s", content_.CStr());
  for (const tXMLAttribute& a : attributes_) LogToViewer(" %s=%s", a.name.CStr(), a.value.CStr());
  LogToViewer("%s", "");
  const string inner = indent + "  ";
  for (const XMLElement* child : children_) child->Dump(inner);
  LogToViewer("%s", indent.CStr());
  LogToViewer("/Element %s", name_.CStr());
}

}  // namespace Strings
}  // namespace Vek

// ---- iterator --------------------------------------------------------------

XMLIterator XMLIterator::NextSibling() const {
  if (!element_ || !element_->Parent()) return XMLIterator();
  return XMLIterator(element_->Parent()->NextSibling(element_));
}

XMLIterator XMLIterator::Next() const {
  if (!element_) return XMLIterator();
  if (XMLElement* child = element_->FirstChild()) return XMLIterator(child);
  for (XMLElement* at = element_; at; at = at->Parent()) {
    XMLIterator sibling = XMLIterator(at).NextSibling();
    if (sibling.Element()) return sibling;
  }
  return XMLIterator();
}

// ---- document --------------------------------------------------------------

XML::XML(bool schema) : schema_(schema) {
  if (schema_) RegisterSchemaNames();
}

XML::XML(const XML& other) { *this = other; }

XML& XML::operator=(const XML& other) {
  if (this == &other) return *this;
  Clear();
  basePath_ = other.basePath_;
  schema_ = other.schema_;
  root_.attributes_ = other.root_.attributes_;
  root_.AppendCopiesOf(other.root_);
  return *this;
}

XML::~XML() { Clear(); }

void XML::Clear() {
  // Outside a parse the pending top element is one of the root's children
  // (XML::InsertElement); it goes with them.
  if (PendingTop && PendingTop->Parent() != &root_) delete PendingTop;
  PendingTop = nullptr;
  OpenElement = nullptr;
  openLevel_ = 0;
  root_.DeleteChildren();
  declaration_ = XMLElement();
  docType_.Clear();
}

XMLElement* XML::CreateElement(const string& name, const string& content) {
  return root_.CreateChild(name, content);
}

void XML::AddElement(XMLElement* element) { root_.AddChild(element); }

void XML::InsertElement(XMLElement* parent, XMLElement* element) {
  if (!element) return;
  AddKnownType(element);
  if (parent) {
    parent->AddChild(element);
  } else if (PendingTop) {
    PendingTop->AddChild(element);
  } else {
    PendingTop = element;
    if (ParseDepth == 0) root_.AddChild(element);
  }
}

string XML::ListEntry(unsigned index) const { return index < list_.size() ? list_[index] : string(); }

void XML::RemoveListEntry(unsigned index) {
  if (index < list_.size()) list_.erase(list_.begin() + index);
}

XMLElement* XML::FindElement(const string& name) const {
  for (const XMLElement* top : root_.children_)
    if (XMLElement* found = top->FindElement(name)) return found;
  return nullptr;
}

XMLElement* XML::FindPath(const string& path) const {
  for (XMLIterator it = Begin(); it.Element(); it = it.Next())
    if (XMLElement* found = it->FindPath(path)) return found;
  return nullptr;
}

void XML::Dump() const {
  LogToViewer("XML-Tree-Dump:\n============\n");
  root_.Dump(string());
}

// ---- entities --------------------------------------------------------------

void XML::AppendEncoded(string& out, const string& text) {
  const char* p = text.CStr();
  const unsigned n = text.Length();
  unsigned run = 0;  // start of the bytes not yet copied
  for (unsigned i = 0; i < n; ++i) {
    if (!Vek::IsSpecialByte(p[i])) continue;
    for (const Vek::Entity& e : Vek::kEntities) {
      if (p[i] != e.c) continue;
      out.AppendBytes(p + run, i - run);
      out += '&';
      out.AppendBytes(e.name, e.length);
      out += ';';
      run = i + 1;
      break;
    }
  }
  out.AppendBytes(p + run, n - run);
}

string XML::EncodeEntities(const string& text) {
  const char* p = text.CStr();
  unsigned count = 0;
  for (unsigned i = 0; i < text.Length(); ++i)
    if (Vek::IsSpecialByte(p[i])) ++count;
  if (count == 0) return text;
  string out;
  out.Reserve(text.Length() + 5 * count);
  AppendEncoded(out, text);
  return out;
}

// One pass from left to right: a decoded ampersand is never read again, so
// "&amp;lt;" gives "&lt;".
string XML::DecodeEntities(const string& text) {
  if (std::memchr(text.CStr(), '&', text.Length()) == nullptr) return text;
  string out;
  AppendDecoded(out, text.CStr(), text.Length());
  return out;
}

namespace {
// Decodes p[0, n) from left to right, handing runs of plain bytes and the
// characters of the entities to put(bytes, count).
template <typename Put>
void DecodeInto(const char* p, unsigned n, Put&& put) {
  unsigned run = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (p[i] != '&') continue;
    for (const Vek::Entity& e : Vek::kEntities) {
      if (n - i - 1 < e.length + 1 || p[i + 1 + e.length] != ';') continue;
      if (!Vek::EqualNoCase(p + i + 1, e.name, e.length)) continue;
      put(p + run, i - run);
      put(&e.c, 1);
      i += e.length + 1;
      run = i + 1;
      break;
    }
  }
  put(p + run, n - run);
}
}  // namespace

void XML::AppendDecoded(string& out, const char* p, unsigned n) {
  if (!std::memchr(p, '&', n)) {
    out.AppendBytes(p, n);
    return;
  }
  // Decoding never lengthens a text: a short one is gathered on the stack
  // and appended in one piece; a long one gets room for all of it first.
  char gathered[256];
  if (n <= sizeof gathered) {
    unsigned used = 0;
    DecodeInto(p, n, [&](const char* bytes, unsigned count) {
      if (count) std::memcpy(gathered + used, bytes, count);
      used += count;
    });
    out.AppendBytes(gathered, used);
    return;
  }
  if (out.Capacity() < out.Length() + n + 1) out.Reserve(out.Length() + n + 1);
  DecodeInto(p, n, [&](const char* bytes, unsigned count) { out.AppendBytes(bytes, count); });
}
