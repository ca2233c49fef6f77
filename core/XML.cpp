// The XML document model: elements, attributes, searches, the iterator, the
// entity helpers and the debug dump.
#include "core/XML.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/Debug.h"
#include "platform/AsciiCase.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace Vek {

namespace {
// Whether a byte is one the entities stand for.
constexpr auto kSpecialBytes = [] {
  std::array<bool, 256> special{};
  for (const unsigned char c : {'&', '<', '>', '\'', '"'}) special[c] = true;
  return special;
}();
// The cast matters where char is signed: a byte above 127 would otherwise index before the table.
bool IsSpecialByte(char c) { return kSpecialBytes[static_cast<unsigned char>(c)]; }

bool EqualNoCase(const char* a, const char* b, unsigned count) {
  return Platform::EqualAsciiNoCase(std::string_view(a, count), std::string_view(b, count));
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
    // Names are compared with case here, since the encoder writes them in lower case: "&AMP;"
    // decodes, but does not come back as it was. The length test comes first so that no byte past
    // n is read.
    for (const Entity& e : kEntities)
      if (n - i - 1 >= e.length + 1 && std::memcmp(p + i + 1, e.name, e.length) == 0 && p[i + 1 + e.length] == ';') {
        found = &e;
        break;
      }
    if (!found) return false;
    // Lands on the ';' and the loop steps past it: in "a&amp;b" the ampersand is at 1, i becomes 5
    // and goes on at 6.
    i += found->length + 1;
  }
  return true;
}
}  // namespace

string ReplaceAllNoCase(const string& text, const string& find, const string& replacement) {
  string result;
  const unsigned n = find.Length();
  // An empty search text would match everywhere without moving p forward, so the text goes back
  // unchanged.
  if (n == 0 || text.Length() < n) return text;
  unsigned p = 0;
  // Matches are taken from left to right without overlap, and inserted text is not searched again:
  // replacing "aa" by "x" in "aAa" gives "xa".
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
  // The checks report to the log and do not stop the call; an offset at or past the end alone
  // leads to an early empty result.
  if (offset >= length) LogToViewer("XMLParser: SubStr Offset zu gross!");
  if (count >= 1000000) LogToViewer("XMLParser: too long");
  // The sum is made in 64 bits, because offset 2 with count 4294967295 would wrap to 1 and pass
  // the test.
  if (static_cast<std::uint64_t>(offset) + count > length) LogToViewer("XMLParser: length is outside original string!");
  if (offset >= length) return string();
  return text.SubString(offset, count);
}

string SubStr(const string& text, unsigned offset) {
  if (offset >= text.Length()) LogToViewer("SubStr Offset zu gross!");
  return text.SubStringFrom(offset);
}

// ---- texts -----------------------------------------------------------------

void XMLText::Assign(const char* bytes, unsigned length) {
  if (length == 0) {
    Clear();
  } else if (Room() >= length) {
    std::memmove(Data(), bytes, length);  // the bytes may be its own
    // The length stands in the four bytes before the text; the room of the block stays as it was,
    // so a later longer text can still fit.
    PutWord(Data() - 4, length);
  } else {
    char* block = static_cast<char*>(std::malloc(kBlockHeader + std::size_t{length}));
    if (!block) throw std::bad_alloc();
    // A block begins with two words, its room and then its length, followed by the bytes. A text
    // assigned whole gets no spare room.
    PutWord(block, length);
    PutWord(block + 4, length);
    std::memcpy(block + kBlockHeader, bytes, length);
    // The old block goes after the copy, since the bytes may lie in it.
    Clear();
    bits_ = reinterpret_cast<std::uintptr_t>(block + kBlockHeader) | kOwnBlock;
  }
}

// Returns the place behind the present text where count more bytes may be written. The length is
// left as it is: the caller reports what it really wrote through Grew.
char* XMLText::MakeRoom(unsigned count) {
  const unsigned length = Length();
  const unsigned room = Room();
  // A text without a block of its own, such as one referring to read memory, is first copied into
  // one, so the shared bytes are not written to.
  if (!HasBlock() || room - length < count) {
    const std::uint64_t need = std::uint64_t{length} + count;
    if (need > UINT32_MAX) throw std::bad_alloc();
    // Doubling keeps repeated appends cheap: room 10, length 8 and count 5 need 13 and get 20.
    // Near the 32-bit limit the size is capped, while need itself still fits.
    const std::uint64_t doubled = std::max<std::uint64_t>(2 * std::uint64_t{room}, need);
    const auto size = static_cast<unsigned>(std::min<std::uint64_t>(doubled, UINT32_MAX));
    char* block = static_cast<char*>(std::malloc(kBlockHeader + std::size_t{size}));
    if (!block) throw std::bad_alloc();
    PutWord(block, size);
    PutWord(block + 4, length);
    if (length) std::memcpy(block + kBlockHeader, Data(), length);
    Clear();
    bits_ = reinterpret_cast<std::uintptr_t>(block + kBlockHeader) | kOwnBlock;
  }
  return Data() + length;
}

// The stored pointer aims at the text, so the header is stepped back over to reach the address
// malloc gave.
void XMLText::FreeBlock() { std::free(Data() - kBlockHeader); }

// ---- elements --------------------------------------------------------------

XMLElement::XMLElement(const string& name, const string& content) {
  content_.Assign(content);
  name_.Assign(name);
}

XMLElement::XMLElement(const XMLElement& other) : cdata_(other.cdata_), declaration_(other.declaration_) {
  content_.Assign(other.content_.Bytes(), other.content_.Length());
  name_.Assign(other.name_.Bytes(), other.name_.Length());
  CopyAttributesOf(other);
  AppendCopiesOf(other);
}

// Replaces name, content, attributes, flags and children; the element's own place among its
// parent's children is left alone.
XMLElement& XMLElement::operator=(const XMLElement& other) {
  if (this == &other) return *this;
  name_.Assign(other.name_.Bytes(), other.name_.Length());
  cdata_ = other.cdata_;
  content_.Assign(other.content_.Bytes(), other.content_.Length());
  CopyAttributesOf(other);
  declaration_ = other.declaration_;
  // The source may lie inside our own subtree: copy its children before ours go.
  std::vector<XMLElement*> copies;
  copies.reserve(other.childCount_);
  for (const XMLElement* child = other.first_; child; child = child->next_) copies.push_back(child->Clone(true));
  DeleteChildren();
  for (XMLElement* copy : copies) Append(copy);
  return *this;
}

// The search for known types naming this element is skipped until the flag says that some type
// refers to an element at all.
XMLElement::~XMLElement() {
  if (first_) DeleteChildren();
  if (XML::typesReferToElements_.load(std::memory_order_relaxed)) XML::ForgetKnownType(this);
  if (attributes_) ClearAttributes();
}

void XMLElement::AddReadContent(XMLReadMemory& memory, const char* text, unsigned length) {
  if (length == 0) return;
  if (content_.Length() == 0) {
    // A read text: its length, then its bytes (decoding never lengthens).
    char* at = memory.Cut(XMLText::ReadRoom(length));
    const unsigned decoded = XML::DecodeTo(at + 4, text, length);
    std::memcpy(at, &decoded, 4);
    // The element now points into the read's memory, which must stay in place for as long as this
    // text is referred to.
    content_.Refer(at + 4);
    return;
  }
  // A further piece, for instance text after a child element, is decoded behind the first one,
  // which MakeRoom moves into a block of the element's own.
  content_.Grew(XML::DecodeTo(content_.MakeRoom(length), text, length));
}

void XMLElement::AppendCopiesOf(const XMLElement& source) {
  for (const XMLElement* child = source.first_; child; child = child->next_) Append(child->Clone(true));
}

// The copy has no parent and belongs to the caller until it is appended somewhere. With deep false
// it carries the attributes but no children.
XMLElement* XMLElement::Clone(bool deep) const {
  XMLElement* copy = new XMLElement();
  copy->name_.Assign(name_.Bytes(), name_.Length());
  copy->content_.Assign(content_.Bytes(), content_.Length());
  copy->cdata_ = cdata_;
  copy->CopyAttributesOf(*this);
  if (deep) copy->AppendCopiesOf(*this);
  return copy;
}

void XMLElement::SetContent(const string& text, bool decode) {
  if (decode && text.Length()) {
    content_.Clear();
    // MakeRoom runs first and gives the target, DecodeTo fills it and returns the decoded count,
    // and Grew then sets the length by that count.
    content_.Grew(XML::DecodeTo(content_.MakeRoom(text.Length()), text.CStr(), text.Length()));
  } else {
    content_.Assign(text);
  }
  cdata_ = false;
}

void XMLElement::SetCDATA(const string& text) {
  content_.Assign(text);
  cdata_ = true;
}

string XMLElement::Content(bool encode) const {
  if (!encode) return content_.String();
  // CDATA text is given without entities and without the outer angle brackets: "a<b" comes back as
  // "![CDATA[a<b]]".
  if (cdata_) return string("![CDATA[") + content_.String() + "]]";
  return EncodedContent();
}

string XMLElement::EncodedContent() const {
  string out;
  XML::AppendEncoded(out, content_.Bytes(), content_.Length());
  return out;
}

bool XMLElement::IsCommentOrDocType() const {
  if (name_.Length() != 0) return false;
  const unsigned n = content_.Length();
  const char* p = content_.Bytes();
  // Comments and document types are kept as elements without a name, whose content starts right
  // after the '<'. The lengths are tested before memcmp so that a short content is not read past
  // its end.
  return (n >= 3 && std::memcmp(p, "!--", 3) == 0) || (n >= 8 && std::memcmp(p, "!DOCTYPE", 8) == 0);
}

unsigned XMLElement::Depth() const {
  unsigned depth = 0;
  for (const XMLElement* p = parent_; p; p = p->parent_) ++depth;
  return depth;
}

// ---- attributes ------------------------------------------------------------

const XMLElement::HeldAttribute* XMLElement::FindAttribute(const string& name) const {
  const unsigned count = AttributeCount();
  const HeldAttribute* held = Attributes();
  for (unsigned i = 0; i < count; ++i)
    if (held[i].name == name) return &held[i];
  return nullptr;
}

XMLElement::HeldAttribute& XMLElement::AddAttribute() {
  const unsigned count = AttributeCount();
  // Room 0 marks a list that lies in the read's memory (see PutReadAttributes): it cannot grow in
  // place, so the first added attribute moves it to the heap.
  if (!attributes_ || attributes_->room == 0 || attributes_->count == attributes_->room) {
    // A new list gets 4 places, a full one of 4 gets 8, and a read list of 3 gets 6.
    const unsigned room = std::max(4u, 2 * count);
    auto* grown = static_cast<AttributeList*>(::operator new(sizeof(AttributeList) + sizeof(HeldAttribute) * room));
    grown->count = count;
    grown->room = room;
    HeldAttribute* from = Attributes();
    for (unsigned i = 0; i < count; ++i) {
      // The new memory is raw, so the entries are built in place by moving; the emptied old ones
      // are destroyed here, because operator delete runs no destructors.
      new (&grown->At()[i]) HeldAttribute{std::move(from[i].name), std::move(from[i].value)};
      from[i].~HeldAttribute();
    }
    if (attributes_ && attributes_->room) ::operator delete(attributes_);
    attributes_ = grown;
  }
  // The reference holds until the list grows again or is cleared.
  return *new (&attributes_->At()[attributes_->count++]) HeldAttribute();
}

void XMLElement::ClearAttributes() {
  if (!attributes_) return;
  HeldAttribute* held = attributes_->At();
  // Entries of a read list are destroyed too, as a value that had to be encoded again owns a heap
  // block; just the list's own memory is left to the read.
  for (unsigned i = 0; i < attributes_->count; ++i) held[i].~HeldAttribute();
  if (attributes_->room) ::operator delete(attributes_);
  attributes_ = nullptr;
}

void XMLElement::CopyAttributesOf(const XMLElement& source) {
  // Copying from itself would clear the source before it is read.
  if (&source == this) return;
  ClearAttributes();
  const unsigned count = source.AttributeCount();
  const HeldAttribute* from = source.Attributes();
  for (unsigned i = 0; i < count; ++i) {
    HeldAttribute& a = AddAttribute();
    a.name.Assign(from[i].name.Bytes(), from[i].name.Length());
    a.value.Assign(from[i].value.Bytes(), from[i].value.Length());
  }
}

void XMLElement::SetAttribute(const string& name, const string& value) {
  // Values are held encoded and decoded when asked for: "a<b" is held as "a&lt;b", and Attribute
  // gives "a<b" again.
  string encoded = XML::EncodeEntities(value);
  if (const HeldAttribute* found = FindAttribute(name)) {
    const_cast<HeldAttribute*>(found)->value.Assign(encoded);
    return;
  }
  HeldAttribute& added = AddAttribute();
  added.name.Assign(name);
  added.value.Assign(encoded);
}

// The list and every text in the read's memory; a name met lately in the
// same block is not put again but shared.
void XMLElement::PutReadAttributes(XMLReadMemory& memory, const XMLSpan* parts, unsigned count) {
  // One cut takes the list header with all its entries, so a read element's attributes need no
  // heap list.
  auto* list = reinterpret_cast<AttributeList*>(memory.Cut(sizeof(AttributeList) + sizeof(HeldAttribute) * count));
  list->count = 0;
  list->room = 0;
  attributes_ = list;
  HeldAttribute* held = list->At();
  for (unsigned i = 0; i < count; ++i) {
    HeldAttribute& a = *new (&held[i]) HeldAttribute();
    // Counted up entry by entry, so that if a later step throws, ClearAttributes destroys just the
    // entries already built.
    list->count = i + 1;
    // The parts come in pairs, name then value: attribute 1 uses parts 2 and 3.
    const XMLSpan& name = parts[2 * i];
    const XMLSpan& value = parts[2 * i + 1];
    if (name.length) {
      const char* shared = memory.Shared(name.bytes, name.length);
      if (!shared) {
        shared = XMLText::PutRead(memory.Cut(XMLText::ReadRoom(name.length)), name.bytes, name.length);
        // Remembers the stored name, so that a following attribute of the same name can refer to
        // these bytes.
        memory.Keep(shared, name.length);
      }
      a.name.Refer(shared);
    }
    // Held encoded: a value that is already in the encoder's form is kept as
    // read; any other is decoded and encoded again, as SetAttribute would.
    if (value.plain || EncodesToItself(value.bytes, value.length)) {
      if (value.length)
        a.value.Refer(XMLText::PutRead(memory.Cut(XMLText::ReadRoom(value.length)), value.bytes, value.length));
    } else {
      // A bare special byte leads here: "a>b" decodes to itself and is then held as "a&gt;b", in a
      // block of the value's own.
      a.value.Assign(XML::EncodeEntities(XML::DecodeEntities(string(value.bytes, value.length))));
    }
  }
}

void XMLElement::UpdateAttribute(const string& name, const string& value) { SetAttribute(name, value); }

string XMLElement::Attribute(const string& name) const {
  const HeldAttribute* found = FindAttribute(name);
  // A missing attribute and an empty value both give an empty string; HasAttribute tells them
  // apart.
  string out;
  if (found) XML::AppendDecoded(out, found->value.Bytes(), found->value.Length());
  return out;
}

bool XMLElement::HasAttribute(const string& name) const { return FindAttribute(name) != nullptr; }

string XMLElement::AttributeName(unsigned index) const {
  return index < AttributeCount() ? Attributes()[index].name.String() : string();
}

string XMLElement::AttributeValue(unsigned index) const {
  string out;
  if (index < AttributeCount()) {
    const XMLText& value = Attributes()[index].value;
    XML::AppendDecoded(out, value.Bytes(), value.Length());
  }
  return out;
}

// ---- children --------------------------------------------------------------

XMLElement* XMLElement::CreateChild(const string& name, const string& content) {
  XMLElement* child = new XMLElement(name, content);
  Append(child);
  return child;
}

// Takes the child out of the list without deleting it. The first child's prev_ points at the last
// child, while the last one's next_ is null.
void XMLElement::Unlink(XMLElement* child) {
  XMLElement* next = child->next_;
  XMLElement* prev = child->prev_;
  if (child == first_) {
    first_ = next;
  } else {
    prev->next_ = next;
  }
  // Keeps the link to the last child right. With A, B, C, removing A gives B the link to C;
  // removing C makes A point at B. Removing a sole child leaves first_ null and nothing to repair.
  if (next) {
    next->prev_ = prev;
  } else if (first_) {
    first_->prev_ = prev;
  }
  child->next_ = child->prev_ = nullptr;
  --childCount_;
}

XMLElement* XMLElement::NextSibling(const XMLElement* child) const {
  return child && child->parent_ == this ? child->next_ : nullptr;
}

void XMLElement::DeleteChild(XMLElement* element) {
  // An element of another parent is left alone, since unlinking it here would damage this list and
  // its count.
  if (!element || element->parent_ != this) return;
  Unlink(element);
  delete element;
}

// Children moved below themselves would hang in a ring that no one owns:
// a target inside this element's subtree is refused.
void XMLElement::MoveChildrenTo(XMLElement* target) {
  if (!target) return;
  // The walk starts at the target itself, so moving the children to their present parent is
  // refused too.
  for (const XMLElement* at = target; at; at = at->parent_)
    if (at == this) return;
  XMLElement* child = first_;
  // The list is given up before the first Append, which relinks the children; for the same reason
  // next is read before each move.
  first_ = nullptr;
  childCount_ = 0;
  while (child) {
    XMLElement* next = child->next_;
    target->Append(child);
    child = next;
  }
}

// Name and content stay; just children, attributes and the declaration mark go.
void XMLElement::Clear() {
  DeleteChildren();
  ClearAttributes();
  declaration_ = false;
}

// ---- searches --------------------------------------------------------------

XMLElement* XMLElement::FindElement(const string& name) const {
  // The element itself is tested first, then its subtrees in order, so the first match in document
  // order wins.
  if (name_ == name) return const_cast<XMLElement*>(this);
  for (const XMLElement* child = first_; child; child = child->next_)
    if (XMLElement* found = child->FindElement(name)) return found;
  return nullptr;
}

string XMLElement::PathContent(const string& path, bool encode) const {
  const XMLElement* at = this;
  string rest = path;
  for (unsigned dot = rest.Find('.'); dot != string::npos; dot = rest.Find('.')) {
    // Each part is searched through the whole subtree, including the element reached so far: on an
    // element "a" the path "a.a" finds that same element twice. FindPath is stricter and goes down
    // one level per part.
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
    for (const XMLElement* child = at->first_; child; child = child->next_)
      if (child->name_ == part) {
        // The first child of that name is followed and no other is tried later: if the first "b"
        // has no "c", "b.c" fails even when a second "b" has one.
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
  const string name = name_.String();
  LogToViewer("Element %s (%x)", name.CStr(), static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
  if (content_.Length()) LogToViewer("   Content %s", content_.String().CStr());
  // Values are printed as held, with their entities still encoded.
  for (unsigned i = 0; i < AttributeCount(); ++i)
    LogToViewer(" %s=%s", Attributes()[i].name.String().CStr(), Attributes()[i].value.String().CStr());
  LogToViewer("%s", "");
  const string inner = indent + "  ";
  for (const XMLElement* child = first_; child; child = child->next_) child->Dump(inner);
  LogToViewer("%s", indent.CStr());
  LogToViewer("/Element %s", name.CStr());
}

}  // namespace Strings
}  // namespace Vek

// ---- iterator --------------------------------------------------------------

XMLIterator XMLIterator::NextSibling() const {
  // An element without a parent has no siblings, which is also what ends the climb in Next.
  if (!element_ || !element_->Parent()) return XMLIterator();
  return XMLIterator(element_->Parent()->NextSibling(element_));
}

XMLIterator XMLIterator::Next() const {
  if (!element_) return XMLIterator();
  if (XMLElement* child = element_->FirstChild()) return XMLIterator(child);
  // Without children the walk goes on at the next sibling of the nearest element upwards that has
  // one. For a(b, c(d)), e the order is a, b, c, d, e, so a walk begun at a does not stop at the
  // end of a's subtree.
  for (XMLElement* at = element_; at; at = at->Parent()) {
    XMLIterator sibling = XMLIterator(at).NextSibling();
    if (sibling.Element()) return sibling;
  }
  return XMLIterator();
}

// ---- document --------------------------------------------------------------

XML::XML(bool schema) : schema_(schema) {
  // These two are members of the document rather than heap objects; the mark says so, and both
  // constructors set it.
  root_.heldByDocument_ = declaration_.heldByDocument_ = true;
  if (schema_) RegisterSchemaNames();
}

XML::XML(const XML& other) {
  root_.heldByDocument_ = declaration_.heldByDocument_ = true;
  *this = other;
}

XML& XML::operator=(const XML& other) {
  if (this == &other) return *this;
  Clear();
  basePath_ = other.basePath_;
  schema_ = other.schema_;
  root_.CopyAttributesOf(other.root_);
  root_.AppendCopiesOf(other.root_);
  return *this;
}

XML::~XML() { Clear(); }

void XML::Clear() {
  // During a parse the pending top element is the document's alone. Outside
  // one it was handed to the root (XML::InsertElement), and whatever list
  // holds it now owns it; it may even be gone.
  if (ParseDepth > 0) delete PendingTop;
  // These refer to elements of the tree, so they are reset before the tree is deleted.
  PendingTop = nullptr;
  OpenElement = nullptr;
  openLevel_ = 0;
  root_.DeleteChildren();
  // Assignment does not touch heldByDocument_, so the mark set by the constructor survives.
  declaration_ = XMLElement();
  docType_.Clear();
}

XMLElement* XML::CreateElement(const string& name, const string& content) { return root_.CreateChild(name, content); }

void XML::AddElement(XMLElement* element) { root_.AddChild(element); }

// An element that may not stand where it would go (XMLElement::MayTake)
// is left as it is, and the call does nothing else either.
void XML::InsertElement(XMLElement* parent, XMLElement* element) {
  if (!element) return;
  if (parent) {
    // Tested before AddKnownType, so that a refused element leaves no trace in the known types.
    if (!parent->MayTake(element)) return;
    AddKnownType(element);
    parent->AddChild(element);
    return;
  }
  // Outside a parse the pending top element was handed to the root, and it is
  // the document's only while it stands there: another owner may have taken
  // it since, or it was deleted, so only its address is compared.
  if (PendingTop && ParseDepth == 0) {
    bool stands = false;
    for (const XMLElement* c = root_.FirstChild(); c && !stands; c = root_.NextSibling(c)) stands = c == PendingTop;
    if (!stands) PendingTop = nullptr;
  }
  // Asks the element that would become the parent: the pending top if there is one, else the root.
  if (!(PendingTop ? PendingTop : &root_)->MayTake(element)) return;
  AddKnownType(element);
  if (PendingTop) {
    PendingTop->AddChild(element);
  } else {
    // The first element without a parent becomes the top, and later ones go below it: inserting A
    // and then B outside a parse gives root, A, B. During a parse the top is held by PendingTop
    // alone.
    PendingTop = element;
    if (ParseDepth == 0) root_.AddChild(element);
  }
}

string XML::ListEntry(unsigned index) const { return index < list_.size() ? list_[index] : string(); }

void XML::RemoveListEntry(unsigned index) {
  if (index < list_.size()) list_.erase(list_.begin() + index);
}

XMLElement* XML::FindElement(const string& name) const {
  // The search starts below root_, so the root's own name is not compared.
  for (const XMLElement* top = root_.first_; top; top = top->next_)
    if (XMLElement* found = top->FindElement(name)) return found;
  return nullptr;
}

XMLElement* XML::FindPath(const string& path) const {
  // The path is tried from one element after another in document order, so its first part may lie
  // at any depth.
  for (XMLIterator it = Begin(); it.Element(); it = it.Next())
    if (XMLElement* found = it->FindPath(path)) return found;
  return nullptr;
}

void XML::Dump() const {
  LogToViewer("XML-Tree-Dump:\n============\n");
  root_.Dump(string());
}

// ---- entities --------------------------------------------------------------

void XML::AppendEncoded(string& out, const string& text) { AppendEncoded(out, text.CStr(), text.Length()); }

void XML::AppendEncoded(string& out, const char* p, unsigned n) {
  unsigned run = 0;  // start of the bytes not yet copied
  for (unsigned i = 0; i < n; ++i) {
    if (!Vek::IsSpecialByte(p[i])) continue;
    for (const Vek::Entity& e : Vek::kEntities) {
      if (p[i] != e.c) continue;
      // Plain bytes are copied in runs: for "a<b" this adds "a", then "&lt;" follows and run
      // becomes 2, and the last append adds "b".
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
  // The longest entities, "&apos;" and "&quot;", turn one byte into six, so 5 more per special
  // byte is enough for the whole result.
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
    // Jumps straight to the next ampersand. One that starts no known entity stays in the run and
    // is copied as it is.
    const void* amp = std::memchr(p + i, '&', n - i);
    if (!amp) break;
    i = static_cast<unsigned>(static_cast<const char*>(amp) - p);
    for (const Vek::Entity& e : Vek::kEntities) {
      // The remaining length is tested before the ';' is looked up, so a text ending in "&lt" is
      // not read past its end.
      if (n - i - 1 < e.length + 1 || p[i + 1 + e.length] != ';') continue;
      if (!Vek::EqualNoCase(p + i + 1, e.name, e.length)) continue;
      put(p + run, i - run);
      put(&e.c, 1);
      // In "x&lt;y" the ampersand is at 1: i becomes 4, the place of the ';', and run becomes 5,
      // so "y" is copied at the end.
      i += e.length + 1;
      run = i + 1;
      break;
    }
  }
  put(p + run, n - run);
}
}  // namespace

// The target needs room for n bytes and may not overlap the source, as the bytes are moved with
// memcpy. Returns the count written, which is below n when an entity was decoded.
unsigned XML::DecodeTo(char* out, const char* p, unsigned n) {
  if (n == 0) return 0;
  if (!std::memchr(p, '&', n)) {
    std::memcpy(out, p, n);
    return n;
  }
  unsigned used = 0;
  DecodeInto(p, n, [&](const char* bytes, unsigned count) {
    if (count) std::memcpy(out + used, bytes, count);
    used += count;
  });
  return used;
}

void XML::AppendDecoded(string& out, const char* p, unsigned n) {
  if (n == 0) return;
  if (!std::memchr(p, '&', n)) {
    out.AppendBytes(p, n);
    return;
  }
  // Decoding never lengthens a text: a short one is gathered on the stack
  // and appended in one piece; a long one gets room for all of it first.
  char gathered[256];
  if (n <= sizeof gathered) {
    out.AppendBytes(gathered, DecodeTo(gathered, p, n));
    return;
  }
  if (out.Capacity() < out.Length() + n + 1) out.Reserve(out.Length() + n + 1);
  DecodeInto(p, n, [&](const char* bytes, unsigned count) { out.AppendBytes(bytes, count); });
}
