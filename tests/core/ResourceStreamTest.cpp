/*
 * Checks that ResourceToStream opens a registered resource as a read-only stream over the
 * resource's own bytes. The fixture registers three resources before each test and unregisters
 * them afterwards, so the tests can look them up by number or by name.
 */
#include "core/ResourceStream.h"

#include <gtest/gtest.h>

#include "platform/Resource.h"

namespace {

const char kMap[] = "map-bytes";

class ResourceStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_[0] = Platform::RegisterResource(u"WAVE", 109, kMap, 9);
    ids_[1] = Platform::RegisterResource(u"DATEN", u"\u00C4bc", kMap, 3);
    // Type and name are both numbers here, and the three bytes start behind "map-", so the stream
    // holds "byt".
    ids_[2] = Platform::RegisterResource(10, 7, kMap + 4, 3);
  }
  void TearDown() override {
    for (unsigned id : ids_) Platform::UnregisterResource(id);
  }
  unsigned ids_[3] = {};
};

TEST_F(ResourceStream, ReadsTheResourceBytesInPlace) {
  MemoryStream s = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(109), "WAVE");
  ASSERT_TRUE(s.IsOpen());
  EXPECT_EQ(s.GetSize(), 9u);
  // The same address shows that the bytes are not copied.
  EXPECT_EQ(s.Data(), reinterpret_cast<const std::uint8_t*>(kMap));
  Vek::string line;
  EXPECT_TRUE(s.ReadLine(line));
  EXPECT_EQ(line, "map-bytes");
  EXPECT_EQ(s.WriteBlock("x", 1), 0) << "the resource takes no write";
  EXPECT_STREQ(kMap, "map-bytes");
}

TEST_F(ResourceStream, NamesAreUtf8AndIdsPassAsIds) {
  // The literal is split because B and C would otherwise be read as further hex digits of \x84.
  // Both names differ in case from the registered ones and are still found.
  MemoryStream byName = Win::Helpers::ResourceToStream(nullptr,
                                                       "\xC3\x84"
                                                       "BC",
                                                       "daten");
  EXPECT_EQ(byName.GetSize(), 3u);
  MemoryStream byIds = Win::Helpers::ResourceToStream(nullptr, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10));
  EXPECT_EQ(byIds.ReadU8(), 'b');
}

TEST_F(ResourceStream, MissingResourceGivesAClosedStream) {
  // The first has an unregistered id, the second a registered id under the wrong type.
  for (MemoryStream s : {Win::Helpers::ResourceToStream(nullptr, MAKEINTRESOURCEA(110), "WAVE"),
                         Win::Helpers::ResourceToStream(nullptr, MAKEINTRESOURCEA(109), "ICON")}) {
    EXPECT_FALSE(s.IsOpen());
    char c;
    EXPECT_EQ(s.ReadBlock(&c, 1), 0u);
    EXPECT_TRUE(s.IsEOF());
  }
}

}  // namespace
