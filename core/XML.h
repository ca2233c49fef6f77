// The XML document model: a document (XML) owning a nameless root element,
// elements with a name, a text, ordered attributes and owned children, the
// reader that builds such a tree from text, the writer that turns it back
// into text, and the schema mode that collects named types.
//
// Names and values are byte strings (UTF-8 by convention), compared byte for
// byte. Attribute values are held entity-encoded; contents as given.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/String.h"

class IIOStream;
class XML;

namespace Vek::Strings {

class XMLTextOut;

struct tXMLAttribute {
  Vek::string name;
  Vek::string value;  // entity-encoded
};

// How an element holds its name, its content and the names and values of
// its attributes: one pointer to the bytes, which their 32-bit length
// precedes. The bytes lie in a heap block of the text's own, which holds
// its room before the length (bit 0 of the pointer marks such a block), or
// in the memory of the read that made the element, which lives as long as
// the element does. The empty text has no bytes at all.
class XMLText {
 public:
  XMLText() = default;
  XMLText(XMLText&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  XMLText(const XMLText&) = delete;
  XMLText& operator=(const XMLText&) = delete;
  XMLText& operator=(XMLText&&) = delete;
  ~XMLText() {
    if (bits_ & kOwnBlock) FreeBlock();
  }

  const char* Bytes() const { return bits_ ? Data() : ""; }
  unsigned Length() const { return bits_ ? Word(Data() - 4) : 0; }
  Vek::string String() const { return Vek::string(Bytes(), Length()); }
  bool HasBlock() const { return (bits_ & kOwnBlock) != 0; }
  bool Is(const char* bytes, unsigned length) const {
    if (Length() != length) return false;
    const char* own = Data();
    if (length > 16) return std::memcmp(own, bytes, length) == 0;
    for (unsigned i = 0; i < length; ++i)  // names are short: no call
      if (own[i] != bytes[i]) return false;
    return true;
  }
  bool operator==(const Vek::string& text) const { return Is(text.CStr(), text.Length()); }

  // Copies the bytes into a block of its own (the one it has when they fit).
  void Assign(const char* bytes, unsigned length);
  void Assign(const Vek::string& text) { Assign(text.CStr(), text.Length()); }
  // Room for count more bytes at the end, in a block of its own that grows
  // by doubling; Grew(n) then adds the n of them that were written.
  char* MakeRoom(unsigned count);
  void Grew(unsigned count) { PutWord(Data() - 4, Length() + count); }
  // Stands for bytes in the memory of a read, written there by PutRead.
  void Refer(const char* bytes) {
    if (bits_ & kOwnBlock) FreeBlock();
    bits_ = reinterpret_cast<std::uintptr_t>(bytes);
  }
  void Clear() {
    if (bits_ & kOwnBlock) FreeBlock();
    bits_ = 0;
  }

  // The read's memory a text of length bytes takes (a multiple of 8).
  static constexpr std::size_t ReadRoom(unsigned length) { return (std::size_t{length} + 4 + 7) & ~std::size_t{7}; }
  // Writes the text into read memory at at (ReadRoom of its length, 8-byte
  // aligned): its length, then its bytes; answers what Refer takes.
  static const char* PutRead(char* at, const char* bytes, unsigned length) {
    PutWord(at, length);
    std::memcpy(at + 4, bytes, length);
    return at + 4;
  }
  // The length of a read text, from what PutRead answered.
  static unsigned ReadLength(const char* bytes) { return Word(bytes - 4); }

 private:
  static constexpr std::uintptr_t kOwnBlock = 1;
  // A block of its own: the room, the length, then the bytes.
  static constexpr unsigned kBlockHeader = 8;

  static unsigned Word(const char* at) {
    unsigned word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  static void PutWord(char* at, unsigned word) { std::memcpy(at, &word, sizeof word); }
  char* Data() const { return reinterpret_cast<char*>(bits_ & ~kOwnBlock); }
  unsigned Room() const { return HasBlock() ? Word(Data() - kBlockHeader) : 0; }
  void FreeBlock();

  std::uintptr_t bits_ = 0;
};

// A run of bytes in a text being read.
struct XMLSpan {
  const char* bytes;
  unsigned length;
  bool plain = false;  // known to hold none of the bytes the entities stand for
};

// The text a read met since the last tag: a run of the text being read as
// long as it is one (a '>' outside a tag stands in its run), the pieces
// copied together once another piece follows elsewhere.
class XMLPendingText {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // Whether the text was copied together from pieces (else it is one run).
  bool joined() const { return joined_; }
  const char* data() const { return joined_ ? text_.data() : run_; }
  char operator[](std::size_t i) const { return data()[i]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size_; }
  void clear() {
    size_ = 0;
    if (joined_) {
      text_.clear();
      joined_ = false;
    }
  }
  void append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (!joined_) {
      if (size_ == 0 || run_ + size_ == bytes) {
        if (size_ == 0) run_ = bytes;
        size_ += count;
        return;
      }
      text_.assign(run_, size_);
      joined_ = true;
    }
    text_.append(bytes, count);
    size_ = text_.size();
  }
  // Keeps the first count bytes.
  void resize(std::size_t count) {
    if (joined_) text_.resize(count);
    size_ = count;
  }
  // Drops the first count bytes.
  void erase_front(std::size_t count) {
    if (joined_)
      text_.erase(0, count);
    else
      run_ += count;
    size_ -= count;
  }

 private:
  const char* run_ = nullptr;
  std::size_t size_ = 0;
  bool joined_ = false;
  std::string text_;
};

// The memory a read on one thread cuts its elements and their texts from:
// here the room left in its current block, so that a cut is a step of a
// pointer; core/XMLElementMemory.cpp keeps the blocks.
struct XMLReadMemory {
  static constexpr std::size_t Rounded(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }
  // How far into its block an element may lie: it keeps the distance in 16
  // bits of 8-byte steps.
  static constexpr std::size_t kFarthestElement = std::size_t{0xFFFF} * 8;

  // bytes (a multiple of 8) of the read's memory.
  char* Cut(std::size_t bytes) {
    if (static_cast<std::size_t>(end - next) < bytes) NewBlock(bytes);
    char* at = next;
    next += bytes;
    return at;
  }
  // Memory for an element of bytes (a multiple of 8); steps is its distance
  // from the start of its block in 8-byte steps.
  void* CutElement(std::size_t bytes, std::uint16_t& steps) {
    if (static_cast<std::size_t>(end - next) < bytes || static_cast<std::size_t>(next - start) > kFarthestElement)
      NewBlock(bytes);
    char* at = next;
    next += bytes;
    ++handedOut;
    steps = static_cast<std::uint16_t>((at - start) / 8);
    return at;
  }
  // A read text of these bytes put into the current block since it became
  // the current one, to which a text of an element made since may refer;
  // null when none was kept.
  const char* Shared(const char* bytes, unsigned length) const {
    const char* kept = recent[(length + static_cast<unsigned char>(bytes[0])) % kRecent];
    const auto place = reinterpret_cast<std::uintptr_t>(kept);
    if (kept == nullptr || place < reinterpret_cast<std::uintptr_t>(start) ||
        place >= reinterpret_cast<std::uintptr_t>(next) || XMLText::ReadLength(kept) != length)
      return nullptr;
    for (unsigned i = 0; i < length; ++i)
      if (kept[i] != bytes[i]) return nullptr;
    return kept;
  }
  // A text just put into the current block, kept for Shared.
  void Keep(const char* text, unsigned length) {
    recent[(length + static_cast<unsigned char>(text[0])) % kRecent] = text;
  }
  // Moves on to a block with room for bytes.
  void NewBlock(std::size_t bytes);

  static constexpr unsigned kRecent = 8;
  char* next = nullptr;
  char* end = nullptr;
  char* start = nullptr;  // of the current block's bytes
  void* block = nullptr;
  std::size_t handedOut = 0;  // elements cut from block
  std::size_t nextSize = 4096;
  unsigned depth = 0;                // reads in progress, one inside the other
  const char* recent[kRecent] = {};  // names lately put into the current block
};

class XMLElement {
 public:
  explicit XMLElement(const Vek::string& name = Vek::string(), const Vek::string& content = Vek::string());
  // A copy is a free element: it takes no parent, whatever the source had.
  XMLElement(const XMLElement& other);
  // Keeps the target's own parent; everything else becomes the source's.
  XMLElement& operator=(const XMLElement& other);
  virtual ~XMLElement();

  // Elements made while a document is read share blocks of that read; each
  // is still freed on its own with delete, which finds out which kind of
  // memory it has before it destroys it.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* element) noexcept { ::operator delete(element); }
  static void operator delete(XMLElement* element, std::destroying_delete_t) noexcept;

  // A new free element owned by the caller; the declaration flag is not copied.
  XMLElement* Clone(bool deep) const;

  Vek::string Type() const { return name_.String(); }
  void SetType(const Vek::string& name) { name_.Assign(name); }

  void SetContent(const Vek::string& text, bool decode);
  void SetCDATA(const Vek::string& text);
  Vek::string Content(bool encode = false) const;
  Vek::string EncodedContent() const;
  bool IsCDATA() const { return cdata_; }
  bool IsDeclaration() const { return declaration_; }
  void SetDeclaration(bool declaration) { declaration_ = declaration; }
  bool IsCommentOrDocType() const;
  unsigned Depth() const;

  void SetAttribute(const Vek::string& name, const Vek::string& value);
  void UpdateAttribute(const Vek::string& name, const Vek::string& value);
  Vek::string Attribute(const Vek::string& name) const;
  bool HasAttribute(const Vek::string& name) const;
  unsigned AttributeCount() const { return attributes_ ? attributes_->count : 0; }
  Vek::string AttributeName(unsigned index) const;
  Vek::string AttributeValue(unsigned index) const;
  void ClearAttributes();

  XMLElement* CreateChild(const Vek::string& name, const Vek::string& content);
  // Takes element over at the end of the child list; an element that stands
  // in a child list (this one's too) leaves it first. An element that may
  // not stand here (see MayTake) is left as it is.
  void AddChild(XMLElement* element) {
    if (!MayTake(element)) return;
    if (element->parent_) element->parent_->Unlink(element);
    Append(element);
  }
  // Whether element may be put into this one's child list: it is not null,
  // not a document's root or declaration (the document holds those itself),
  // and neither this element nor one of its ancestors, which would hang in a
  // ring below itself.
  // An element without children is an ancestor of none: the usual case, a
  // tree built element by element, takes no walk up a deep tree.
  bool MayTake(const XMLElement* element) const {
    if (!element || element->heldByDocument_) return false;
    if (!element->first_) return element != this;
    for (const XMLElement* at = this; at; at = at->parent_)
      if (at == element) return false;
    return true;
  }
  unsigned ChildCount() const { return childCount_; }
  XMLElement* FirstChild() const { return first_; }
  // The child that follows child in this element's list; null for the last
  // one and for an element that is not a child of this one.
  XMLElement* NextSibling(const XMLElement* child) const;
  XMLElement* Parent() const { return parent_; }
  void DeleteChild(XMLElement* element);
  void MoveChildrenTo(XMLElement* target);
  void Clear();

  // This element, or else the first element below it in document order,
  // whose name is name; null when there is none.
  XMLElement* FindElement(const Vek::string& name) const;
  // The content of what a dotted path names, each part looked up with
  // FindElement from the element the part before found (so "A.D" finds a D
  // at any depth below an A); empty when a part finds nothing.
  Vek::string PathContent(const Vek::string& path, bool encode) const;
  // The element a path names. A path without '.' is FindElement(path). A
  // dotted path ("Keys.Left") walks down one level per part: each part
  // names a child of the element reached so far, the first child of that
  // name, so the first part names a child of this element, not this element
  // itself. A part that names no child ends the walk with null. An empty
  // part ("A..B", "A.") matches only a nameless child, such as a holder of a
  // comment (IsCommentOrDocType).
  XMLElement* FindPath(const Vek::string& path) const;

  Vek::string ToString(unsigned indentWidth, bool lineBreak) const;
  void Dump(const Vek::string& indent) const;

 private:
  friend class ::XML;

  struct HeldAttribute {
    XMLText name;
    XMLText value;  // entity-encoded
  };
  // Stands before the attributes of an element.
  struct AttributeList {
    unsigned count;
    unsigned room;  // 0 for a list in the read's memory, which never grows
    HeldAttribute* At() { return reinterpret_cast<HeldAttribute*>(this + 1); }
    const HeldAttribute* At() const { return reinterpret_cast<const HeldAttribute*>(this + 1); }
  };

  // A read brackets itself with these, so that the elements it makes, and
  // their texts, are cut from blocks of that read (reads may nest).
  static XMLReadMemory& BeginRead();
  static void EndRead();

  struct Empty {};
  explicit XMLElement(Empty) {}
  // The reader's element: its name and its attributes straight from the
  // text (count of them, name and value as it stands between the quotes in
  // turn, the names unique), no content yet; element, names and values in
  // the read's memory, the element first.
  static XMLElement* NewRead(XMLReadMemory& memory, const char* name, unsigned length, const XMLSpan* parts,
                             unsigned count);
  // Fills the attribute list from the parts.
  void PutReadAttributes(XMLReadMemory& memory, const XMLSpan* parts, unsigned count);
  // The reader's content: the text decoded and added at the end.
  void AddReadContent(XMLReadMemory& memory, const char* text, unsigned length);

  void AppendCopiesOf(const XMLElement& source);
  void CopyAttributesOf(const XMLElement& source);
  void DeleteChildren();
  // Whether the element holds nothing outside the read's memory but its
  // children.
  bool HoldsOnlyReadMemory() const;
  const HeldAttribute* FindAttribute(const Vek::string& name) const;
  HeldAttribute* Attributes() const { return attributes_ ? attributes_->At() : nullptr; }
  // A new attribute at the end of the list, both parts empty.
  HeldAttribute& AddAttribute();
  XMLElement* LastChild() const { return first_ ? first_->prev_ : nullptr; }
  // Takes a child out of the list; it keeps its parent pointer.
  void Unlink(XMLElement* child);
  // Puts an element that stands in no list at the end of this one.
  void Append(XMLElement* element) {
    element->parent_ = this;
    element->next_ = nullptr;
    if (first_) {
      XMLElement* last = first_->prev_;
      last->next_ = element;
      element->prev_ = last;
    } else {
      first_ = element;
    }
    first_->prev_ = element;
    ++childCount_;
  }
  void AppendText(XMLTextOut& out, unsigned indentWidth, bool lineBreak, unsigned depth) const;
  bool AppendStart(XMLTextOut& out, unsigned indent, bool lineBreak) const;
  void AppendEnd(XMLTextOut& out, unsigned indent, bool lineBreak) const;

  XMLText content_;
  XMLText name_;
  XMLElement* parent_ = nullptr;
  // The children are a list through their sibling pointers; the first
  // child's prev_ is the last child.
  XMLElement* first_ = nullptr;
  XMLElement* prev_ = nullptr;
  XMLElement* next_ = nullptr;
  AttributeList* attributes_ = nullptr;  // null while there are none
  unsigned childCount_ = 0;
  std::uint16_t blockSteps_ = 0;  // made by NewRead: how far into its block it lies, in 8-byte steps
  bool cdata_ : 1 = false;
  bool declaration_ : 1 = false;
  bool madeByRead_ : 1 = false;      // by NewRead: of this class itself, in the read's memory
  bool heldByDocument_ : 1 = false;  // a document's root or declaration: in no child list
};

// Checked cuts of a text; they log where the cut reaches outside it.
Vek::string SubStr(const Vek::string& text, unsigned offset, unsigned count);
Vek::string SubStr(const Vek::string& text, unsigned offset);

}  // namespace Vek::Strings

namespace Vek {
// Every occurrence of find (ASCII letters compared without case) replaced.
string ReplaceAllNoCase(const string& text, const string& find, const string& replacement);
}  // namespace Vek

using Vek::ReplaceAllNoCase;
using Vek::Strings::SubStr;

// A position in a document: one element, or null past the end.
class XMLIterator {
 public:
  explicit XMLIterator(Vek::Strings::XMLElement* element = nullptr) : element_(element) {}

  Vek::Strings::XMLElement* Element() const { return element_; }
  Vek::Strings::XMLElement* operator->() const { return element_; }
  Vek::Strings::XMLElement& operator*() const { return *element_; }
  bool operator==(const XMLIterator& other) const { return element_ == other.element_; }
  bool operator!=(const XMLIterator& other) const { return element_ != other.element_; }

  XMLIterator NextSibling() const;
  // Document order: first child, else next sibling, else the next sibling of
  // the nearest ancestor that has one.
  XMLIterator Next() const;

 private:
  Vek::Strings::XMLElement* element_;
};

class XML {
 public:
  using XMLElement = Vek::Strings::XMLElement;

  // Nesting deeper than this fails a parse, so that the recursive operations
  // on the tree cannot run out of stack.
  static constexpr unsigned MaxNesting = 10000;
  // Included schema files nest no deeper than this.
  static constexpr unsigned MaxIncludeNesting = 32;

  explicit XML(bool schema = false);
  XML(const XML& other);
  XML& operator=(const XML& other);
  ~XML();

  void Clear();
  bool IsSchema() const { return schema_; }

  XMLElement* CreateElement(const Vek::string& name, const Vek::string& content);
  void AddElement(XMLElement* element);
  // Under parent; without one, under the pending top element, or as the new
  // one. Outside a parse a pending top element that no longer stands at the
  // document's top (taken by another owner, or deleted) is forgotten.
  void InsertElement(XMLElement* parent, XMLElement* element);

  Vek::string DocType() const { return docType_; }
  void SetDocType(const Vek::string& text) { docType_ = text; }

  void AddListEntry(const Vek::string& text) { list_.push_back(text); }
  Vek::string ListEntry(unsigned index) const;
  unsigned ListEntryCount() const { return static_cast<unsigned>(list_.size()); }
  void RemoveListEntry(unsigned index);

  // FindElement: the first element of that name in document order.
  // FindPath: XMLElement::FindPath tried from every element in document
  // order, the first answer. A dotted path may thus start below any element,
  // but its first part names a child of that element: in
  // <Settings><Keys><Left/></Keys></Settings>, FindPath("Keys.Left") finds
  // Left and FindPath("Settings.Keys") finds nothing.
  XMLElement* FindElement(const Vek::string& name) const;
  XMLElement* FindPath(const Vek::string& path) const;
  XMLIterator Begin() const { return XMLIterator(root_.FirstChild()); }
  // The first top-level element; null for an empty document. A read puts a
  // holder of every comment and DOCTYPE it meets (and of any other <!...>
  // construct but CDATA), wherever it stands, at the top level in the order
  // met, and the document element after them all. So in a text with a
  // comment anywhere, FirstElement() is not the document element but a
  // holder: a nameless element whose content is the construct without its
  // angle brackets ("!-- note --", "!DOCTYPE html"); IsCommentOrDocType()
  // is true for those of comments and the DOCTYPE. Skip the holders
  // (Begin() and XMLIterator::NextSibling walk the top level), or find the
  // document element by its name with FindElement. Of several top-level
  // elements in one text only the last is kept.
  XMLElement* FirstElement() const { return root_.FirstChild(); }
  void Dump() const;

  static Vek::string EncodeEntities(const Vek::string& text);
  static Vek::string DecodeEntities(const Vek::string& text);
  // Appends text with its entities encoded, as EncodeEntities gives it.
  static void AppendEncoded(Vek::string& out, const Vek::string& text);

  // Reading. Load(fileName) also makes fileName the document's base path, the
  // folder against which included schema files are found.
  bool Load(IIOStream& stream);
  bool Load(const char* fileName);
  bool Parse(const char* text, unsigned length);
  bool ParseTag(const Vek::string& tag);

  // Writing.
  Vek::string ToString(unsigned indentWidth, bool lineBreak) const;
  Vek::string DeclarationToString() const;
  bool Save(IIOStream& stream, unsigned indentWidth, bool lineBreak) const;
  bool Save(const char* fileName, unsigned indentWidth, bool lineBreak) const;
  static void SetNewLine(const Vek::string& text);

  // Schema mode.
  void AddKnownType(XMLElement* element);
  bool IsKnownElement(const XMLElement* element) const;
  static XMLElement* FindKnownType(const Vek::string& name);
  static XMLElement* CreateFromKnownType(const Vek::string& name);
  static void FillFromType(XMLElement* target, const XMLElement* type);
  bool IncludeSchema(const Vek::string& path);
  static Vek::string CurrentDateTime();

 private:
  friend class Vek::Strings::XMLElement;
  friend class Vek::Strings::XMLTextOut;

  static void AppendEncoded(Vek::string& out, const char* text, unsigned length);
  class ReadScope;
  bool RunParse(const char* text, unsigned length);
  bool ParseTagText(const char* p, unsigned length);
  bool PlaceBareTag(const char* name, unsigned length, bool closing, bool selfClosing);
  bool ReadUsualAttributes(const char* text, unsigned length, unsigned k, unsigned& end, bool& selfClosing);
  // Appends text with its entities decoded, as DecodeEntities gives it.
  static void AppendDecoded(Vek::string& out, const char* text, unsigned length);
  // Writes text decoded to out (room for length bytes; decoding never
  // lengthens a text) and answers how many bytes it wrote.
  static unsigned DecodeTo(char* out, const char* text, unsigned length);
  bool Scan(const char* text, unsigned length);
  bool TakeBangConstruct(const char* text, unsigned length, unsigned& pos);
  void AppendPending(XMLElement* element);
  bool PlaceElement(XMLElement*& element, bool selfClosing);
  bool CloseElement(const char* name, unsigned length);
  // Whether a tag of that name may stand in this document.
  bool IsKnownName(const char* name, unsigned length) const;
  Vek::string IncludePath(const Vek::string& location) const;
  // What tells an included file from every other: its full path as the file
  // calls open it, with the "." and ".." parts and repeated separators gone.
  static std::u16string IncludedFileKey(const Vek::string& path);
  void RegisterSchemaNames();
  // Drops every known-type entry that refers to element.
  static void ForgetKnownType(const XMLElement* element);
  // Whether any known-type entry refers to an element: while none does,
  // an element that dies has nothing to drop.
  static std::atomic<bool> typesReferToElements_;

  Vek::string basePath_;
  Vek::string docType_;
  XMLElement root_;
  XMLElement* OpenElement = nullptr;
  XMLElement* PendingTop = nullptr;
  XMLElement declaration_;
  int ParseDepth = 0;
  bool schema_ = false;
  Vek::Strings::XMLPendingText PendingText;            // text read since the last tag
  std::vector<Vek::Strings::XMLSpan> tagParts_;        // the attributes of the tag being read, name and value in turn
  Vek::Strings::XMLReadMemory* readMemory_ = nullptr;  // during a parse
  const char* scanFrom_ = nullptr;                     // the text being scanned, [scanFrom_, scanTo_)
  const char* scanTo_ = nullptr;
  std::vector<Vek::string> list_;
  unsigned openLevel_ = 0;  // nesting of OpenElement during a parse; 0 when none
};
