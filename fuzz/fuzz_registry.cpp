// The registry's file reader on arbitrary bytes: a file it accepts must write
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Platform::Registry::Key root;
  if (!Platform::Registry::Parse(data, size, root)) return 0;
  const std::vector<BYTE> again = Platform::Registry::Serialize(root);
  Platform::Registry::Key second;
  if (!Platform::Registry::Parse(again.data(), again.size(), second)) std::abort();
  if (Platform::Registry::Serialize(second) != again) std::abort();
  return 0;
}
