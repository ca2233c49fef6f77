/*
 * Checks how a registered module behaves through LoadLibraryA, GetProcAddress and FreeLibrary. The
 * fixture registers testlib.dll before each test, and the tests then load it, look up its
 * functions and release it. Failed loads and lookups are checked together with the last error they
 * leave. On a full run each successful load is matched by a FreeLibrary.
 */
#include <gtest/gtest.h>

#include "platform/Windows.h"
#include "platform/internal/Modules.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace {

int Seven() { return 7; }
int Eight() { return 8; }

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Internal::RegisterModule("testlib.dll", {{"Seven", Platform::Internal::Export(&Seven), 1},
                                                       {"Eight", Platform::Internal::Export(&Eight)}});
  }
};

TEST_F(Modules, BuiltInExportsAreFoundByNameAndOrdinal) {
  // The case differs from the registered name, so the match must ignore it.
  HMODULE module = LoadLibraryA("TestLib.DLL");
  ASSERT_NE(module, nullptr);
  auto seven = reinterpret_cast<int (*)()>(GetProcAddress(module, "Seven"));
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven(), 7);
  auto byOrdinal = reinterpret_cast<int (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
  EXPECT_EQ(byOrdinal, seven);
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(module, "Eight"))(), 8);
  // Cleared first, so that the code read below can only come from the failing lookup.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "Nine"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Modules, UnknownNamesAndFilesFailAsTheRealCall) {
  // A path does not reach the registered module, even when its last part is testlib.dll.
  for (const char* name : {"nosuch.dll", "C:\\game\\testlib.dll", "./testlib.dll", ""}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
  }
}

TEST_F(Modules, LoadsAreCountedAndAFreedModuleIsGone) {
  HMODULE first = LoadLibraryA("testlib");  // ".dll" may be left out
  HMODULE second = LoadLibraryA("testlib.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(first));
  // Two loads need two frees: after the first free one load is left and the handle still works.
  EXPECT_NE(GetProcAddress(first, "Seven"), nullptr);
  EXPECT_TRUE(FreeLibrary(first));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(first, "Seven"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(first));
  // Loaded again it is a new handle: the old one stays invalid.
  HMODULE again = LoadLibraryA("testlib.dll");
  EXPECT_NE(again, first);
  EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(Modules, AMissingLibraryCanBeInjected) {
  // The injected failure is spent by one call, so the second load succeeds.
  Platform::Faults::Fail("LoadLibraryA", ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("testlib.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE module = LoadLibraryA("testlib.dll");
  EXPECT_NE(module, nullptr);
  FreeLibrary(module);
}

}  // namespace
