// The XML document model: a document (XML) owning a nameless root element,
// elements with a name, a text, ordered attributes and owned children, the
// reader that builds such a tree from text, the writer that turns it back
// into text, and the schema mode that collects named types.
//
// Names and values are byte strings (UTF-8 by convention), compared byte for
// byte. Attribute values are held entity-encoded; contents as given.
#pragma once

#include "core/String.h"

#include <cstddef>
#include <string>
#include <vector>

class IIOStream;
class XML;

namespace Vek::Strings {

class XMLTextOut;

struct tXMLAttribute {
  Vek::string name;
  Vek::string value;  // entity-encoded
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
  // is still freed on its own with delete.
  static void* operator new(std::size_t size);
  static void operator delete(void* element) noexcept;

  // A new free element owned by the caller; the declaration flag is not copied.
  XMLElement* Clone(bool deep) const;

  Vek::string Type() const { return name_; }
  void SetType(const Vek::string& name) { name_ = name; }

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
  unsigned AttributeCount() const { return static_cast<unsigned>(attributes_.size()); }
  Vek::string AttributeName(unsigned index) const;
  Vek::string AttributeValue(unsigned index) const;
  void ClearAttributes() { attributes_.clear(); }

  XMLElement* CreateChild(const Vek::string& name, const Vek::string& content);
  void AddChild(XMLElement* element);
  unsigned ChildCount() const { return static_cast<unsigned>(children_.size()); }
  XMLElement* FirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  // The child that follows child in this element's list; null for the last
  // one and for an element that is not a child of this one.
  XMLElement* NextSibling(const XMLElement* child) const;
  XMLElement* Parent() const { return parent_; }
  void DeleteChild(XMLElement* element);
  void MoveChildrenTo(XMLElement* target);
  void Clear();

  XMLElement* FindElement(const Vek::string& name) const;
  Vek::string PathContent(const Vek::string& path, bool encode) const;
  XMLElement* FindPath(const Vek::string& path) const;

  Vek::string ToString(unsigned indentWidth, bool lineBreak) const;
  void Dump(const Vek::string& indent) const;

 private:
  friend class ::XML;

  // A read brackets itself with these, so that the elements it makes are
  // cut from shared blocks (reads may nest).
  static void BeginRead();
  static void EndRead();
  // The reader's element: its name straight from the text, no content yet.
  XMLElement(const char* name, unsigned length);
  // The reader's attribute: the value as it stands between the quotes. at
  // is the index of the attribute of that name when the caller knows it,
  // kNewAttribute when there is none, kSearchAttribute to look it up here.
  static constexpr std::size_t kNewAttribute = static_cast<std::size_t>(-1);
  static constexpr std::size_t kSearchAttribute = static_cast<std::size_t>(-2);
  void SetAttributeFromText(const char* name, unsigned nameLength, const char* value, unsigned valueLength,
                            std::size_t at = kSearchAttribute);
  void AppendCopiesOf(const XMLElement& source);
  void DeleteChildren();
  const tXMLAttribute* FindAttribute(const Vek::string& name) const;
  // child's index in the children list, or the list's size when it is none.
  std::size_t IndexOf(const XMLElement* child) const;
  void AppendText(XMLTextOut& out, unsigned indentWidth, bool lineBreak, unsigned depth) const;
  bool AppendStart(XMLTextOut& out, unsigned indent, bool lineBreak) const;
  void AppendEnd(XMLTextOut& out, unsigned indent, bool lineBreak) const;

  Vek::string content_;
  bool cdata_ = false;
  bool declaration_ = false;
  XMLElement* parent_ = nullptr;
  std::size_t index_ = 0;  // place in the parent's children list, checked before use
  std::vector<tXMLAttribute> attributes_;
  std::vector<XMLElement*> children_;
  Vek::string name_;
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
  void InsertElement(XMLElement* parent, XMLElement* element);

  Vek::string DocType() const { return docType_; }
  void SetDocType(const Vek::string& text) { docType_ = text; }

  void AddListEntry(const Vek::string& text) { list_.push_back(text); }
  Vek::string ListEntry(unsigned index) const;
  unsigned ListEntryCount() const { return static_cast<unsigned>(list_.size()); }
  void RemoveListEntry(unsigned index);

  XMLElement* FindElement(const Vek::string& name) const;
  XMLElement* FindPath(const Vek::string& path) const;
  XMLIterator Begin() const { return XMLIterator(root_.FirstChild()); }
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

  bool RunParse(const char* text, unsigned length);
  bool ParseTagText(const char* p, unsigned length);
  // Appends text with its entities decoded, as DecodeEntities gives it.
  static void AppendDecoded(Vek::string& out, const char* text, unsigned length);
  bool Scan(const char* text, unsigned length);
  void TakeBangConstruct(const char* text, unsigned length, unsigned& pos);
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

  Vek::string basePath_;
  Vek::string docType_;
  XMLElement root_;
  XMLElement* OpenElement = nullptr;
  XMLElement* PendingTop = nullptr;
  XMLElement declaration_;
  int ParseDepth = 0;
  bool schema_ = false;
  std::string PendingText;  // text read since the last tag
  std::vector<Vek::string> list_;
  unsigned openLevel_ = 0;  // nesting of OpenElement during a parse; 0 when none
};
