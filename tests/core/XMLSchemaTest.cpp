/*
 * Checks schema mode, in which parsing a document also enters its named definitions in a table of
 * known types that is reached through static calls of XML. Definitions go in during a parse and
 * leave with the elements they point to, whether through Clear, a destructor, a failed parse or a
 * replacement. The tests look names up, build elements from them and check which names a document
 * accepts. The last test is separate and checks the text form of the current time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/XML.h"
#include "platform/Time.h"
#include "platform/testing/Clock.h"
#include "tests/core/ViewerLog.h"
#include "tests/core/XMLText.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

// Player refers to LevelType, which is defined only after it, so the link between them cannot be
// complete until the whole text is read.
const char kPlayerSchema[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<xs:schema>\r\n"
    "  <xs:element name=\"Player\">\r\n"
    "    <xs:complexType>\r\n"
    "      <xs:sequence>\r\n"
    "        <xs:element name=\"Score\" />\r\n"
    "      </xs:sequence>\r\n"
    "      <xs:attribute name=\"Level\" type=\"LevelType\" />\r\n"
    "      <xs:attribute name=\"Nick\" type=\"xs:string\" />\r\n"
    "    </xs:complexType>\r\n"
    "  </xs:element>\r\n"
    "  <xs:simpleType name=\"LevelType\">\r\n"
    "    <xs:restriction base=\"xs:string\">\r\n"
    "      <xs:enumeration value=\"easy\" />\r\n"
    "      <xs:enumeration value=\"hard\" />\r\n"
    "    </xs:restriction>\r\n"
    "  </xs:simpleType>\r\n"
    "</xs:schema>\r\n";

using XMLTest::ParseText;

}  // namespace

TEST(XMLSchema, NamedDefinitionsBecomeKnownTypes) {
  TestViewer::ViewerLog log;
  ASSERT_TRUE(log.Open());
  XML doc(true);
  ASSERT_TRUE(doc.IsSchema());
  ASSERT_TRUE(ParseText(doc, kPlayerSchema));
  // Definitions are entered in the order of their opening tags, the outer Player before the inner
  // Score. The two attributes have names as well but are not entered.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"AddKnownType Player\n", "AddKnownType Score\n", "AddKnownType LevelType\n"}));
  XMLElement* player = XML::FindKnownType("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Parent(), doc.FindElement("xs:schema"));
  EXPECT_EQ(XML::FindKnownType("xs:element"), nullptr);  // built in
  EXPECT_EQ(XML::FindKnownType("xs:complexType"), nullptr);

  // The caller owns the new element, which hangs under no parent. Level starts with the first
  // listed value, "easy"; Nick has no list to choose from and is present but empty.
  std::unique_ptr<XMLElement> made(XML::CreateFromKnownType("Player"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent(), nullptr);
  EXPECT_STREQ(made->Type().CStr(), "Player");
  EXPECT_STREQ(made->Attribute("Level").CStr(), "easy");
  EXPECT_TRUE(made->HasAttribute("Nick"));
  EXPECT_STREQ(made->Attribute("Nick").CStr(), "");
  ASSERT_EQ(made->ChildCount(), 1u);
  EXPECT_STREQ(made->FirstChild()->Type().CStr(), "Score");
  EXPECT_EQ(made->FirstChild()->Parent(), made.get());
  // A built-in name gives null just as an unknown one does, since neither has a definition to
  // build from.
  EXPECT_EQ(XML::CreateFromKnownType("xs:schema"), nullptr);
  EXPECT_EQ(XML::CreateFromKnownType("Nobody"), nullptr);
}

// The table keeps pointers into living documents, so an entry that outlasted its element would
// dangle. Each step here removes elements in another way and expects the name to be gone.
TEST(XMLSchema, EntriesGoWithTheElementsTheyReferTo) {
  {
    XML doc(true);
    ASSERT_TRUE(ParseText(doc, kPlayerSchema));
    ASSERT_NE(XML::FindKnownType("Player"), nullptr);
  }
  EXPECT_EQ(XML::FindKnownType("Player"), nullptr);  // destructor

  XML doc(true);
  ASSERT_TRUE(ParseText(doc, kPlayerSchema));
  doc.Clear();
  EXPECT_EQ(XML::FindKnownType("LevelType"), nullptr);

  // A failed parse takes its pending element with it.
  EXPECT_FALSE(ParseText(doc, "<xs:schema><xs:element name=\"Gone\"/>"));
  EXPECT_EQ(XML::FindKnownType("Gone"), nullptr);

  // A later top-level element replaces an earlier one.
  ASSERT_TRUE(ParseText(doc, "<xs:element name=\"First\"/><xs:schema/>"));
  EXPECT_EQ(XML::FindKnownType("First"), nullptr);

  // A second definition of a name replaces the first.
  ASSERT_TRUE(ParseText(doc, "<xs:schema><xs:element name=\"Twice\"/><xs:simpleType name=\"Twice\"/></xs:schema>"));
  ASSERT_NE(XML::FindKnownType("Twice"), nullptr);
  EXPECT_STREQ(XML::FindKnownType("Twice")->Type().CStr(), "xs:simpleType");
}

TEST(XMLSchema, BuiltInNamesOutliveADefinitionOfThem) {
  // This document exists before the other one defines xs:sequence and after that one is destroyed;
  // dropping the definition must not take the built-in name with it.
  XML living(true);
  {
    XML other(true);
    ASSERT_TRUE(ParseText(other, "<xs:schema><xs:element name=\"xs:sequence\"/></xs:schema>"));
    EXPECT_NE(XML::FindKnownType("xs:sequence"), nullptr);
  }
  EXPECT_EQ(XML::FindKnownType("xs:sequence"), nullptr);
  EXPECT_TRUE(ParseText(living, "<xs:schema><xs:sequence/></xs:schema>"));
}

// A plain document accepts any element, even null. A schema document refuses null and unknown
// names.
TEST(XMLSchema, KnownElementCheck) {
  XML plain;
  XMLElement any("Anything", "");
  EXPECT_TRUE(plain.IsKnownElement(&any));
  EXPECT_TRUE(plain.IsKnownElement(nullptr));
  XML schema(true);
  EXPECT_FALSE(schema.IsKnownElement(nullptr));
  EXPECT_FALSE(schema.IsKnownElement(&any));
  XMLElement builtIn("xs:sequence", "");
  EXPECT_TRUE(schema.IsKnownElement(&builtIn));
  // Outside schema mode nothing is registered.
  ASSERT_TRUE(ParseText(plain, "<xs:element name=\"Quiet\"/>"));
  EXPECT_EQ(XML::FindKnownType("Quiet"), nullptr);
}

// The wall clock stands at 09:05:01 UTC. In TZ a positive offset lies west of Greenwich, so
// "XXX+1" is one hour behind and is written as -01:00, and "YYY-5:30" is ahead and becomes
// 14:35:01+05:30.
TEST(XMLSchema, CurrentDateTimeCarriesTheZoneOffset) {
  struct Case {
    const char* tz;
    const char* text;
  } cases[] = {
      {"UTC0", "2024-03-07T09:05:01+00:00"},
      {"XXX+1", "2024-03-07T08:05:01-01:00"},
      {"YYY-5:30", "2024-03-07T14:35:01+05:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);
    Platform::VirtualClock::SetWallClock(1709802301);
    EXPECT_STREQ(XML::CurrentDateTime().CStr(), c.text);
  }
  // TZ belongs to the whole process, so tests that run later would otherwise see the last zone.
  setenv("TZ", "UTC0", 1);
}
