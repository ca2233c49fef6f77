/*
 * Checks that GlobalAlloc gives blocks that can be written, zeroed or empty, that GlobalFree
 * answers null on success, and that a failure can be injected.
 */
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Errors.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace {

TEST(GlobalMemory, FixedBlocksAreUsableAndFreed) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 64);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 64);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, ZeroInitAndZeroSize) {
  auto* bytes = static_cast<unsigned char*>(GlobalAlloc(GPTR, 32));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], 0);
  GlobalFree(bytes);
  // An empty request still gives a block, as null would mean failure.
  HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
  EXPECT_NE(empty, nullptr);
  GlobalFree(empty);
}

TEST(GlobalMemory, InjectedFailure) {
  // One call uses up the injected failure: the next allocation succeeds.
  Platform::Faults::Fail("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 8), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  HGLOBAL next = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_NE(next, nullptr);
  GlobalFree(next);
}

}  // namespace
