// What the end-to-end demo programs share: the icon they put into their own
// resources, and the step protocol with the driver script (DIR/ready-<step>
// once a picture is up, then DIR/go-<step> from the driver).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Common/Grafik/GFXPage.h"
#include "platform/Resource.h"
#include "platform/Windows.h"
#include "tests/e2e/Pictures.h"
#include "tests/platform/IconBytes.h"

namespace E2E {

// Draws the cells of a picture onto a page as filled boxes.
inline void DrawCells(Vek::Graphic::GFXPage& page, const Pictures::Picture& picture) {
  const int w = page.Width(), h = page.Height();
  for (int row = 0; row < picture.rows; ++row)
    for (int col = 0; col < picture.columns; ++col) {
      const unsigned rgb = picture.colours[row * picture.columns + col];
      page.Box(Pictures::Edge(col, picture.columns, w), Pictures::Edge(row, picture.rows, h),
               Pictures::Edge(col + 1, picture.columns, w) - 1, Pictures::Edge(row + 1, picture.rows, h) - 1,
               page.MapColor(rgb), true);
    }
}

// An icon group with one 32-bit image of the icon colour, put into the
// executable's resources under `name` as the resource compiler would.
inline void RegisterIcon(const Platform::ResourceKey& name) {
  const int size = Pictures::kIconSize;
  std::vector<BYTE> row;
  for (int x = 0; x < size; ++x)
    for (int i = 0; i < 4; ++i) row.push_back(static_cast<BYTE>(Pictures::kIconColour >> (8 * i)));
  const std::vector<std::vector<BYTE>> rows(size, row), mask(size, std::vector<BYTE>{});  // nothing transparent
  static const std::vector<BYTE> image = IconBytes::Image(size, size, 32, {}, rows, mask);
  static const std::vector<BYTE> group = IconBytes::Group({{size, 32, 1, static_cast<std::uint32_t>(image.size())}});
  Platform::RegisterResource(3, 1, image.data(), static_cast<DWORD>(image.size()));
  Platform::RegisterResource(14, name, group.data(), static_cast<DWORD>(group.size()));
}

// Writes a file for the driver whole under another name first, so the driver
// never reads half of it.
inline void WriteWhole(const std::filesystem::path& file, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path part = fs::path(file).concat(".part");
  std::ofstream(part) << text;
  fs::rename(part, file);
}

// Tells the driver that the step's picture is up and keeps `pump` running
// until its go-ahead; false when `pump` answers false or no go-ahead came.
inline bool Hold(const std::filesystem::path& dir, const char* step, const std::function<bool()>& pump,
                 std::chrono::seconds timeout = std::chrono::seconds(60)) {
  namespace fs = std::filesystem;
  WriteWhole(dir / (std::string("ready-") + step), std::string(Pictures::kTitle) + '\n');
  const fs::path go = dir / (std::string("go-") + step);
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!fs::exists(go)) {
    if (!pump()) return false;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace E2E
