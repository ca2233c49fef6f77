// The pictures of the executable's icons, for hosts that show them.
//
// An icon LoadIconA loads from the resource table is an icon group (type 14):
// a directory of images of several sizes, each an icon image resource
// (type 3) holding a device-independent bitmap followed by its 1-bit mask.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace Platform::Windows {

struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top-down, 0xAARRGGBB
};

// Decodes one icon image: a bitmap of 1, 4, 8, 24 or 32 bits per pixel
// (uncompressed, rows bottom-up, the height counting bitmap and mask), then
// the mask, where a set bit is transparent. A 32-bit bitmap with any alpha
// uses its alpha instead of the mask. False for anything else (compressed or
// PNG images, sizes over 256, data shorter than the sizes say).
bool DecodeIconImage(const BYTE* data, size_t size, IconPicture& out);

// The picture of an icon LoadIconA gave for the executable's resources: the
// group's image whose width is nearest `size` (the most colours among
// equals). False for system icons and for groups or images that do not
// decode.
bool IconPictureOf(HICON icon, int size, IconPicture& out);

// The icon group resource an icon handle of LoadIconA stands for (null for
// system icons and unknown handles).
HRSRC IconGroupOf(HICON icon);

}  // namespace Platform::Windows
