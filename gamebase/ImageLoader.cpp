/*
 * Picks a reader by the file name's ending and turns the decoded picture into pixel data that the
 * caller owns.
 */
#include "gamebase/ImageLoader.h"

#include "Common/Grafik/GfxImage.h"

namespace Vek::Gamebase {

namespace {
bool HasExtension(const Vek::string& fileName, const char* extension) {
  const std::uint32_t n = fileName.Length();
  // The length is tested first: for a name of 3 characters, n - 4 would wrap to 4294967295.
  return n >= 4 && ToLower(fileName.SubStringFrom(n - 4)) == Vek::string(extension);
}
bool IsTga(const Vek::string& fileName) { return HasExtension(fileName, ".tga"); }
}  // namespace

bool ImageFileLoader::Reads(const Vek::string& fileName) { return IsTga(fileName) || HasExtension(fileName, ".igf"); }

Vek::Graphic::ImageData* ImageFileLoader::Load(const Vek::string& fileName, int) {
  Vek::Graphic::Image image(1, 1, 8);
  const bool loaded = IsTga(fileName) ? image.LoadTGA(fileName.CStr()) : image.Load(fileName.CStr());
  if (!loaded || image.GetWidth() == 0) return nullptr;
  return image.ToImageData();
}

}  // namespace Vek::Gamebase
