/*
 * Exercises the layer's resource calls against entries registered at run time. The fixture puts
 * three entries into the shared table before a test and takes them out afterwards. The tests
 * follow the path from FindResourceW to a handle, and from the handle through LoadResource and
 * LockResource to the bytes, with SizeofResource giving the length. They pin down both halves of a
 * handle's life: it leads to the registered memory while its entry exists and answers null or 0
 * once the entry is gone.
 */
#include "platform/Resource.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/internal/ResourceTable.h"

namespace {

const char kLevel[] = "level bytes";
const char kGlyphs[] = "glyphs";

class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size leaves out the terminating zero of the array, so 11 bytes are registered here and 6
    // for the glyphs.
    ids_[0] = Platform::RegisterResource(u"WAVE", 109, kLevel, sizeof kLevel - 1);
    ids_[1] = Platform::RegisterResource(u"WAVE", u"Glyphs", kGlyphs, sizeof kGlyphs - 1);
    // Type and name are both numbers here. The entry starts at the same address as the one above
    // but is 2 bytes long, so a mix-up of the two shows in the size.
    ids_[2] = Platform::RegisterResource(14, 101, kGlyphs, 2);
  }
  void TearDown() override {
    for (unsigned id : ids_) Platform::UnregisterResource(id);
  }
  unsigned ids_[3] = {};
};

TEST_F(Resources, FoundByIdOrNameAndNeverCopied) {
  HMODULE exe = GetModuleHandleA(nullptr);
  ASSERT_NE(exe, nullptr);
  // The second row spells type and name in another case than the registration did, and must still
  // find the entry.
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    const void* data;
    DWORD size;
  } cases[] = {{MAKEINTRESOURCEW(109), u"WAVE", kLevel, 11},
               {u"GLYPHS", u"wave", kGlyphs, 6},
               {MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14), kGlyphs, 2}};
  for (const Case& c : cases) {
    HRSRC r = FindResourceW(exe, c.name, c.type);
    ASSERT_NE(r, nullptr);
    HGLOBAL loaded = LoadResource(exe, r);
    ASSERT_NE(loaded, nullptr);
    // Comparing addresses, not contents, is what proves that no copy was made.
    EXPECT_EQ(LockResource(loaded), c.data);
    EXPECT_EQ(SizeofResource(nullptr, r), c.size);
    // FALSE is the success answer of FreeResource.
    EXPECT_FALSE(FreeResource(loaded));
    EXPECT_EQ(LockResource(LoadResource(nullptr, r)), c.data);  // still there after FreeResource
  }
}

TEST_F(Resources, Misses) {
  HMODULE exe = GetModuleHandleA(nullptr);
  // The type exists but holds no 110, so the error blames the name; with an unknown type, as
  // below, it blames the type.
  EXPECT_EQ(FindResourceW(exe, MAKEINTRESOURCEW(110), u"WAVE"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResourceW(exe, MAKEINTRESOURCEW(109), u"BITMAP"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(FindResourceW(exe, u"Glyph", u"WAVE"), nullptr);  // no prefix matches
  EXPECT_EQ(FindResourceW(exe, u"Glyphs2", u"WAVE"), nullptr);
  EXPECT_EQ(FindResourceW(exe, u"109", u"WAVE"), nullptr);  // a text is not an id
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadResource(exe, nullptr), nullptr);
  // A made-up handle value that matches no entry must give 0.
  EXPECT_EQ(SizeofResource(exe, reinterpret_cast<HRSRC>(static_cast<ULONG_PTR>(0xFFFFFF))), 0u);
}

TEST_F(Resources, LaterEntriesHideEarlierAndRemovedOnesGoStale) {
  HRSRC before = FindResourceW(nullptr, MAKEINTRESOURCEW(109), u"WAVE");
  const char replacement[] = "new";
  // The bytes live on this test's stack, so the entry has to be unregistered before the test
  // returns.
  unsigned id = Platform::RegisterResource(u"WAVE", 109, replacement, 3);
  HRSRC after = FindResourceW(nullptr, MAKEINTRESOURCEW(109), u"WAVE");
  EXPECT_NE(after, before);
  EXPECT_EQ(SizeofResource(nullptr, after), 3u);
  Platform::UnregisterResource(id);
  EXPECT_EQ(LoadResource(nullptr, after), nullptr);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(109), u"WAVE"), before);

  unsigned empty = Platform::RegisterResource(u"WAVE", 5, nullptr, 0);
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(5), u"WAVE");
  EXPECT_NE(LoadResource(nullptr, r), nullptr);  // an empty resource still loads
  EXPECT_EQ(SizeofResource(nullptr, r), 0u);
  Platform::UnregisterResource(empty);
}

// A reader fed from registered bytes registers and unregisters once per
// input: however long it runs, the table holds only what is registered.
TEST_F(Resources, RegisteringAndUnregisteringLeavesTheTableItsSize) {
  // The size is measured, not assumed to be 3, so the check does not depend on what else the table
  // holds.
  const std::size_t before = Platform::Internal::Resources().entries.size();
  const char bytes[] = "wave";
  HRSRC first = nullptr;
  for (int i = 0; i < 100000; ++i) {
    const unsigned id = Platform::RegisterResource(u"WAVE", 4242, bytes, 4);
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(4242), u"WAVE");
    ASSERT_EQ(LockResource(LoadResource(nullptr, r)), bytes);
    // The handle of round 0 is tried again in round 1, while a new entry with the same type and id
    // exists. A table that reused the slot under the same handle value would fail there.
    if (i == 0) first = r;
    // A handle of an entry that is gone never names a later one.
    if (i == 1) {
      EXPECT_NE(r, first);
      EXPECT_EQ(LoadResource(nullptr, first), nullptr);
    }
    Platform::UnregisterResource(id);
    ASSERT_LE(Platform::Internal::Resources().entries.size(), before + 1) << "after " << i + 1 << " pairs";
  }
  EXPECT_EQ(SizeofResource(nullptr, first), 0u);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(4242), u"WAVE"), nullptr);
  // The entries registered before are found as they were.
  EXPECT_EQ(SizeofResource(nullptr, FindResourceW(nullptr, u"Glyphs", u"WAVE")), 6u);
}

}  // namespace
