// Icon groups and icon images of the layer: the input is a group directory
// and up to three images (ids 1 to 3), separated by "ICONPART". They are
// registered as the executable's resources, the group is loaded as its icon
// and its picture taken at several sizes; each image is decoded on its own
// as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Resource.h"
#include "platform/WindowManager.h"
#include "platform/testing/Icons.h"
#include "platform/testing/Reset.h"

namespace {

constexpr WORD kGroupType = 14;
constexpr WORD kImageType = 3;
constexpr WORD kGroupId = 101;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A picture the layer decoded: a size it takes, and a pixel for each place.
void CheckPicture(int width, int height, const std::vector<std::uint32_t>& argb) {
  Check(width >= 1 && width <= 256 && height >= 1 && height <= 256);
  Check(argb.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  const std::vector<std::string> pieces = Fuzz::Split(data, size, "ICONPART", 4);
  std::vector<unsigned> registered;
  registered.push_back(
      Platform::RegisterResource(kGroupType, kGroupId, pieces[0].data(), static_cast<DWORD>(pieces[0].size())));
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const auto* bytes = reinterpret_cast<const BYTE*>(pieces[i].data());
    registered.push_back(
        Platform::RegisterResource(kImageType, static_cast<WORD>(i), bytes, static_cast<DWORD>(pieces[i].size())));
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    if (Platform::Test::DecodeIconImage(bytes, pieces[i].size(), width, height, argb))
      CheckPicture(width, height, argb);
  }

  HICON icon = LoadIconA(Platform::ExecutableModule(), MAKEINTRESOURCEA(kGroupId));
  Check(icon != nullptr && Platform::Test::IsIconOfGroup(icon));
  for (int wanted : {16, 32, 0, 256}) {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    if (Platform::Test::IconPictureOf(icon, wanted, width, height, argb)) CheckPicture(width, height, argb);
  }

  for (unsigned entry : registered) Platform::UnregisterResource(entry);
  Platform::Test::ResetLayer();  // forgets the loaded icon
  return 0;
}
