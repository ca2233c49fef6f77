// How the cost of saving the framework's settings grows with the number of
// key bindings.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "gamebase/Framework.h"
#include "tests/support/Growth.h"

namespace {

class BindingsApp : public Vek::Gamebase::Framework {
 public:
  explicit BindingsApp(std::uint32_t count) {
    for (std::uint32_t id = 0; id < count; ++id) SetBinding(id, id % 256);
  }
  bool Initialize() override { return true; }
  bool Update() override { return true; }
};

// The chunk's header, the count, the pairs, two volumes, four empty names
// and eleven further fields.
std::uint32_t SavedSize(std::uint32_t bindings) { return 6 + 4 + 8 * bindings + 8 + 4 * 4 + 11 * 4; }

}  // namespace

TEST(FrameworkSettingsGrowth, SavingManyBindingsCostsLinearTime) {
  constexpr std::uint32_t kSmall = 4000, kLarge = 16000;
  BindingsApp small(kSmall), large(kLarge);
  const auto save = [&](std::size_t n) {
    BindingsApp& app = n == kSmall ? small : large;
    ByteBuffer bytes;
    MemoryStream out(bytes, 2);
    EXPECT_TRUE(app.SaveSettings(out));
    EXPECT_EQ(bytes.Size(), SavedSize(static_cast<std::uint32_t>(n)));
    EXPECT_EQ(bytes.U32At(10 + 8 * (kSmall - 1)), kSmall - 1);  // the last pair of the small set, by id
  };
  EXPECT_LT(TestGrowth::CostRatio(save, kSmall, kLarge), TestGrowth::kLinearBoundForFourTimes);
}
