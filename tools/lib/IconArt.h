// The window icon as text art, compiled into the two resources an icon
// group needs: the group directory (type 14) and its one image (type 3), a
// 16 by 16 bitmap of 256 colours with its mask.
//
//   colour C RRGGBB     the character C stands for that colour
//   art                 then 16 rows of 16 characters; '.' is transparent
#pragma once

#include <string>
#include <string_view>

namespace Tools {

constexpr int kIconSize = 16;

struct IconResources {
  std::string group;
  std::string image;
};

// imageId is the resource id the group names for its image.
bool CompileIconArt(std::string_view text, int imageId, IconResources& out, std::string& error);

}  // namespace Tools
