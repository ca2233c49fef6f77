/*
 * Feeds short XML texts to an XML document and checks what a parse leaves behind: the result, the
 * tree reached through FirstElement, FindElement or a walk of the top level, and the lines in the
 * viewer log. The fixture opens that log before a test body runs, so a test can demand exact lines
 * or none. The largest group of cases covers failures, one text per way of breaking off; the
 * others fix how attributes, text, CDATA, comments and document types are held. Two tests also
 * time large inputs, to hold attribute lookup and sibling walks to linear growth.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/XML.h"
#include "tests/core/ViewerLog.h"
#include "tests/core/XMLText.h"
#include "tests/support/Growth.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

using XMLTest::ParseText;

// Collects the top-level nodes in list order, comments and document types included, and stops when
// the iterator has no element. The pointers still belong to the document, so a test takes a new
// list after parsing again.
std::vector<XMLElement*> TopLevel(const XML& doc) {
  std::vector<XMLElement*> all;
  for (XMLIterator it = doc.Begin(); it.Element(); it = it.NextSibling()) all.push_back(it.Element());
  return all;
}

class XMLReader : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test compares lines with a
  // log that did not open.
  void SetUp() override { ASSERT_TRUE(log_.Open()); }
  TestViewer::ViewerLog log_;
};

// Every failure of the reader, with the lines it writes.
TEST_F(XMLReader, FailuresLogTheirTexts) {
  struct Case {
    const char* text;
    // The whole log after the parse, in order and with line ends; an extra line fails the case
    // just as a lacking one does.
    std::vector<std::string> lines;
  };
  // A fault inside a tag logs its cause first and then the tag as it stood between the brackets:
  // "<a b>" gives the missing '=' and then "(a b)". A construct that the text never ends logs one
  // line, which quotes the rest of the text from behind its '<'.
  const Case cases[] = {
      {"<>", {"XML::ParseTag empty tag\n", "Error parsing tag ()\n"}},
      {"<?foo?>", {"XML::ParseTag no xml signature\n", "Error parsing tag (?foo?)\n"}},
      {"<a><![CDATA[x]]y></a>", {"XML::ParseTag CDATA not closed correctly\n", "Error parsing tag (![CDATA[x]]y)\n"}},
      {"<![CDATA[x]]>", {"XML::ParseTag CDATA without enclosing element\n", "Error parsing tag (![CDATA[x]])\n"}},
      {"<a b>", {"no param set (kein '=') \n", "Error parsing tag (a b)\n"}},
      {"<a b c=\"1\"/>", {"no param set ('=' zuweit weg)\n", "Error parsing tag (a b c=\"1\"/)\n"}},
      {"<a b=\"1></a>", {"Parse error - no closing '\"'\n", "Error parsing tag (a b=\"1)\n"}},
      {"<a></A>", {"mismatching closed tag! (a != A)\n", "Error parsing tag (/A)\n"}},
      {"<a></a b>", {"no param set (kein '=') \n", "Error parsing tag (/a b)\n"}},
      {"<a></>", {"SubStr Offset zu gross!\n", "mismatching closed tag! (a != )\n", "Error parsing tag (/)\n"}},
      {"<a <b>", {"Parse Error: Tag not closed a \n"}},
      {"<r><a>", {"Missing closing tag for a\n"}},
      {"<a/>text", {"TempTag Content is not empty\n"}},
      // A comment that the text never closes.
      {"<!--x-><a/>", {"Parse Error: Comment not closed !--x-><a/>\n"}},
      {"<a/><!-- never closed", {"Parse Error: Comment not closed !-- never closed\n"}},
      {"<r><!---></r>", {"Parse Error: Comment not closed !---></r>\n"}},
      {"<!--", {"Parse Error: Comment not closed !--\n"}},
      // Every other construct that the text never closes, at the top and
      // inside an element.
      {"<r><![CDATA[x</r>", {"Parse Error: CDATA not closed ![CDATA[x</r>\n"}},
      {"<a/><![CDATA[x]", {"Parse Error: CDATA not closed ![CDATA[x]\n"}},
      {"<![CDATA[", {"Parse Error: CDATA not closed ![CDATA[\n"}},
      {"<!DOCTYPE a [ <!ELEMENT a ANY> <a/>", {"Parse Error: DOCTYPE not closed !DOCTYPE a [ <!ELEMENT a ANY> <a/>\n"}},
      {"<a/><!DOCTYPE a", {"Parse Error: DOCTYPE not closed !DOCTYPE a\n"}},
      {"<r><!ENTITY x 'y'", {"Parse Error: Tag not closed !ENTITY x 'y'\n"}},
      {"<a/><!", {"Parse Error: Tag not closed !\n"}},
      {"<?xml version=\"1.0\"", {"Parse Error: Tag not closed ?xml version=\"1.0\"\n"}},
      {"<a/><b", {"Parse Error: Tag not closed b\n"}},
      {"<r></r", {"Parse Error: Tag not closed /r\n"}},
      {"<r><b/", {"Parse Error: Tag not closed b/\n"}},
      {"<a/><b c=\"x", {"Parse Error: Tag not closed b c=\"x\n"}},
      {"<a/><b c='x>", {"Parse error - no closing '\"'\n", "Error parsing tag (b c='x)\n"}},
      {"<r><a/><", {"Parse Error: Tag not closed \n"}},
      {"<r><![CDATA[x]]", {"Parse Error: Tag not closed ![CDATA[x]]\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is shared by the cases, so without this the lines of earlier cases would count
    // against this one.
    log_.Clear();
    XML doc;
    EXPECT_FALSE(ParseText(doc, c.text));
    EXPECT_EQ(log_.Lines(), c.lines);
    // Holds also where a complete element came before the fault: after "<a/><b" the finished a is
    // not to be found either.
    EXPECT_EQ(doc.FirstElement(), nullptr);
  }
}

// In schema mode an element must have a known type. xs:schema is built in and passes, while Foo is
// neither built in nor defined, so the parse ends at its tag; the quoted tag keeps its slash,
// "Foo/".
TEST_F(XMLReader, SchemaModeRefusesUnknownElements) {
  XML doc(true);
  EXPECT_FALSE(ParseText(doc, "<xs:schema><Foo/></xs:schema>"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Unknown element type Foo\n", "Error parsing tag (Foo/)\n"}));
}

// The line breaks between the top-level nodes are accepted, unlike the visible text in the
// "<a/>text" failure case, and the two blanks between a and b do not make an empty attribute.
TEST_F(XMLReader, DeclarationCommentAndSingleQuotes) {
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<?xml version='1.0'?>\r\n<!-- made by hand -->\r\n<cfg a='1'  b='x y'/>\r\n"));
  // The declaration is written anew rather than copied: the single quotes of the source come back
  // as double ones, and a line break follows.
  EXPECT_STREQ(doc.DeclarationToString().CStr(), "<?xml version=\"1.0\"?>\r\n");
  auto top = TopLevel(doc);
  // Two nodes, not three: the declaration is kept apart from the element list.
  ASSERT_EQ(top.size(), 2u);
  // A comment is an element without a type. Its content is all that stood between '<' and '>', so
  // the marks "!--" and "--" are part of it.
  EXPECT_STREQ(top[0]->Type().CStr(), "");
  EXPECT_STREQ(top[0]->Content().CStr(), "!-- made by hand --");
  EXPECT_TRUE(top[0]->IsCommentOrDocType());
  EXPECT_STREQ(top[1]->Type().CStr(), "cfg");
  EXPECT_STREQ(top[1]->Attribute("a").CStr(), "1");
  EXPECT_STREQ(top[1]->Attribute("b").CStr(), "x y");
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(XMLReader, AttributeValuesAreDecoded) {
  XML doc;
  // Entities stand at the very start and end of the quoted values, right beside the quotes that
  // are taken off, and x has a value without quotes.
  ASSERT_TRUE(ParseText(doc, "<a first=\"&lt;&quot;\" x=1 last=\"&amp;\"></a>"));
  XMLElement* a = doc.FirstElement();
  EXPECT_STREQ(a->Attribute("first").CStr(), "<\"");
  EXPECT_STREQ(a->Attribute("x").CStr(), "1");
  EXPECT_STREQ(a->Attribute("last").CStr(), "&");
}

// Attribute() decodes what it returns, so the stored form is checked through the writer. The value
// "&amp;lt;&apos;" must come out as it went in: decoding it twice on the way would turn "&amp;lt;"
// into a plain '<'.
TEST_F(XMLReader, AttributeValuesAreHeldAsTheEncoderWritesThem) {
  struct Case {
    const char* value;
    const char* held;
  } cases[] = {
      {"\"a &amp; b\"", "a &amp; b"},
      {"\"&amp;lt;&apos;\"", "&amp;lt;&apos;"},
      {"\"&AMP;\"", "&amp;"},    // read without case, written in lower case
      {"\"&amp\"", "&amp;amp"},  // no ';': a plain ampersand
      {"'say \"hi\"'", "say &quot;hi&quot;"},
      // Each pair of quotes goes once: double ones first, then single ones.
      {"\"'q'\"", "q"},
      {"'\"q\"'", "&quot;q&quot;"},
      // A token runs to the next blank: what follows the quote stays in it.
      {"\"1\"b=\"2\"", "1&quot;b=&quot;2"},
      {"\"\"", ""},
  };
  for (const auto& c : cases) {
    XML doc;
    ASSERT_TRUE(ParseText(doc, std::string("<e v=") + c.value + "/>")) << c.value;
    EXPECT_EQ(std::string(doc.ToString(0, false).CStr()), std::string("<e v=\"") + c.held + "\" />") << c.value;
  }
  // A closing tag may carry attributes; they name nothing and are dropped.
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<a><b></b c=\"1\"></a>"));
  EXPECT_EQ(doc.FirstElement()->FirstChild()->AttributeCount(), 0u);
}

// Tags and texts of every length, starting at every place of an 8-byte
// word, with bytes close to '<' and '>' (and high bytes) around them: each
// tag ends where its '>' stands and each text runs up to the next '<'.
TEST_F(XMLReader, TagsAndTextsOfEveryLengthAreCutAtTheirMarks) {
  // 0xBC and 0xBE are '<' (0x3C) and '>' (0x3E) with the top bit set, and ';', '=' and '?' are
  // their direct neighbours, so a search that compares several bytes at once and mixes them up
  // cuts too early. Quotes, blanks and '&' are left out because they would change how the value is
  // read.
  const std::string filler = "a=?;:\xBC\xBE|~\x3D\x7E\xFEz";
  // The root's name has shift letters, so each round moves all that follows it by one byte,
  // through the eight places of a word. Lengths from 0 to 20 run from the empty text to more than
  // two words.
  for (unsigned shift = 1; shift <= 8; ++shift) {
    for (unsigned n = 0; n <= 20; ++n) {
      SCOPED_TRACE(testing::Message() << shift << " " << n);
      std::string fill;
      for (unsigned i = 0; i < n; ++i) fill += filler[i % filler.size()];
      std::string content = fill;
      // For n = 3 the content "a=?" becomes "a>?". The attribute keeps the unchanged fill, since a
      // '>' in there would end the tag.
      if (n > 2) content[n / 2] = '>';  // a '>' outside a tag is text
      const std::string name(shift, 'r');
      // The f behind the closing tag of e shows that the scan goes on at the right byte after the
      // text has been cut.
      const std::string text = "<" + name + "><e v=\"" + fill + "\">" + content + "</e><f/></" + name + ">";
      XML doc;
      ASSERT_TRUE(ParseText(doc, text));
      XMLElement* e = doc.FindElement("e");
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(std::string(e->Attribute("v").CStr()), fill);
      EXPECT_EQ(std::string(e->Content().CStr()), content);
      EXPECT_NE(doc.FindElement("f"), nullptr);
      EXPECT_EQ(doc.FirstElement()->ChildCount(), 2u);
    }
  }
}

// The pieces of text around a child are joined in the parent, while the child's own "x" stays with
// the child. In the third text the line break and blanks before "<c/>" and the last line break go,
// but those at the start stay.
TEST_F(XMLReader, TextAroundChildrenJoins) {
  const char* texts[] = {"<p>a<c>x</c>b</p>", "<p>a<c/>b</p>", "<p>\r\n  a\r\n  <c/>b<!-- note -->c\r\n</p>"};
  const char* contents[] = {"ab", "ab", "\r\n  abc"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    XML doc;
    ASSERT_TRUE(ParseText(doc, texts[i]));
    XMLElement* p = doc.FindElement("p");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Content().CStr(), contents[i]);
    // The comment in the third text is not counted as a child of p.
    EXPECT_EQ(p->ChildCount(), 1u);
  }
}

// One line break at the end of a content is dropped, with or without entities to decode in front
// of it.
TEST_F(XMLReader, TrailingLineBreakGoesAndEntitiesAreDecoded) {
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<r><v>1 &lt; 2\r\n</v><w>plain\r\n</w></r>"));
  EXPECT_STREQ(doc.FindElement("v")->Content().CStr(), "1 < 2");
  EXPECT_STREQ(doc.FindElement("w")->Content().CStr(), "plain");
}

// CDATA replaces the text read before it, so "dropped" is gone. Its '<' and "&&" are taken as they
// are, and the single ']' inside the string does not end the section, which needs "]]>".
TEST_F(XMLReader, CDATAIsKeptUnchanged) {
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<r><code>dropped<![CDATA[if (a < b && c) x = \"]\";]]></code></r>"));
  XMLElement* code = doc.FindElement("code");
  EXPECT_TRUE(code->IsCDATA());
  EXPECT_STREQ(code->Content().CStr(), "if (a < b && c) x = \"]\";");
}

// The document keeps one real element at its top level: second takes the place of first, while
// both comments stay. A lookup by name therefore no longer finds first.
TEST_F(XMLReader, OnlyTheLastTopLevelElementStays) {
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<!--1--><first/><!--2--><second><x/></second>"));
  auto top = TopLevel(doc);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_STREQ(top[0]->Content().CStr(), "!--1--");
  EXPECT_STREQ(top[1]->Content().CStr(), "!--2--");
  EXPECT_STREQ(top[2]->Type().CStr(), "second");
  EXPECT_EQ(doc.FindElement("first"), nullptr);
}

TEST_F(XMLReader, CommentsEndAtTheirMarker) {
  XML doc;
  // A stray bracket in a comment does not hide the rest of the text.
  ASSERT_TRUE(ParseText(doc, "<r><!-- a ] b > c --><x/></r>"));
  EXPECT_NE(doc.FindElement("x"), nullptr);
  // FirstElement() gives the comment here, not r: a comment inside an element is kept at the top
  // level of the document, ahead of that element.
  EXPECT_STREQ(doc.FirstElement()->Content().CStr(), "!-- a ] b > c --");
  // The shortest comment, and one that ends the text.
  XML shortest;
  // The opening and closing hyphens must be separate ones: "<!---->" is complete, while "<!--->"
  // is one of the failure cases above. The comment is also listed before a, although the text has
  // it behind.
  ASSERT_TRUE(ParseText(shortest, "<a/><!---->"));
  EXPECT_STREQ(TopLevel(shortest)[0]->Content().CStr(), "!----");
  EXPECT_TRUE(log_.Lines().empty());
}

// A '>' within the square brackets does not end the document type. DocType() returns the text
// without "!DOCTYPE ", and the top-level node keeps it whole.
TEST_F(XMLReader, DocTypeWithInternalSubset) {
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<!DOCTYPE note [ <!ELEMENT note (#PCDATA)> ]><note>hi</note>"));
  EXPECT_STREQ(doc.DocType().CStr(), "note [ <!ELEMENT note (#PCDATA)> ]");
  auto top = TopLevel(doc);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_STREQ(top[0]->Content().CStr(), "!DOCTYPE note [ <!ELEMENT note (#PCDATA)> ]");
  EXPECT_STREQ(top[1]->Content().CStr(), "hi");
}

// The blank in "<a />" must not be read as the start of an attribute, which would fail for want of
// an '='.
TEST_F(XMLReader, EmptyElementFormsAreAlike) {
  for (const char* text : {"<a></a>", "<a/>", "<a />"}) {
    XML doc;
    ASSERT_TRUE(ParseText(doc, text)) << text;
    ASSERT_NE(doc.FirstElement(), nullptr);
    EXPECT_STREQ(doc.FirstElement()->Type().CStr(), "a");
    EXPECT_STREQ(doc.FirstElement()->Content().CStr(), "");
  }
}

TEST_F(XMLReader, ParsesOnlyTheGivenBytes) {
  // The array has no terminating zero. Its first 8 bytes are "<a>x</a>"; reading on into "<b>"
  // would fail for a missing closing tag.
  const char buffer[] = {'<', 'a', '>', 'x', '<', '/', 'a', '>', '<', 'b', '>'};
  XML doc;
  ASSERT_TRUE(doc.Parse(buffer, 8));
  EXPECT_STREQ(doc.FirstElement()->Content().CStr(), "x");
  EXPECT_FALSE(doc.Parse(nullptr, 3));
  // No bytes at all is a valid text that empties the document, whereas a null pointer with a
  // length is refused.
  EXPECT_TRUE(doc.Parse(buffer, 0));
  EXPECT_EQ(doc.FirstElement(), nullptr);
}

TEST_F(XMLReader, AParseAfterAFailureStartsAfresh) {
  XML doc;
  EXPECT_FALSE(ParseText(doc, "<!--kept--><open><inner>"));
  // What the scanner hung under the root before the failure stays.
  ASSERT_EQ(TopLevel(doc).size(), 1u);
  // The comment left by the failed parse is gone and the two open elements have no effect, so
  // callers need no Clear() between two parses.
  ASSERT_TRUE(ParseText(doc, "<next>1</next>"));
  auto top = TopLevel(doc);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_STREQ(top[0]->Type().CStr(), "next");
}

// The limit itself is allowed and one level more is not, whether the extra element encloses the
// others or is an empty leaf at the bottom.
TEST_F(XMLReader, NestingIsLimited) {
  const unsigned limit = XML::MaxNesting;
  std::string deep;
  for (unsigned i = 0; i < limit; ++i) deep += "<a>";
  for (unsigned i = 0; i < limit; ++i) deep += "</a>";
  XML doc;
  ASSERT_TRUE(ParseText(doc, deep));
  XMLIterator it = doc.Begin();
  unsigned levels = 0;
  for (XMLElement* e = it.Element(); e; e = e->FirstChild()) ++levels;
  EXPECT_EQ(levels, limit);

  std::string deeper = "<a>" + deep + "</a>";
  EXPECT_FALSE(ParseText(doc, deeper));
  // The opening tags take 3 bytes each, so limit * 3 is the point between the last "<a>" and the
  // first "</a>"; the leaf lands there as level limit + 1.
  std::string leaf = deep.substr(0, limit * 3) + "<b/>" + deep.substr(limit * 3);
  log_.Clear();
  EXPECT_FALSE(ParseText(doc, leaf));
  ASSERT_EQ(log_.Lines().size(), 2u);
  // The text of the message names 10000, so it has to change together with XML::MaxNesting.
  EXPECT_EQ(log_.Lines()[0], "XML::ParseTag nesting deeper than 10000 levels\n");
  EXPECT_EQ(log_.Lines()[1], "Error parsing tag (b/)\n");
}

// With nothing open there is no name to compare, so "</z>" is reported as an element that never
// closes and not as a mismatch.
TEST_F(XMLReader, ClosingTagWithoutOpenElementOpensOne) {
  XML doc;
  EXPECT_FALSE(ParseText(doc, "</z>"));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Missing closing tag for z\n"}));
}

// The earlier attribute of a name is found through an index in a tag of
// many attributes: the same rule as in a short tag, in linear time.
TEST_F(XMLReader, ManyAttributesKeepTheFirstPlaceOfARepeatedName) {
  // Appends n1 and n0 again, in reverse order, so that new values and old places can be told
  // apart. With count 3 the names are n0 n1 n2 n1 n0, and three attributes must remain. The count
  // must be at least 2, or n1 would be new.
  const auto tag = [](unsigned count) {
    std::string text = "<a";
    for (unsigned i = 0; i < count; ++i) text += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text + " n1=\"again\" n0=\"first\"/>";
  };
  for (const unsigned count : {3u, 40u, 40000u}) {
    SCOPED_TRACE(count);
    const std::string text = tag(count);
    XML doc;
    ASSERT_TRUE(doc.Parse(text.c_str(), static_cast<unsigned>(text.size())));
    XMLElement* a = doc.FirstElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AttributeCount(), count);
    EXPECT_STREQ(a->AttributeName(0).CStr(), "n0");
    EXPECT_STREQ(a->AttributeValue(0).CStr(), "first");
    EXPECT_STREQ(a->AttributeValue(1).CStr(), "again");
    EXPECT_STREQ(a->Attribute(("n" + std::to_string(count - 1)).c_str()).CStr(), std::to_string(count - 1).c_str());
  }
  // Both texts are made before the timing, so that only the parse is measured. Four times the
  // attributes cost about 4 times as much in linear work, but about 16 times if each name were
  // compared with all earlier ones.
  const std::string quarter = tag(10000), whole = tag(40000);
  const auto parse = [&](std::size_t count) {
    const std::string& text = count == 10000 ? quarter : whole;
    XML doc;
    EXPECT_TRUE(doc.Parse(text.c_str(), static_cast<unsigned>(text.size())));
  };
  EXPECT_LT(TestGrowth::CostRatio(parse, 10000, 40000), TestGrowth::kLinearBoundForFourTimes);
}

// Siblings are walked through the places they keep; a place that no longer
// holds (after a delete before it) is found again, and an element of
// another parent has no sibling here.
TEST_F(XMLReader, NextSiblingFollowsTheListThroughDeletesAndMany) {
  XMLElement parent("p");
  std::vector<XMLElement*> kids;
  for (int i = 0; i < 5; ++i) kids.push_back(parent.CreateChild(("k" + std::to_string(i)).c_str(), ""));
  // k2 to k4 each move up one place, so the places they were created with no longer hold. The
  // vector still has the deleted pointer at index 1, which must not be used again.
  parent.DeleteChild(kids[1]);
  EXPECT_EQ(parent.NextSibling(kids[0]), kids[2]);
  EXPECT_EQ(parent.NextSibling(kids[3]), kids[4]);
  EXPECT_EQ(parent.NextSibling(kids[4]), nullptr);
  XMLElement other("o");
  // The stranger has place 0 in its own parent, as k0 has in this one; going by the place alone
  // would wrongly answer with k2.
  XMLElement* stranger = other.CreateChild("s", "");
  EXPECT_EQ(parent.NextSibling(stranger), nullptr);
  EXPECT_EQ(parent.NextSibling(nullptr), nullptr);

  // Returns the parsed document on the heap, so that parsing stays outside the timed walk and the
  // tree lives as long as the walks need it.
  const auto document = [](std::size_t children) {
    std::string text = "<r>";
    for (std::size_t i = 0; i < children; ++i) text += "<c/>";
    auto doc = std::make_unique<XML>();
    text += "</r>";
    EXPECT_TRUE(doc->Parse(text.c_str(), static_cast<unsigned>(text.size())));
    return doc;
  };
  const auto quarter = document(25000), whole = document(100000);
  // Walked a few times over, so that a walk lasts long enough to be told
  // from the machine's other work.
  const auto walk = [&](std::size_t children) {
    XML& doc = children == 25000 ? *quarter : *whole;
    for (int pass = 0; pass < 8; ++pass) {
      std::size_t walked = 0;
      for (XMLIterator it = XMLIterator(doc.FirstElement()->FirstChild()); it.Element(); it = it.NextSibling())
        ++walked;
      EXPECT_EQ(walked, children);
    }
  };
  EXPECT_LT(TestGrowth::CostRatio(walk, 25000, 100000), TestGrowth::kLinearBoundForFourTimes);
}

}  // namespace
