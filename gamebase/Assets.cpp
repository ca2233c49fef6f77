/*
 * Implements the lookups and clean-up of the typed asset objects and fits image sections into
 * their image. Get answers an untyped pointer, so the caller must know from the property name what
 * to cast it to. Addresses of members are good only while the asset object lives.
 */
#include "gamebase/Assets.h"

#include <algorithm>
#include <cstdint>

#include "core/Debug.h"

namespace Ostra::Asset {

void* OsAssetImage::Get(const char* property) { return IsProperty(property, "Texture") ? texture : nullptr; }

void* OsAssetImageSection::Get(const char* property) {
  return IsProperty(property, "Section") ? static_cast<void*>(&values) : nullptr;
}

bool OsAssetImageSection::ViewImage(const Vek::Graphic::ImageData& image, int x, int y, int width, int height) {
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  // The far edges are summed in 64 bits so that a large x plus width cannot overflow. For x = -4
  // and width 10 in a 32 pixel wide image, left is 0, right is 6 and 6 columns remain.
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, image.Width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, image.Height());
  // A zero or negative width or height also ends here, as left then reaches right or top reaches
  // bottom.
  if (image.Data() == nullptr || left >= right || top >= bottom) {
    LogToViewer("OsAssetImageSection: section (%d, %d, %d, %d) lies outside its %dx%d image, refused", x, y, width,
                height, image.Width(), image.Height());
    section.Clear();
    return false;
  }
  const int w = static_cast<int>(right - left);
  const int h = static_cast<int>(bottom - top);
  if (left != x || top != y || w != width || h != height)
    LogToViewer(
        "OsAssetImageSection: section (%d, %d, %d, %d) reaches outside its %dx%d image, cut to (%d, %d, %d, %d)", x, y,
        width, height, image.Width(), image.Height(), static_cast<int>(left), static_cast<int>(top), w, h);
  // The image's own pitch is passed because the section's rows lie as far apart as the image's.
  // The image's pixels must outlive the section.
  section.SetData(w, h, image.Pitch(), image.ImageFormat(),
                  image.PixelAddress(static_cast<int>(left), static_cast<int>(top)));
  return true;
}

void* OsAssetAnimation::Get(const char* property) {
  if (IsProperty(property, "Animation")) return &animation;
  // The number itself travels in the pointer; cast it back and never dereference it.
  if (IsProperty(property, "AnimationID")) return reinterpret_cast<void*>(static_cast<std::uintptr_t>(animationId));
  return nullptr;
}

void* OsAssetSpline::Get(const char* property) { return IsProperty(property, "Spline") ? &spline : nullptr; }

bool OsAssetTileset::Release() {
  tiles.clear();
  return false;
}

bool OsAssetValueList::Release() {
  values.clear();
  return false;
}

const Vek::string& OsAssetValueList::Value(const Vek::string& key) const {
  static const Vek::string empty;
  auto it = values.find(key);
  return it == values.end() ? empty : it->second;
}

bool OsAssetValueTable::Release() {
  values.clear();
  return false;
}

}  // namespace Ostra::Asset
