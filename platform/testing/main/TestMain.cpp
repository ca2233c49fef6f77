// The main function of every test program: it starts the layer on the
// headless host and resets the whole layer after each test, so each test
// starts from the same layer whatever ran before it.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Start.h"
#include "platform/testing/Reset.h"

namespace {

class ResetLayerAfterEachTest final : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { Platform::Test::ResetLayer(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!Platform::Start("headless")) return 1;
  testing::UnitTest::GetInstance()->listeners().Append(new ResetLayerAfterEachTest());
  return RUN_ALL_TESTS();
}
