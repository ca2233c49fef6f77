/*
 * Exposes the layer's icon decoding to tests, turning its internal picture type into plain size
 * and pixel outputs.
 */
#include "platform/testing/Icons.h"

#include <utility>

#include "platform/internal/Icon.h"

namespace Platform::Test {
namespace {

// The decode call runs as the first argument, filling the picture before this body reads it; on
// failure the outputs keep their old values.
bool Hand(bool decoded, Windows::IconPicture& made, int& width, int& height, std::vector<std::uint32_t>& argb) {
  if (!decoded) return false;
  width = made.width;
  height = made.height;
  argb = std::move(made.argb);
  return true;
}

}  // namespace

bool DecodeIconImage(const BYTE* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& argb) {
  Windows::IconPicture made;
  return Hand(Windows::DecodeIconImage(data, size, made), made, width, height, argb);
}

bool IconPictureOf(HICON icon, int size, int& width, int& height, std::vector<std::uint32_t>& argb) {
  Windows::IconPicture made;
  return Hand(Windows::IconPictureOf(icon, size, made), made, width, height, argb);
}

bool IsIconOfGroup(HICON icon) { return Windows::IconGroupOf(icon) != nullptr; }

}  // namespace Platform::Test
