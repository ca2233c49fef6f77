// Raw BTN blocks from arbitrary bytes; the first byte picks the depth.
#include <cstddef>
#include <cstdint>

#include "Common/Grafik/Image.h"
#include "core/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const unsigned depths[] = {1, 2, 4, 8, 15, 16, 24, 32, 0, 7};
  const unsigned depth = depths[data[0] % 10];
  MemoryStream stream(data + 1, static_cast<uint32_t>(size - 1), 1);
  Vek::Graphic::Image image(1, 1, 8);
  if (image.LoadBTNAt(stream, depth)) image.Compress(true);
  return 0;
}
