// Test control of the icons' pictures as the layer hands them to a host that
// shows them (the window's icon): those of the executable's icon groups
// (resource type 14) and of their images (type 3: a device-independent
// bitmap and its mask). A picture comes as its width, its height and its
// pixels, rows top-down, 0xAARRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

// Decodes one icon image as the layer does; false for what it does not take
// (compressed or PNG images, sizes over 256, data shorter than the sizes say).
bool DecodeIconImage(const BYTE* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& argb);
// The picture of an icon LoadIconA gave for the executable's resources: the
// group's image whose width is nearest `size`. False for system icons and
// for groups or images that do not decode.
bool IconPictureOf(HICON icon, int size, int& width, int& height, std::vector<std::uint32_t>& argb);
// Whether LoadIconA made the icon of an icon group of the executable.
bool IsIconOfGroup(HICON icon);

}  // namespace Platform::Test
