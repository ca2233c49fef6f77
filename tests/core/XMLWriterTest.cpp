#include "core/XML.h"

#include <gtest/gtest.h>

#include <string>

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

// Restores the writer's line break after a test changed it.
struct NewLineGuard {
  ~NewLineGuard() { XML::SetNewLine("\r\n"); }
};

bool ParseText(XML& doc, const std::string& text) { return doc.Parse(text.data(), static_cast<unsigned>(text.size())); }

}  // namespace

TEST(XMLWriter, DocumentLayout) {
  XML doc;
  ASSERT_TRUE(ParseText(doc, "<?xml version=\"1.0\"?><Registry><Value>12</Value></Registry>"));
  EXPECT_STREQ(doc.ToString(2, true).CStr(),
               "<?xml version=\"1.0\"?>\r\n"
               "<Registry>\r\n"
               "  <Value>12</Value>\r\n"
               "</Registry>\r\n");
}

TEST(XMLWriter, ElementForms) {
  XMLElement top("top", "");
  XMLElement* mixed = top.CreateChild("mixed", "a<b");
  mixed->CreateChild("leaf", "")->SetAttribute("q", "say \"hi\"");
  mixed->CreateChild("cdata", "")->SetCDATA("x < y");
  top.CreateChild("", "!-- note --");
  EXPECT_STREQ(top.ToString(3, true).CStr(),
               "<top>\r\n"
               "<mixed>a&lt;b\r\n"  // children of a free element start at its own column
               "   <leaf q=\"say &quot;hi&quot;\" />\r\n"
               "   <cdata>x &lt; y</cdata>\r\n"
               "</mixed>\r\n"
               "<!-- note -->\r\n"
               "</top>\r\n");
  // Without line breaks only the element's own tags stay on one line.
  EXPECT_STREQ(mixed->ToString(2, false).CStr(),
               "<mixed>a&lt;b"
               "  <leaf q=\"say &quot;hi&quot;\" />\r\n"
               "  <cdata>x &lt; y</cdata>\r\n"
               "</mixed>");
}

TEST(XMLWriter, TopLevelOrderCommentsAndNoDeclaration) {
  XML doc;
  EXPECT_STREQ(doc.ToString(2, true).CStr(), "");
  doc.CreateElement("", "!-- first --");
  doc.CreateElement("doc", "")->CreateChild("c", "1");
  doc.CreateElement("", "!DOCTYPE after");
  EXPECT_STREQ(doc.ToString(2, false).CStr(),
               "<!-- first --><doc>"
               "  <c>1</c>\r\n"
               "</doc><!DOCTYPE after>");
}

TEST(XMLWriter, NewLineCanChange) {
  NewLineGuard guard;
  XML::SetNewLine("\n");
  XMLElement e("a", "");
  e.CreateChild("b", "1");
  EXPECT_STREQ(e.ToString(1, true).CStr(), "<a>\n<b>1</b>\n</a>\n");
}

TEST(XMLWriter, WrittenTextReadsBack) {
  XML doc;
  XMLElement* root = doc.CreateElement("root", "");
  XMLElement* item = root->CreateChild("item", "1 < 2 & 3 > 2");
  item->SetAttribute("name", "a \"quoted\" 'value' & <more>");
  root->CreateChild("empty", "");
  XML back;
  const string text = doc.ToString(2, true);
  ASSERT_TRUE(back.Parse(text.CStr(), text.Length()));
  XMLElement* read = back.FindElement("item");
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->Attribute("name").CStr(), "a \"quoted\" 'value' & <more>");
  EXPECT_STREQ(read->Content().CStr(), "1 < 2 & 3 > 2");
  EXPECT_NE(back.FindElement("empty"), nullptr);
  EXPECT_EQ(back.ToString(2, true), text);
}
