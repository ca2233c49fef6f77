/*
 * Pins the counting rules of CRefCountObject with a subclass whose destructor raises a counter
 * owned by the test, so a deletion can still be seen once the object is gone.
 */
#include "core/RefCount.h"

#include <gtest/gtest.h>

namespace {

class Counted : public Vek::CRefCountObject {
 public:
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }

 private:
  int* deaths_;
};

}  // namespace

TEST(RefCount, ReleaseDeletesWithTheLastCount) {
  int deaths = 0;
  auto* o = new Counted(&deaths);
  o->AddRef();
  o->AddRef();
  o->Release();
  EXPECT_EQ(deaths, 0);
  o->Release();
  EXPECT_EQ(deaths, 1);
}

TEST(RefCount, DecRefNeverDeletesAndCopiesStartAtZero) {
  int deaths = 0;
  Counted a(&deaths);
  a.AddRef();
  a.AddRef();
  EXPECT_EQ(a.DecRef(), 1);
  Counted b(a);
  // A copied count of 1 would give 0 here; -1 shows that the copy began at 0.
  EXPECT_EQ(b.DecRef(), -1);
  b = a;  // the count is not assigned
  EXPECT_EQ(b.DecRef(), -2);
  EXPECT_EQ(a.DecRef(), 0);
  EXPECT_EQ(deaths, 0);
}
