#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/XML.h"
#include "platform/Paths.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/ViewerLog.h"
#include "tests/support/HostFiles.h"
#include "tests/support/RefusingStreams.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

// The data files beside this source, in the drive form the program sees.
std::string DataFile(const std::string& name) {
  // The source folder comes from the build: a compiler cache may leave
  // __FILE__ relative to a folder the test does not run in.
  return Platform::ToWindowsPathA(std::string(PELVORA_SOURCE_DIR) + "/tests/core/data/" + name);
}

using TestFiles::ReadHostFile;

class XMLFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(log_.Open());
    ASSERT_FALSE(temp_.Host().empty());
  }
  void TearDown() override { Platform::Faults::ClearAll(); }
  TestViewer::ViewerLog log_;
  Platform::Test::TempFolder temp_;
};

TEST_F(XMLFiles, ReadsAHandWrittenSettingsFile) {
  XML doc;
  ASSERT_TRUE(doc.Load(DataFile("settings.xml").c_str()));
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_STREQ(doc.DeclarationToString().CStr(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
  XMLElement* settings = doc.FindElement("Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_STREQ(settings->Attribute("author").CStr(), "Ann & Bob");
  // The text on both sides of the comment is one piece: its leading line
  // break and indentation stay, the trailing ones go.
  EXPECT_STREQ(settings->Content().CStr(), "\r\n  ");
  // Numeric character references are not decoded.
  EXPECT_STREQ(doc.FindElement("Display")->Attribute("title").CStr(), "Caf&#233; \"Pelvora\"");
  XMLElement* keys = doc.FindElement("Keys");
  ASSERT_EQ(keys->ChildCount(), 2u);
  EXPECT_STREQ(keys->FirstChild()->Attribute("code").CStr(), "203");
  EXPECT_STREQ(keys->NextSibling(keys->FirstChild())->Attribute("name").CStr(), "right");
  EXPECT_STREQ(doc.FindElement("Motto")->Content().CStr(), "Fish & chips <daily>");
  XMLElement* script = doc.FindElement("Script");
  EXPECT_TRUE(script->IsCDATA());
  EXPECT_STREQ(script->Content().CStr(), "if (a < b && c > d) { say(\"<hi>\"); }");
  EXPECT_STREQ(doc.FindElement("Empty")->Content().CStr(), "");
  // Two comments: one at the top level, one inside Settings (hung at the top
  // level too, where the reader puts every comment).
  unsigned comments = 0;
  for (XMLIterator it = doc.Begin(); it.Element(); it = it.NextSibling()) comments += it->IsCommentOrDocType();
  EXPECT_EQ(comments, 2u);
}

TEST_F(XMLFiles, ReadsDocTypeTabsAndMixedText) {
  XML doc;
  ASSERT_TRUE(doc.Load(DataFile("levels.xml").c_str()));
  EXPECT_EQ(doc.DocType().Find(string("<!ATTLIST level name CDATA #REQUIRED>"), 0) != string::npos, true);
  XMLElement* levels = doc.FindElement("levels");
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->ChildCount(), 2u);
  XMLElement* tower = levels->NextSibling(levels->FirstChild());
  EXPECT_STREQ(tower->Attribute("name").CStr(), "Tower");
  EXPECT_STREQ(tower->Content().CStr(), "Mind the, they creak.");  // each piece is trimmed of blanks
  EXPECT_STREQ(tower->FirstChild()->Content().CStr(), "stairs");
  EXPECT_STREQ(levels->FirstChild()->Attribute("hearts").CStr(), "12");
}

TEST_F(XMLFiles, ReadsUTF16WithByteOrderMark) {
  const std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Gr\u00FC\u00DFe text=\"\u20AC 5 &amp; "
      u"\U0001F600\">\u00E4\u00F6\u00FC</Gr\u00FC\u00DFe>\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  ASSERT_TRUE(temp_.WriteFile("utf16.xml", bytes));
  XML doc;
  ASSERT_TRUE(doc.Load(temp_.Windows("utf16.xml").c_str()));
  XMLElement* e = doc.FirstElement();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Type().CStr(),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
  EXPECT_STREQ(e->Attribute("text").CStr(), "\xE2\x82\xAC 5 & \xF0\x9F\x98\x80");
  EXPECT_STREQ(e->Content().CStr(), "\xC3\xA4\xC3\xB6\xC3\xBC");
}

TEST_F(XMLFiles, IncludedSchemaComesFromTheDocumentsFolder) {
  // The reader remembers the files included for the whole program: copies in
  // a fresh folder give the include a path it has not seen, whatever ran before.
  const std::string schema = std::string(PELVORA_SOURCE_DIR) + "/tests/core/data/schema/";
  ASSERT_TRUE(temp_.WriteFile("game.xsd", ReadHostFile(schema + "game.xsd")));
  ASSERT_TRUE(temp_.WriteFile("types.xsd", ReadHostFile(schema + "types.xsd")));
  const std::string game = temp_.Windows("game.xsd");
  XML doc(true);
  ASSERT_TRUE(doc.Load(game.c_str()));
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"AddKnownType Player\n", "AddKnownType Score\n", "AddKnownType Lives\n"}));
  // The included file's elements stand at the top level, before the document's own.
  XMLElement* first = doc.FirstElement();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->Type().CStr(), "xs:schema");
  XMLElement* included = doc.FindElement("xs:simpleType");
  ASSERT_NE(included, nullptr);
  EXPECT_STREQ(included->Attribute("name").CStr(), "LevelType");
  EXPECT_EQ(XML::FindKnownType("LevelType"), nullptr);  // read as a plain document

  // A second include of the same file reads nothing.
  XML other(true);
  ASSERT_TRUE(other.Load(game.c_str()));
  EXPECT_EQ(other.FindElement("xs:simpleType"), nullptr);

  std::unique_ptr<XMLElement> player(XML::CreateFromKnownType("Player"));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->ChildCount(), 2u);
  EXPECT_TRUE(player->HasAttribute("Level"));
}

TEST_F(XMLFiles, FailedIncludeFailsTheTag) {
  ASSERT_TRUE(temp_.WriteFile("main.xsd", "<xs:schema><xs:include schemaLocation=\"none.xsd\"/></xs:schema>"));
  XML doc;
  EXPECT_FALSE(doc.Load(temp_.Windows("main.xsd").c_str()));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"xs::include (none.xsd) failed\n",
                                                    "Error parsing tag (xs:include schemaLocation=\"none.xsd\"/)\n"}));
  // A file that includes itself is read once.
  ASSERT_TRUE(temp_.WriteFile("self.xsd", "<xs:schema><xs:include schemaLocation=\"self.xsd\"/><x/></xs:schema>"));
  XML self;
  EXPECT_TRUE(self.Load(temp_.Windows("self.xsd").c_str()));
}

TEST_F(XMLFiles, LoadReadsOnlyWhatTheStreamHolds) {
  XML doc;
  MemoryStream closed;
  EXPECT_FALSE(doc.Load(closed));
  EXPECT_FALSE(doc.Load(temp_.Windows("missing.xml").c_str()));
  const char text[] = "<a>1</a><b>";
  MemoryStream part(text, 8, 1);
  ASSERT_TRUE(doc.Load(part));
  EXPECT_STREQ(doc.FirstElement()->Content().CStr(), "1");
  EXPECT_FALSE(part.IsOpen());  // the reader closes the stream
  // A stream partly read already: the reader takes what is left.
  const char framed[] = "abc<a>2</a>";
  MemoryStream rest(framed, sizeof framed - 1, 1);
  char skipped[3];
  ASSERT_EQ(rest.ReadBlock(skipped, 3), 3u);
  ASSERT_TRUE(doc.Load(rest));
  EXPECT_STREQ(doc.FirstElement()->Content().CStr(), "2");
}

// A document larger than the reader can hold (4 GiB and more, sparse here)
// is refused, not read as what its size's low 32 bits would say.
TEST_F(XMLFiles, ADocumentPastFourGigabytesIsRefused) {
  ASSERT_TRUE(temp_.WriteSparseFile("big.xml", (1ull << 32) + 5, {{0, "<a/> "}}));
  XML doc;
  EXPECT_FALSE(doc.Load(temp_.Windows("big.xml").c_str()));
  EXPECT_EQ(doc.FirstElement(), nullptr);
}

TEST_F(XMLFiles, SaveWritesThroughATemporaryFile) {
  const std::string name = temp_.Windows("out.xml");
  XML doc;
  doc.CreateElement("Registry", "")->CreateChild("Value", "12");
  ASSERT_TRUE(doc.Save(name.c_str(), 2, true));
  EXPECT_EQ(ReadHostFile(temp_.Host() + "/out.xml"), "<Registry>\r\n  <Value>12</Value>\r\n</Registry>\r\n");
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"out.xml"}) << "nothing is left beside it";

  // An empty document leaves the file as it is.
  XML empty;
  EXPECT_FALSE(empty.Save(name.c_str(), 2, true));
  EXPECT_EQ(ReadHostFile(temp_.Host() + "/out.xml"), "<Registry>\r\n  <Value>12</Value>\r\n</Registry>\r\n");

  // A failed rename keeps the old file and leaves no temporary file behind.
  doc.FirstElement()->FirstChild()->SetContent("13", false);
  Platform::Faults::Fail("WholeFileRename", 5);
  EXPECT_FALSE(doc.Save(name.c_str(), 2, true));
  EXPECT_EQ(ReadHostFile(temp_.Host() + "/out.xml"), "<Registry>\r\n  <Value>12</Value>\r\n</Registry>\r\n");
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"out.xml"}) << "nothing is left beside it";
  // So does a write that comes up short (a full disk).
  Platform::Faults::Fail("WriteFile", 112);
  EXPECT_FALSE(doc.Save(name.c_str(), 2, true));
  EXPECT_EQ(ReadHostFile(temp_.Host() + "/out.xml"), "<Registry>\r\n  <Value>12</Value>\r\n</Registry>\r\n");
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"out.xml"}) << "nothing is left beside it";
  ASSERT_TRUE(doc.Save(name.c_str(), 2, true));
  EXPECT_EQ(ReadHostFile(temp_.Host() + "/out.xml"), "<Registry>\r\n  <Value>13</Value>\r\n</Registry>\r\n");

  XML back;
  ASSERT_TRUE(back.Load(name.c_str()));
  EXPECT_STREQ(back.FindElement("Value")->Content().CStr(), "13");
}

TEST_F(XMLFiles, SaveToAStream) {
  XML doc;
  ByteBuffer out;
  MemoryStream stream(out, 2);
  EXPECT_FALSE(doc.Save(stream, 2, true));  // nothing to write
  doc.CreateElement("a", "");
  MemoryStream closed;
  EXPECT_FALSE(doc.Save(closed, 2, true));
  ASSERT_TRUE(doc.Save(stream, 2, false));
  EXPECT_EQ(out.ToString(), string("<a />"));
  TestStreams::ExpectRefusedEverywhere([&](IIOStream& to) { return doc.Save(to, 2, false); });
}

// Each include below reads the file under a new alias of its own path; only
// the first may read it.
TEST_F(XMLFiles, AFileIncludedUnderAliasesOfItsPathIsReadOnce) {
  const struct {
    const char* name;
    const char* location;
  } cases[] = {
      {"dot.xsd", "./dot.xsd"},
      {"updown.xsd", "../tmp/updown.xsd"},
      {"doubled.xsd", ".//doubled.xsd"},
      {"dropped.xsd", "\xFF./dropped.xsd"},  // a byte the path conversion drops
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The folder's own name for the ".." case.
    std::string location = test.location;
    const std::string host = temp_.Host();
    const std::string folder = host.substr(host.find_last_of('/') + 1);
    if (location.rfind("../tmp/", 0) == 0) location = "../" + folder + "/" + location.substr(7);
    ASSERT_TRUE(
        temp_.WriteFile(test.name, "<xs:schema><xs:include schemaLocation=\"" + location + "\"/><x/></xs:schema>"));
    XML doc;
    ASSERT_TRUE(doc.Load(temp_.Windows(test.name).c_str()));
    // The top level holds the document's own schema and one included copy.
    ASSERT_NE(doc.FirstElement(), nullptr);
    EXPECT_EQ(doc.FirstElement()->Parent()->ChildCount(), 2u);
  }
}

TEST_F(XMLFiles, IncludesNestOnlySoDeep) {
  const unsigned files = XML::MaxIncludeNesting + 2;
  for (unsigned i = 0; i < files; ++i) {
    const std::string next = i + 1 < files ? "<xs:include schemaLocation=\"chain" + std::to_string(i + 1) + ".xsd\"/>"
                                           : "";
    ASSERT_TRUE(temp_.WriteFile("chain" + std::to_string(i) + ".xsd", "<xs:schema>" + next + "</xs:schema>"));
  }
  XML doc;
  EXPECT_FALSE(doc.Load(temp_.Windows("chain0.xsd").c_str()));
  bool told = false;
  for (const std::string& line : log_.Lines()) told = told || line.find("nested deeper than") != std::string::npos;
  EXPECT_TRUE(told);
  // Within the bound the chain loads.
  XML shorter;
  EXPECT_TRUE(shorter.Load(temp_.Windows("chain3.xsd").c_str()));
}

}  // namespace
