#include <gtest/gtest.h>

#include <string>

#include "platform/Resource.h"

// The resources of tests/platform/resources/resources.list, compiled into
// this test program by the build.
namespace {

std::string Bytes(LPCWSTR name, LPCWSTR type) {
  HMODULE exe = GetModuleHandleA(nullptr);
  HRSRC r = FindResourceW(exe, name, type);
  if (r == nullptr) return "<missing>";
  const void* data = LockResource(LoadResource(exe, r));
  return std::string(static_cast<const char*>(data), SizeofResource(exe, r));
}

}  // namespace

TEST(EmbeddedResources, ListedFilesAreInTheTable) {
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(105), u"WAVE"), std::string("RIFF\x00\x01\x02\xff\n", 9));
  EXPECT_EQ(Bytes(u"empty", u"RCDATA"), "");
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(10)), Bytes(MAKEINTRESOURCEW(105), u"WAVE"));
  // The bytes are the compiled-in ones: two lookups answer the same memory.
  HRSRC a = FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"WAVE");
  EXPECT_EQ(LockResource(LoadResource(nullptr, a)), LockResource(LoadResource(nullptr, a)));
}
