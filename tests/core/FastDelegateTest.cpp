/*
 * Binds delegates to member functions of a small recording object and checks calls, equality,
 * ordering and emptiness. A call goes through the delegate into Target, whose fields then show
 * which function ran and with what arguments. The equality and ordering tests call nothing; they
 * compare delegates built from chosen pairs of object and function.
 */
#include "core/FastDelegate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Target {
  int sum = 0;
  std::string last;
  void Add(int v) { sum += v; }
  void Sub(int v) { sum -= v; }
  int Twice(int v) const { return 2 * v; }
  // Mixes a value, a const reference, a char and a pointer, so an argument passed wrongly shows up
  // in one of the three results.
  void Four(int a, const std::string& b, char c, int* d) {
    sum = a;
    last = b + c;
    *d = 7;
  }
  void None() { ++sum; }
};

using IntDelegate = fastdelegate::FastDelegate1<int>;

TEST(FastDelegate, CallsTheMemberFunctionOnTheObject) {
  Target t;
  IntDelegate add(&t, &Target::Add);
  add(5);
  add(2);
  EXPECT_EQ(t.sum, 7);

  fastdelegate::FastDelegate0<> none(&t, &Target::None);
  none();
  EXPECT_EQ(t.sum, 8);

  int out = 0;
  fastdelegate::FastDelegate4<int, const std::string&, char, int*> four(&t, &Target::Four);
  four(3, "ab", 'c', &out);
  EXPECT_EQ(t.sum, 3);
  EXPECT_EQ(t.last, "abc");
  EXPECT_EQ(out, 7);

  const Target& ct = t;
  fastdelegate::FastDelegate1<int, int> twice(&ct, &Target::Twice);
  EXPECT_EQ(twice(21), 42);
}

TEST(FastDelegate, EqualWhenObjectAndFunctionAreEqual) {
  Target a, b;
  EXPECT_EQ(IntDelegate(&a, &Target::Add), IntDelegate(&a, &Target::Add));
  EXPECT_NE(IntDelegate(&a, &Target::Add), IntDelegate(&b, &Target::Add));
  EXPECT_NE(IntDelegate(&a, &Target::Add), IntDelegate(&a, &Target::Sub));
  EXPECT_EQ(IntDelegate(), IntDelegate());
}

TEST(FastDelegate, OrderedByObjectFirstThenFunction) {
  // Elements of one array have a defined address order, which two separate locals would not have.
  Target pair[2];
  IntDelegate lowAdd(&pair[0], &Target::Add), lowSub(&pair[0], &Target::Sub);
  IntDelegate highAdd(&pair[1], &Target::Add), highSub(&pair[1], &Target::Sub);
  EXPECT_TRUE(lowAdd < highAdd);
  EXPECT_TRUE(lowSub < highAdd);
  EXPECT_TRUE(lowAdd < highSub);
  EXPECT_FALSE(highAdd < lowSub);
  // On one object the two functions are ordered one way, strictly.
  EXPECT_NE(lowAdd < lowSub, lowSub < lowAdd);
  // Which of Add and Sub comes first is left open; it only has to be the same for both objects.
  EXPECT_EQ(lowAdd < lowSub, highAdd < highSub);
  EXPECT_FALSE(lowAdd < lowAdd);
}

TEST(FastDelegate, BoundWhenEitherPartIsSet) {
  Target t;
  IntDelegate none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(static_cast<bool>(none));
  none(3);  // an unbound delegate does nothing
  IntDelegate onlyFunction(static_cast<Target*>(nullptr), &Target::Add);
  EXPECT_TRUE(static_cast<bool>(onlyFunction));
  onlyFunction(3);  // no object: nothing is called
  // The object is set but the function is null; the sum of 0 below shows that the call added
  // nothing.
  IntDelegate onlyObject(&t, static_cast<void (Target::*)(int)>(nullptr));
  EXPECT_TRUE(static_cast<bool>(onlyObject));
  onlyObject(3);
  EXPECT_EQ(t.sum, 0);
  IntDelegate full(&t, &Target::Add);
  full.clear();
  EXPECT_TRUE(full.empty());
  using IntToInt = fastdelegate::FastDelegate1<int, int>;
  // Without a target there is no result to pass on, so the call returns 0.
  EXPECT_EQ(IntToInt()(1), 0);
}

}  // namespace
