// Native image files from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "Common/Grafik/Image.h"
#include "core/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream stream(data, static_cast<uint32_t>(size), 1);
  Vek::Graphic::Image image(1, 1, 8);
  if (!image.Load(stream)) return 0;
  image.GetPixel(image.GetWidth() - 1, image.GetHeight() - 1);
  image.Compress(true);
  // A 16-bit image goes to 15 bits and an image of another depth to 16, so the target differs from
  // the depth it has.
  image.Convert(image.GetDepth() == 16 ? 15 : 16, &Palette::GreyPalette(256));
  return 0;
}
