/*
 * Compiles icon art in one pass over its lines and then builds two byte strings, the bitmap with
 * its mask and the directory that describes it. Colour lines come first and give each character a
 * table entry; after "art" every line that is not blank is a picture row. The image is built
 * before the group because the group records its size. The caller's result is assigned last, so an
 * error leaves it as it was.
 */
#include "tools/lib/IconArt.h"

#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

#include "tools/lib/TextLines.h"

namespace Tools {
bool CompileIconArt(std::string_view text, int imageId, IconResources& out, std::string& error) {
  std::map<char, int> index;           // character -> colour table entry
  std::vector<std::uint32_t> colours;  // 0x00RRGGBB
  std::vector<std::string_view> rows;
  bool inArt = false;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (inArt) {
      // Nothing ends the art section, so colours have to be declared before it. A '#' here is a
      // picture character and no longer starts a comment.
      if (line.empty()) continue;
      if (line.size() != kIconSize) {
        error = AtLine(i, "art rows are 16 characters");
        return false;
      }
      for (char c : line) {
        if (c != '.' && !index.count(c)) {
          error = AtLine(i, std::string("no colour for '") + c + "'");
          return false;
        }
      }
      rows.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line == "art") {
      inArt = true;
      continue;
    }
    std::istringstream words{std::string(line)};
    std::string word, key, rgb;
    words >> word >> key >> rgb;
    if (word != "colour" || key.size() != 1 || key[0] == '.' || rgb.size() != 6 ||
        rgb.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      error = AtLine(i, "expected \"colour C RRGGBB\" or \"art\"");
      return false;
    }
    // A pixel is one byte and entry 0 is taken, which leaves entries 1 to 255.
    if (colours.size() == 255) {
      error = AtLine(i, "at most 255 colours");
      return false;
    }
    // The first colour gets entry 1. A character declared again uses its later entry from then on.
    index[key[0]] = static_cast<int>(colours.size()) + 1;  // entry 0 is the transparent black
    colours.push_back(static_cast<std::uint32_t>(std::stoul(rgb, nullptr, 16)));
  }
  if (rows.size() != kIconSize) {
    error = "the art needs 16 rows";
    return false;
  }

  // The image: header, 256-entry colour table, colour rows and mask rows
  // bottom-up (16 bytes a colour row, 4 bytes a mask row).
  std::string image;
  PutLE(image, 40, 4);
  PutLE(image, kIconSize, 4);
  // The header's height counts the colour rows and the mask rows together, 32 for a 16 pixel icon.
  PutLE(image, 2 * kIconSize, 4);
  PutLE(image, 1, 2);
  PutLE(image, 8, 2);
  PutLE(image, 0, 4);
  // 256 bytes of pixels and 64 bytes of mask make 320.
  PutLE(image, kIconSize * kIconSize + kIconSize * 4, 4);
  PutLE(image, 0, 4);
  PutLE(image, 0, 4);
  PutLE(image, 256, 4);
  PutLE(image, 0, 4);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t rgb = i >= 1 && i <= static_cast<int>(colours.size()) ? colours[i - 1] : 0;
    // FF8000 is stored as the bytes 00 80 FF 00.
    PutLE(image, rgb & 0xFFFFFF, 4);  // blue, green, red, 0 in the file's byte order
  }
  for (int y = kIconSize - 1; y >= 0; --y) {
    for (char c : rows[y]) image.push_back(static_cast<char>(c == '.' ? 0 : index[c]));
  }
  for (int y = kIconSize - 1; y >= 0; --y) {
    std::uint32_t bits = 0;
    for (int x = 0; x < kIconSize; ++x) {
      // A set mask bit means transparent, with bit 15 for the leftmost pixel. The high byte is
      // written first to keep that order in the file.
      if (rows[y][x] == '.') bits |= 0x8000u >> x;
    }
    image.push_back(static_cast<char>(bits >> 8));
    image.push_back(static_cast<char>(bits & 0xFF));
    // Two zero bytes pad each mask row to the 4 bytes the format requires.
    image.push_back(0);
    image.push_back(0);
  }

  std::string group;
  PutLE(group, 0, 2);
  PutLE(group, 1, 2);  // icons
  PutLE(group, 1, 2);  // one image
  group.push_back(static_cast<char>(kIconSize));
  group.push_back(static_cast<char>(kIconSize));
  group.push_back(0);  // 256 colours or more
  group.push_back(0);
  PutLE(group, 1, 2);
  PutLE(group, 8, 2);
  // Header, table, pixels and mask come to 40 + 1024 + 256 + 64 = 1384 bytes.
  PutLE(group, static_cast<std::uint32_t>(image.size()), 4);
  PutLE(group, static_cast<std::uint32_t>(imageId), 2);

  out.group = std::move(group);
  out.image = std::move(image);
  return true;
}

}  // namespace Tools
