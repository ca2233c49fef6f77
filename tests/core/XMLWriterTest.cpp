#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "core/XML.h"
#include "tests/core/XMLText.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

// Restores the writer's line break after a test changed it.
struct NewLineGuard {
  ~NewLineGuard() { XML::SetNewLine("\r\n"); }
};

using XMLTest::ParseText;

// Runs work on a thread with a stack of the given size, so work that recursed
// once per level of a deep tree would overflow it.
void OnSmallStack(size_t bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace

TEST(XMLWriter, DocumentsAsDeepAsTheReaderTakesAreWrittenAndDestroyed) {
  const unsigned limit = XML::MaxNesting;
  std::string deep;
  for (unsigned i = 0; i < limit; ++i) deep += "<a>";
  deep += "x";
  for (unsigned i = 0; i < limit; ++i) deep += "</a>";
  std::string written;
  OnSmallStack(512 * 1024, [&] {
    XML doc;
    if (!ParseText(doc, deep)) return;
    written = doc.ToString(0, false).CStr();
  });
  // Inner elements end their lines; without indentation and line ends the
  // text is the one read.
  std::string joined;
  for (size_t at = 0; at < written.size(); ++at) {
    if (written.compare(at, 2, "\r\n") == 0)
      ++at;
    else
      joined += written[at];
  }
  EXPECT_EQ(joined, deep);
}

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
