/*
 * Registers creator functions under names in a CloneFactory and checks which object CreateInstance
 * then builds. Two small types with different dynamic types show which creator ran, and a third
 * creator returns null. Most tests begin with a factory of their own, while the last one works on
 * the shared Instance.
 */
#include "core/CloneFactory.h"

#include <gtest/gtest.h>

#include <memory>

// The platform layer defines no macro that would rename the member RegisterClass.
#include "platform/Windows.h"

namespace {

struct First : ICloneAble {
  // Sets a name that differs from the registered ones, so the test of ClassName can tell that the
  // factory overwrote it after construction.
  First() { ClassName = "SomethingElse"; }
  ICloneAble* Clone() override { return new First(*this); }
};
struct Second : ICloneAble {
  ICloneAble* Clone() override { return new Second(*this); }
};

ICloneAble* MakeFirst() { return new First(); }
ICloneAble* MakeSecond() { return new Second(); }
ICloneAble* MakeNothing() { return nullptr; }

TEST(CloneFactory, TakenNameKeepsItsCreatorUnlessReplaced) {
  CloneFactory factory;
  EXPECT_TRUE(factory.RegisterClass("GSMenu", MakeFirst, false));
  EXPECT_FALSE(factory.RegisterClass("GSMenu", MakeSecond, false));
  // The caller owns what CreateInstance returns, hence the unique_ptr.
  std::unique_ptr<ICloneAble> a(factory.CreateInstance("GSMenu"));
  EXPECT_NE(dynamic_cast<First*>(a.get()), nullptr);

  EXPECT_TRUE(factory.RegisterClass("GSMenu", MakeSecond, true));
  std::unique_ptr<ICloneAble> b(factory.CreateInstance("GSMenu"));
  EXPECT_NE(dynamic_cast<Second*>(b.get()), nullptr);
}

TEST(CloneFactory, CreatedObjectCarriesTheRegisteredName) {
  CloneFactory factory;
  factory.RegisterClass("GSGame", MakeFirst, true);
  std::unique_ptr<ICloneAble> a(factory.CreateInstance("GSGame"));
  std::unique_ptr<ICloneAble> b(factory.CreateInstance("GSGame"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ClassName, Vek::string("GSGame"));
  EXPECT_NE(a.get(), b.get());
}

TEST(CloneFactory, UnknownNamesAndEmptyCreatorsYieldNull) {
  CloneFactory factory;
  factory.RegisterClass("GSEdit", MakeFirst, false);
  factory.RegisterClass("Empty", MakeNothing, false);
  // Lookup is case-sensitive: "gsedit" does not find "GSEdit".
  EXPECT_EQ(factory.CreateInstance("gsedit"), nullptr);
  EXPECT_EQ(factory.CreateInstance("GSDone"), nullptr);
  EXPECT_EQ(factory.CreateInstance("Empty"), nullptr);
}

TEST(CloneFactory, InstanceIsOneRegistry) {
  EXPECT_EQ(&CloneFactory::Instance(), &CloneFactory::Instance());
  // This entry outlives the test. Passing true lets the registration succeed even if the name is
  // already taken, as in a repeated run.
  EXPECT_TRUE(CloneFactory::Instance().RegisterClass("GSDone", MakeSecond, true));
  std::unique_ptr<ICloneAble> done(CloneFactory::Instance().CreateInstance("GSDone"));
  EXPECT_NE(done, nullptr);
}

}  // namespace
