// Palette files, native and raw, from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "Common/Grafik/Image.h"
#include "core/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Palette palette;
  MemoryStream native(data, static_cast<uint32_t>(size), 1);
  palette.Load(native);
  MemoryStream raw(data, static_cast<uint32_t>(size), 1);
  palette.LoadPALAt(raw);
  // The first three bytes form the colour, the first of them in bits 16 to 23; a shorter input
  // asks for colour 0 instead.
  palette.FindNearestColor(size > 2 ? static_cast<unsigned>(data[0] << 16 | data[1] << 8 | data[2]) : 0);
  return 0;
}
