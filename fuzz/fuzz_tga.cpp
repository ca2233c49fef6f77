// TGA files from arbitrary bytes, read through a file in a folder of its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Grafik/Image.h"
#include "platform/testing/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform::Test::TempFolder folder;
  static const std::string name = folder.Windows("fuzz.tga");
  if (!folder.WriteFile("fuzz.tga", std::string(reinterpret_cast<const char*>(data), size))) return 0;
  Vek::Graphic::Image image(1, 1, 8);
  if (image.LoadTGA(name.c_str())) {
    image.Compress(true);
    image.Convert(16, nullptr);
  }
  return 0;
}
