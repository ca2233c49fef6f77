// The font file and FNT readers on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/Image.h"
#include "core/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger inputs are skipped, so the casts of size to uint32_t below lose nothing.
  if (size > (1u << 20)) return 0;
  {
    MemoryStream stream(data, static_cast<uint32_t>(size), 1);
    Vek::Font font(8, 12);
    font.LoadFrom(stream, "fuzz");
    font.TextLength("Pelvora");
    font.TextHeight("");
  }
  // Empty input has no byte for data[0], and size - 1 would wrap.
  if (size > 0) {
    static const unsigned kDepths[] = {8, 15, 16, 24, 32};
    MemoryStream stream(data + 1, static_cast<uint32_t>(size - 1), 1);
    Vek::Font font(false);
    // The first byte picks the depth: 7 % 5 is 2, so 16.
    font.LoadFNTAt(stream, kDepths[data[0] % 5]);
    font.SetTransparentColor(0xFF00FF);
    font.TextLength("Pelvora");
  }
  return 0;
}
