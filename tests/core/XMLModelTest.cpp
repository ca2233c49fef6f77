#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/XML.h"

using Vek::string;
using Vek::Strings::XMLElement;

TEST(XMLModel, AttributesKeepFirstOrderAndAreHeldEncoded) {
  XMLElement e("Item", "");
  e.SetAttribute("a", "1");
  e.SetAttribute("b", "2");
  e.SetAttribute("a", "3");
  ASSERT_EQ(e.AttributeCount(), 2u);
  EXPECT_STREQ(e.AttributeName(0).CStr(), "a");
  EXPECT_STREQ(e.AttributeValue(0).CStr(), "3");
  EXPECT_STREQ(e.AttributeName(1).CStr(), "b");
  EXPECT_STREQ(e.AttributeName(2).CStr(), "");
  EXPECT_STREQ(e.AttributeValue(7).CStr(), "");

  e.UpdateAttribute("v", "<&''>");
  e.UpdateAttribute("w", "x");
  EXPECT_STREQ(e.Attribute("v").CStr(), "<&''>");
  EXPECT_TRUE(e.HasAttribute("v"));
  EXPECT_FALSE(e.HasAttribute("V"));  // names are case-sensitive
  EXPECT_STREQ(e.Attribute("missing").CStr(), "");
  // The held form is what the writer puts between the quotes.
  EXPECT_STREQ(e.ToString(2, false).CStr(), "<Item a=\"3\" b=\"2\" v=\"&lt;&amp;&apos;&apos;&gt;\" w=\"x\" />");
  e.ClearAttributes();
  EXPECT_EQ(e.AttributeCount(), 0u);
}

TEST(XMLModel, EntityHelpers) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case encode[] = {
      {"a&b", "a&amp;b"}, {"<x>", "&lt;x&gt;"}, {"'\"", "&apos;&quot;"}, {"&lt;", "&amp;lt;"}, {"", ""}};
  for (const Case& c : encode) EXPECT_STREQ(XML::EncodeEntities(c.in).CStr(), c.out) << c.in;
  const Case decode[] = {{"&AMP;lt;", "&lt;"}, {"&QuOt;", "\""},  {"&nbsp;", "&nbsp;"}, {"&lt;&gt;&apos;", "<>'"},
                         {"a & b", "a & b"},   {"&amp", "&amp"},  {"&&amp;", "&&"},     {"x&amp;amp;", "x&amp;"},
                         {"&lt", "&lt"},       {"tail&", "tail&"}};
  for (const Case& c : decode) EXPECT_STREQ(XML::DecodeEntities(c.in).CStr(), c.out) << c.in;
  // Short and long texts take different ways through the decoder.
  for (unsigned length : {13u, 255u, 256u, 257u, 700u}) {
    const std::string middle(length - 12, 'x');
    const string in(("&lt;" + middle + "&amp;&gt").c_str());
    ASSERT_EQ(in.Length(), length);
    EXPECT_EQ(std::string(XML::DecodeEntities(in).CStr()), "<" + middle + "&&gt") << length;
  }
}

TEST(XMLModel, ReplaceAllNoCase) {
  EXPECT_STREQ(ReplaceAllNoCase("aXbxc", "x", "yx").CStr(), "ayxbyxc");
  EXPECT_STREQ(ReplaceAllNoCase("&AMP;&amp;", "&amp;", "&").CStr(), "&&");
  EXPECT_STREQ(ReplaceAllNoCase("ab", "abc", "z").CStr(), "ab");
}

TEST(XMLModel, ContentDecodingAndCDATA) {
  XMLElement e("t", "");
  e.SetContent("a &lt; b & c", true);
  EXPECT_STREQ(e.Content().CStr(), "a < b & c");
  e.SetContent("&lt;", false);
  EXPECT_STREQ(e.Content().CStr(), "&lt;");

  e.SetCDATA("<");
  EXPECT_TRUE(e.IsCDATA());
  EXPECT_STREQ(e.Content(true).CStr(), "![CDATA[<]]");
  EXPECT_STREQ(e.EncodedContent().CStr(), "&lt;");
  e.SetContent("<", false);
  EXPECT_FALSE(e.IsCDATA());
  EXPECT_STREQ(e.Content(true).CStr(), "&lt;");
}

TEST(XMLModel, CommentAndDocTypeHolders) {
  EXPECT_TRUE(XMLElement("", "!-- x --").IsCommentOrDocType());
  EXPECT_TRUE(XMLElement("", "!DOCTYPE html").IsCommentOrDocType());
  EXPECT_FALSE(XMLElement("", "!-").IsCommentOrDocType());
  EXPECT_FALSE(XMLElement("a", "!-- x --").IsCommentOrDocType());
}

namespace {
// Root -> A(B, C(D)), E
struct Tree {
  XMLElement root{"Root", ""};
  XMLElement *a, *b, *c, *d, *e;
  Tree() {
    a = root.CreateChild("A", "ta");
    a->SetAttribute("k", "v");
    b = a->CreateChild("B", "");
    c = a->CreateChild("C", "");
    d = c->CreateChild("D", "td");
    e = root.CreateChild("E", "");
  }
};

void ExpectSameShape(const XMLElement& x, const XMLElement& y) {
  EXPECT_EQ(x.Type(), y.Type());
  EXPECT_EQ(x.Content(), y.Content());
  EXPECT_EQ(x.AttributeCount(), y.AttributeCount());
  ASSERT_EQ(x.ChildCount(), y.ChildCount());
  const XMLElement* cy = y.FirstChild();
  for (const XMLElement* cx = x.FirstChild(); cx; cx = x.NextSibling(cx), cy = y.NextSibling(cy)) {
    EXPECT_EQ(cy->Parent(), &y);
    ExpectSameShape(*cx, *cy);
  }
}
}  // namespace

TEST(XMLModel, CloneShallowAndDeep) {
  Tree t;
  t.a->SetDeclaration(true);
  std::unique_ptr<XMLElement> flat(t.a->Clone(false));
  EXPECT_EQ(flat->ChildCount(), 0u);
  EXPECT_STREQ(flat->Attribute("k").CStr(), "v");
  EXPECT_EQ(flat->Parent(), nullptr);
  EXPECT_FALSE(flat->IsDeclaration());

  std::unique_ptr<XMLElement> deep(t.root.Clone(true));
  ExpectSameShape(t.root, *deep);
  EXPECT_NE(deep->FindElement("D"), t.d);
}

TEST(XMLModel, CopiesTakeNoParentAndAssignmentKeepsTheTargets) {
  Tree t;
  XMLElement copy(*t.c);
  EXPECT_EQ(copy.Parent(), nullptr);
  ExpectSameShape(*t.c, copy);

  // Assigning a subtree over its own parent keeps the parent's place.
  t.a->operator=(*t.c);
  EXPECT_EQ(t.a->Parent(), &t.root);
  EXPECT_EQ(t.a->Type(), "C");
  ASSERT_EQ(t.a->ChildCount(), 1u);
  EXPECT_EQ(t.a->FirstChild()->Type(), "D");
  EXPECT_EQ(t.a->FirstChild()->Parent(), t.a);

  XMLElement& self = *t.a;
  XMLElement& same = self;
  self = same;
  EXPECT_EQ(t.a->ChildCount(), 1u);
}

TEST(XMLModel, ChildOperations) {
  Tree t;
  EXPECT_EQ(t.root.Depth(), 0u);
  EXPECT_EQ(t.d->Depth(), 3u);
  EXPECT_EQ(t.a->NextSibling(t.b), t.c);
  EXPECT_EQ(t.a->NextSibling(t.c), nullptr);
  EXPECT_EQ(t.a->NextSibling(t.d), nullptr);  // not a child of A

  XMLElement stranger("S", "");
  t.a->DeleteChild(&stranger);  // not a child: nothing happens
  EXPECT_EQ(t.a->ChildCount(), 2u);
  t.a->DeleteChild(t.b);
  EXPECT_EQ(t.a->FirstChild(), t.c);

  XMLElement target("T", "");
  t.a->MoveChildrenTo(nullptr);
  t.a->MoveChildrenTo(&target);
  EXPECT_EQ(t.a->ChildCount(), 0u);
  ASSERT_EQ(target.FirstChild(), t.c);
  EXPECT_EQ(t.c->Parent(), &target);

  target.SetAttribute("x", "1");
  target.SetDeclaration(true);
  target.SetCDATA("keep");
  target.Clear();
  EXPECT_EQ(target.ChildCount(), 0u);
  EXPECT_EQ(target.AttributeCount(), 0u);
  EXPECT_FALSE(target.IsDeclaration());
  EXPECT_TRUE(target.IsCDATA());
  EXPECT_STREQ(target.Content().CStr(), "keep");
}

namespace {
// An element that counts how often it is destroyed.
class CountedElement : public XMLElement {
 public:
  CountedElement(const char* name, int& deaths) : XMLElement(name, ""), deaths_(deaths) {}
  ~CountedElement() override { ++deaths_; }

 private:
  int& deaths_;
};

// The names in an element's child list, each child checked to name the
// element as its parent.
std::vector<std::string> Children(const XMLElement& owner) {
  std::vector<std::string> names;
  for (const XMLElement* c = owner.FirstChild(); c && names.size() <= owner.ChildCount(); c = owner.NextSibling(c)) {
    EXPECT_EQ(c->Parent(), &owner) << c->Type().CStr();
    names.emplace_back(c->Type().CStr());
  }
  return names;
}

// A document and a free element; an element put into either lands between
// a sibling before it and one after it.
struct Place {
  XML doc;
  XMLElement holder{"holder", ""};
};

struct Put {
  const char* name;
  // Puts the element and answers whose child list holds it.
  std::function<XMLElement*(Place&, XMLElement*)> put;
};

const Put kPuts[] = {
    {"XMLElement::AddChild",
     [](Place& p, XMLElement* e) {
       p.holder.CreateChild("before", "");
       p.holder.AddChild(e);
       p.holder.CreateChild("after", "");
       return &p.holder;
     }},
    {"XML::AddElement",
     [](Place& p, XMLElement* e) {
       p.doc.CreateElement("before", "");
       p.doc.AddElement(e);
       p.doc.CreateElement("after", "");
       return e->Parent();
     }},
    {"XML::InsertElement under a parent",
     [](Place& p, XMLElement* e) {
       XMLElement* parent = p.doc.CreateElement("parent", "");
       parent->CreateChild("before", "");
       p.doc.InsertElement(parent, e);
       parent->CreateChild("after", "");
       return parent;
     }},
    {"XML::InsertElement at the top",
     [](Place& p, XMLElement* e) {
       p.doc.CreateElement("before", "");
       p.doc.InsertElement(nullptr, e);  // the document's pending top element
       p.doc.CreateElement("after", "");
       return e->Parent();
     }},
};
}  // namespace

// An element handed to a new owner leaves the list it stood in: it stands
// in exactly one list, and destroying both owners destroys it once.
TEST(XMLModel, AnElementPutIntoAListLeavesTheOneItStoodIn) {
  for (const Put& from : kPuts) {
    for (const Put& to : kPuts) {
      SCOPED_TRACE(std::string(from.name) + " then " + to.name);
      int deaths = 0;
      auto* moved = new CountedElement("moved", deaths);
      moved->AddChild(new CountedElement("inner", deaths));
      auto first = std::make_unique<Place>();
      auto second = std::make_unique<Place>();
      XMLElement* oldOwner = from.put(*first, moved);
      ASSERT_EQ(Children(*oldOwner), (std::vector<std::string>{"before", "moved", "after"}));
      XMLElement* newOwner = to.put(*second, moved);
      EXPECT_EQ(Children(*oldOwner), (std::vector<std::string>{"before", "after"}));
      EXPECT_EQ(oldOwner->ChildCount(), 2u);
      EXPECT_EQ(Children(*newOwner), (std::vector<std::string>{"before", "moved", "after"}));
      EXPECT_EQ(moved->Parent(), newOwner);
      EXPECT_EQ(Children(*moved), (std::vector<std::string>{"inner"}));
      first.reset();
      EXPECT_EQ(deaths, 0);
      second.reset();
      EXPECT_EQ(deaths, 2);
    }
  }

  // Put again into the list it stands in, an element moves to its end.
  int deaths = 0;
  {
    XMLElement owner("owner", "");
    XMLElement* moved = new CountedElement("moved", deaths);
    owner.AddChild(moved);
    owner.CreateChild("after", "");
    owner.AddChild(moved);
    EXPECT_EQ(Children(owner), (std::vector<std::string>{"after", "moved"}));
    EXPECT_EQ(owner.ChildCount(), 2u);
  }
  EXPECT_EQ(deaths, 1);
}

// The top element that insertions without a parent go under is the
// document's only while it stands at the document's top: once another owner
// took it, or it was deleted, the next such insertion starts a new top
// element, and nothing touches the one that left.
TEST(XMLModel, AnInsertAtTheTopAfterTheTopElementLeftTheDocumentStartsANewOne) {
  const struct {
    const char* name;
    void (*leave)(XMLElement* top);
  } ways[] = {
      {"taken by another document, which is destroyed",
       [](XMLElement* top) {
         XML other;
         other.AddElement(top);
       }},
      {"taken by a free element, which is destroyed", [](XMLElement* top) { XMLElement("holder", "").AddChild(top); }},
      {"deleted from the document", [](XMLElement* top) { top->Parent()->DeleteChild(top); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    int deaths = 0;
    {
      XML doc;
      doc.CreateElement("before", "");
      auto* top = new CountedElement("top", deaths);
      doc.InsertElement(nullptr, top);
      way.leave(top);
      ASSERT_EQ(deaths, 1);
      auto* next = new CountedElement("next", deaths);
      doc.InsertElement(nullptr, next);
      doc.InsertElement(nullptr, new CountedElement("inner", deaths));  // under the new top element
      XMLElement* root = doc.FirstElement()->Parent();
      EXPECT_EQ(Children(*root), (std::vector<std::string>{"before", "next"}));
      EXPECT_EQ(Children(*next), (std::vector<std::string>{"inner"}));
    }
    EXPECT_EQ(deaths, 3);
  }
}

// A move into one's own subtree would hang the children below themselves:
// like a move to nowhere, it does nothing.
TEST(XMLModel, MovingChildrenIntoTheirOwnSubtreeDoesNothing) {
  Tree t;
  for (XMLElement* target : {t.c, t.d}) {
    SCOPED_TRACE(target->Type().CStr());
    t.a->MoveChildrenTo(target);
    EXPECT_EQ(Children(*t.a), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(Children(*t.c), (std::vector<std::string>{"D"}));
    EXPECT_EQ(t.d->ChildCount(), 0u);
  }
  // Into an ancestor is a move out of the subtree.
  t.c->MoveChildrenTo(&t.root);
  EXPECT_EQ(Children(t.root), (std::vector<std::string>{"A", "E", "D"}));
}

namespace {
// Every element below top, each checked to stand in the list of the element
// it names as its parent, at most once, and the count of each list checked.
unsigned CheckedCount(const XMLElement& top) {
  unsigned count = 0;
  unsigned listed = 0;
  for (const XMLElement* c = top.FirstChild(); c && listed <= top.ChildCount(); c = top.NextSibling(c), ++listed) {
    EXPECT_EQ(c->Parent(), &top) << c->Type().CStr();
    count += 1 + CheckedCount(*c);
  }
  EXPECT_EQ(listed, top.ChildCount()) << top.Type().CStr();
  return count;
}

// Root -> A(B, C(D)), E in a document; another document beside it, and a
// free element.
struct Linked {
  XML doc;
  XML other;
  XMLElement free{"free", ""};
  XMLElement *root, *a, *b, *c, *d, *e, *top;
  Linked() {
    a = doc.CreateElement("A", "");
    root = a->Parent();
    b = a->CreateChild("B", "");
    c = a->CreateChild("C", "");
    d = c->CreateChild("D", "");
    top = new XMLElement("T", "");
    doc.InsertElement(nullptr, top);  // the pending top element
    e = doc.CreateElement("E", "");
    other.CreateElement("O", "");
  }
  std::string Text() const {
    return std::string(doc.ToString(0, false).CStr()) + "|" + other.ToString(0, false).CStr() + "|" +
           free.ToString(0, false).CStr();
  }
};
}  // namespace

// An element put into its own list, into the list of one of its
// descendants, or a document's root (which the document holds, not a list)
// put anywhere, would hang in a ring or be owned twice: the call does
// nothing, whichever of the calls that link elements makes it.
TEST(XMLModel, PuttingAnElementBelowItselfOrADocumentsRootAnywhereDoesNothing) {
  const struct {
    const char* name;
    void (*call)(Linked&);
  } calls[] = {
      {"AddChild of itself", [](Linked& l) { l.a->AddChild(l.a); }},
      {"AddChild of its parent", [](Linked& l) { l.c->AddChild(l.a); }},
      {"AddChild of an ancestor further up", [](Linked& l) { l.d->AddChild(l.a); }},
      {"AddChild of the own document's root", [](Linked& l) { l.d->AddChild(l.root); }},
      {"AddChild of another document's root", [](Linked& l) { l.other.FirstElement()->AddChild(l.root); }},
      {"AddChild of a document's root to a free element", [](Linked& l) { l.free.AddChild(l.root); }},
      {"AddElement of the own root", [](Linked& l) { l.doc.AddElement(l.root); }},
      {"AddElement of another document's root", [](Linked& l) { l.other.AddElement(l.root); }},
      {"InsertElement under itself", [](Linked& l) { l.doc.InsertElement(l.a, l.a); }},
      {"InsertElement under its child", [](Linked& l) { l.doc.InsertElement(l.c, l.a); }},
      {"InsertElement under a deeper descendant", [](Linked& l) { l.doc.InsertElement(l.d, l.a); }},
      {"InsertElement into another document under a descendant", [](Linked& l) { l.other.InsertElement(l.d, l.c); }},
      {"InsertElement of the pending top element at the top", [](Linked& l) { l.doc.InsertElement(nullptr, l.top); }},
      {"InsertElement of the own root at the top", [](Linked& l) { l.doc.InsertElement(nullptr, l.root); }},
      {"InsertElement of another document's root", [](Linked& l) { l.other.InsertElement(nullptr, l.root); }},
      {"InsertElement of a document's root under a parent", [](Linked& l) { l.other.InsertElement(&l.free, l.root); }},
      {"MoveChildrenTo the own subtree", [](Linked& l) { l.a->MoveChildrenTo(l.d); }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    Linked l;
    const std::string before = l.Text();
    call.call(l);
    EXPECT_EQ(l.Text(), before);
    EXPECT_EQ(CheckedCount(*l.root), 6u);
    EXPECT_EQ(l.root->Parent(), nullptr);
    EXPECT_EQ(l.a->Parent(), l.root);
    // Insertions without a parent still go under the pending top element.
    l.doc.InsertElement(nullptr, new XMLElement("U", ""));
    EXPECT_EQ(l.top->FirstChild()->Type(), "U");
  }
  // A move out of the subtree, to an ancestor or across documents, is one.
  Linked l;
  l.c->AddChild(l.b);
  EXPECT_EQ(l.b->Parent(), l.c);
  l.other.InsertElement(l.other.FirstElement(), l.a);
  EXPECT_EQ(CheckedCount(*l.root), 2u);
  EXPECT_EQ(CheckedCount(*l.other.FirstElement()->Parent()), 5u);
  // A copy of a document over the one its elements came from takes none of them.
  l.doc = l.other;
  EXPECT_EQ(CheckedCount(*l.root), 5u);
  EXPECT_NE(l.doc.FindElement("D"), l.d);
}

TEST(XMLModel, Searches) {
  Tree t;
  EXPECT_EQ(t.root.FindElement("Root"), &t.root);
  EXPECT_EQ(t.root.FindElement("D"), t.d);
  EXPECT_EQ(t.root.FindElement("Z"), nullptr);
  EXPECT_STREQ(t.root.PathContent("A.C.D", false).CStr(), "td");
  EXPECT_STREQ(t.root.PathContent("D", false).CStr(), "td");
  EXPECT_STREQ(t.root.PathContent("A.X.D", false).CStr(), "");
  EXPECT_EQ(t.root.FindPath("A.C.D"), t.d);
  EXPECT_EQ(t.root.FindPath("A.D"), nullptr);  // one part per level
  EXPECT_EQ(t.root.FindPath("C"), t.c);
}

TEST(XMLModel, DottedPathsNameAChildAtEachLevel) {
  Tree t;
  XMLElement* note = t.a->CreateChild("", "!-- note --");
  const struct {
    const char* path;
    XMLElement* found;
  } cases[] = {
      {"A.B", t.b},       {"A.C.D", t.d}, {"Root.A", nullptr},  // the first part names a child, not the element itself
      {"A.X.D", nullptr},                                       // a part that names no child ends the walk
      {"A.", note},                                             // an empty part names a nameless child
      {"A..B", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(t.root.FindPath(c.path), c.found) << c.path;

  XML doc;
  XMLElement* left = doc.CreateElement("Settings", "")->CreateChild("Keys", "")->CreateChild("Left", "");
  EXPECT_EQ(doc.FindPath("Keys.Left"), left);
  EXPECT_EQ(doc.FindPath("Settings.Keys"), nullptr);
}

TEST(XMLModel, DocumentIterationAndSearch) {
  XML doc;
  EXPECT_EQ(doc.Begin().Element(), nullptr);
  EXPECT_EQ(doc.FindElement("x"), nullptr);
  XMLElement* first = doc.CreateElement("first", "");
  XMLElement* inner = first->CreateChild("x", "1");
  inner->CreateChild("y", "");
  XMLElement* second = new XMLElement("x", "2");
  doc.AddElement(second);
  EXPECT_EQ(first->Depth(), 1u);
  EXPECT_EQ(doc.FirstElement(), first);
  EXPECT_EQ(doc.FindElement("x"), inner);
  EXPECT_EQ(doc.FindPath("x.y"), inner->FirstChild());

  std::vector<string> seen;
  for (XMLIterator it = doc.Begin(); it.Element(); it = it.Next()) seen.push_back(it->Type());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "first");
  EXPECT_EQ(seen[1], "x");
  EXPECT_EQ(seen[2], "y");
  EXPECT_EQ(seen[3], "x");
  EXPECT_EQ(XMLIterator(second).NextSibling().Element(), nullptr);
  XMLElement loose("loose", "");
  EXPECT_EQ(XMLIterator(&loose).NextSibling().Element(), nullptr);
  EXPECT_EQ(XMLIterator().Next().Element(), nullptr);
}

TEST(XMLModel, DocumentCopyIsDeepAndSkipsDeclaration) {
  XML doc;
  doc.SetDocType("r");
  doc.CreateElement("", "!-- note --");
  XMLElement* r = doc.CreateElement("r", "");
  r->SetAttribute("a", "1");
  r->CreateChild("c", "t");
  doc.FirstElement()->Parent()->SetAttribute("rootattr", "x");
  doc.AddListEntry("kept alone");
  XML copy(doc);
  ASSERT_NE(copy.FirstElement(), nullptr);
  EXPECT_NE(copy.FirstElement()->Parent(), doc.FirstElement()->Parent());
  ExpectSameShape(*doc.FirstElement()->Parent(), *copy.FirstElement()->Parent());
  EXPECT_NE(copy.FindElement("c"), doc.FindElement("c"));
  EXPECT_STREQ(copy.FirstElement()->Parent()->Attribute("rootattr").CStr(), "x");
  EXPECT_STREQ(copy.DocType().CStr(), "");
  EXPECT_STREQ(doc.DocType().CStr(), "r");
  EXPECT_EQ(copy.ListEntryCount(), 0u);
  EXPECT_STREQ(copy.DeclarationToString().CStr(), "< />\r\n");

  XML assigned;
  assigned.CreateElement("old", "");
  assigned = copy;
  EXPECT_EQ(assigned.FindElement("old"), nullptr);
  EXPECT_STREQ(assigned.FindElement("c")->Content().CStr(), "t");
}

TEST(XMLModel, ClearAndStringList) {
  XML doc;
  doc.CreateElement("a", "");
  doc.SetDocType("d");
  doc.AddListEntry("one");
  doc.AddListEntry("two");
  doc.RemoveListEntry(5);
  doc.RemoveListEntry(0);
  EXPECT_EQ(doc.ListEntryCount(), 1u);
  EXPECT_STREQ(doc.ListEntry(0).CStr(), "two");
  EXPECT_STREQ(doc.ListEntry(1).CStr(), "");
  doc.Clear();
  EXPECT_EQ(doc.FirstElement(), nullptr);
  EXPECT_STREQ(doc.DocType().CStr(), "");
  EXPECT_EQ(doc.ListEntryCount(), 1u);
}

TEST(XMLModel, InsertElementOutsideAParse) {
  XML doc;
  XMLElement* top = new XMLElement("top", "");
  doc.InsertElement(nullptr, top);
  EXPECT_EQ(doc.FirstElement(), top);
  XMLElement* under = new XMLElement("under", "");
  doc.InsertElement(nullptr, under);  // goes below the pending top element
  EXPECT_EQ(under->Parent(), top);
  doc.InsertElement(under, new XMLElement("leaf", ""));
  EXPECT_EQ(under->ChildCount(), 1u);
  doc.Clear();
  // The pending top element went with the clear; a new one starts afresh.
  XMLElement* again = new XMLElement("again", "");
  doc.InsertElement(nullptr, again);
  EXPECT_EQ(doc.FirstElement(), again);
}

TEST(XMLModel, SubStrClamps) {
  EXPECT_STREQ(SubStr("abcdef", 2, 100).CStr(), "cdef");
  EXPECT_STREQ(SubStr("abcdef", 6, 1).CStr(), "");
  EXPECT_STREQ(SubStr("abcdef", 1, 2).CStr(), "bc");
  EXPECT_STREQ(SubStr("abcdef", 4).CStr(), "ef");
  EXPECT_STREQ(SubStr("abcdef", 6).CStr(), "");
}

namespace {
std::string ManyEntries(unsigned count, const char* tag) {
  std::string text = "<r>";
  for (unsigned i = 0; i < count; ++i)
    text += "<" + std::string(tag) + " n=\"" + std::to_string(i) + "\">x</" + tag + ">";
  return text + "</r>";
}
}  // namespace

// Elements made by a read share memory with each other, yet each is its own:
// they outlive their document in another tree, die one by one, and may die
// on another thread while that thread reads.
TEST(XMLModel, ReadElementsOutliveTheirDocumentAndDieOneByOne) {
  constexpr unsigned kCount = 3000;  // more than one block of memory holds
  XMLElement keeper("keeper", "");
  {
    XML doc;
    const std::string text = ManyEntries(kCount, "e");
    ASSERT_TRUE(doc.Parse(text.data(), static_cast<unsigned>(text.size())));
    doc.FirstElement()->MoveChildrenTo(&keeper);
  }
  ASSERT_EQ(keeper.ChildCount(), kCount);
  keeper.CreateChild("made", "outside a read");
  // Every other one goes, from the front, the back and the middle.
  std::vector<XMLElement*> children;
  for (XMLElement* c = keeper.FirstChild(); c; c = keeper.NextSibling(c)) children.push_back(c);
  for (unsigned i = 0; i < kCount; i += 2) keeper.DeleteChild(children[i]);
  unsigned expected = 1;
  for (XMLElement* c = keeper.FirstChild(); c && c->Type() == "e"; c = keeper.NextSibling(c), expected += 2) {
    EXPECT_EQ(c->Attribute("n"), string(std::to_string(expected).c_str()));
    EXPECT_STREQ(c->Content().CStr(), "x");
  }
  EXPECT_EQ(expected, kCount + 1);
  EXPECT_STREQ(children.back()->Type().CStr(), "made");

  auto doomed = std::make_unique<XML>();
  const std::string first = ManyEntries(kCount, "a");
  ASSERT_TRUE(doomed->Parse(first.data(), static_cast<unsigned>(first.size())));
  std::thread killer([&doomed] { doomed.reset(); });
  XML other;
  const std::string second = ManyEntries(kCount, "b");
  EXPECT_TRUE(other.Parse(second.data(), static_cast<unsigned>(second.size())));
  killer.join();
  EXPECT_EQ(other.FirstElement()->ChildCount(), kCount);
}

// A read element's name, attributes and content lie in its read's memory,
// the content often in a later block than the element (here after a few
// thousand children, and a text larger than any usual block). Whatever
// becomes of the document and the other elements, the element keeps them,
// and they can be changed, copied and handed on.
TEST(XMLModel, ReadElementsKeepTheirTextsThroughEveryChangeOfOwner) {
  constexpr unsigned kChildren = 3000;
  const std::string big(100000, 'b');
  std::string text = "<doc><r a=\"1\" b=\"x &amp; y\" c='&lt;'>";
  for (unsigned i = 0; i < kChildren; ++i) text += "<c n=\"" + std::to_string(i) + "\"/>";
  text += "tail &amp; end</r><big>" + big + "</big></doc>";

  XMLElement keeper("keeper", "");
  {
    auto doc = std::make_unique<XML>();
    ASSERT_TRUE(doc->Parse(text.data(), static_cast<unsigned>(text.size())));
    doc->FirstElement()->MoveChildrenTo(&keeper);
    std::thread([&doc] { doc.reset(); }).join();  // the document dies on another thread
  }
  ASSERT_EQ(keeper.ChildCount(), 2u);
  XMLElement* r = keeper.FirstChild();
  XMLElement* bigElement = keeper.NextSibling(r);
  while (r->ChildCount()) r->DeleteChild(r->FirstChild());  // the blocks between the element and its text go
  EXPECT_STREQ(r->Content().CStr(), "tail & end");
  EXPECT_STREQ(r->Attribute("b").CStr(), "x & y");
  EXPECT_STREQ(bigElement->Content().CStr(), big.c_str());

  // Copies are of their own: the source may go first.
  const std::string expected = "<r a=\"1\" b=\"x &amp; y\" c=\"&lt;\">tail &amp; end</r>";
  std::unique_ptr<XMLElement> clone(r->Clone(true));
  XMLElement copied(*r);
  XMLElement assigned("other", "text");
  assigned = *r;
  keeper.DeleteChild(r);
  for (const XMLElement* copy : {clone.get(), &copied, &assigned})
    EXPECT_STREQ(copy->ToString(0, false).CStr(), expected.c_str());

  // Changed in every part, moved into another document and freed with it.
  bigElement->SetType("renamed");
  bigElement->SetContent("a &lt; b", true);
  bigElement->SetAttribute("new", "<");
  bigElement->CreateChild("child", "");
  EXPECT_STREQ(bigElement->ToString(0, false).CStr(), "<renamed new=\"&lt;\">a &lt; b<child />\r\n</renamed>");
  XML other;
  const std::string small = "<top><kept k=\"v\">t</kept></top>";
  ASSERT_TRUE(other.Parse(small.data(), static_cast<unsigned>(small.size())));
  keeper.MoveChildrenTo(other.FirstElement());
  XMLElement* kept = other.FirstElement()->FirstChild();
  kept->SetAttribute("k", "w");
  kept->SetContent("u", false);
  EXPECT_STREQ(other.ToString(0, false).CStr(),
               "<top><kept k=\"w\">u</kept>\r\n<renamed new=\"&lt;\">a &lt; b\r\n<child />\r\n</renamed>\r\n</top>");
}
