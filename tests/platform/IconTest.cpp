// Icon pictures decoded from icon groups and images in the resource table.
#include "platform/internal/Icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Windows.h"
#include "platform/internal/WindowTable.h"
#include "tests/platform/IconBytes.h"

namespace {

using Platform::Windows::IconPicture;

using IconBytes::Group;
using IconBytes::Image;

// A 2 by 2 icon of 4 bits: red, green / blue, and one transparent corner.
std::vector<BYTE> SmallPaletted() {
  return Image(2, 2, 4, {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, {{0x12}, {0x30}}, {{0x00}, {0x40}});
}

TEST(Icon, PalettedImageWithMask) {
  const std::vector<BYTE> data = SmallPaletted();
  IconPicture picture;
  ASSERT_TRUE(Platform::Windows::DecodeIconImage(data.data(), data.size(), picture));
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.argb, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000}));
}

TEST(Icon, DepthsOfOneTwentyFourAndThirtyTwoBits) {
  IconPicture picture;
  // 1 bit: white on black, nothing masked.
  std::vector<BYTE> mono = Image(3, 1, 1, {0x00000000, 0x00FFFFFF}, {{0xA0}}, {{0x00}});
  ASSERT_TRUE(Platform::Windows::DecodeIconImage(mono.data(), mono.size(), picture));
  EXPECT_EQ(picture.argb, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
  // 24 bits: blue, green, red bytes; the mask takes the second pixel out.
  std::vector<BYTE> rgb = Image(2, 1, 24, {}, {{0x30, 0x20, 0x10, 0x01, 0x02, 0x03}}, {{0x40}});
  ASSERT_TRUE(Platform::Windows::DecodeIconImage(rgb.data(), rgb.size(), picture));
  EXPECT_EQ(picture.argb, (std::vector<std::uint32_t>{0xFF102030, 0x00000000}));
  // 32 bits with alpha: the alpha holds and the mask is ignored.
  std::vector<BYTE> alpha = Image(2, 1, 32, {}, {{0x30, 0x20, 0x10, 0x80, 0x01, 0x02, 0x03, 0x00}}, {{0xC0}});
  ASSERT_TRUE(Platform::Windows::DecodeIconImage(alpha.data(), alpha.size(), picture));
  EXPECT_EQ(picture.argb, (std::vector<std::uint32_t>{0x80102030, 0x00030201}));
  // 32 bits without any alpha fall back to the mask.
  std::vector<BYTE> opaque = Image(2, 1, 32, {}, {{0x30, 0x20, 0x10, 0x00, 0x01, 0x02, 0x03, 0x00}}, {{0x40}});
  ASSERT_TRUE(Platform::Windows::DecodeIconImage(opaque.data(), opaque.size(), picture));
  EXPECT_EQ(picture.argb, (std::vector<std::uint32_t>{0xFF102030, 0x00000000}));
}

TEST(Icon, RefusesWhatDoesNotDecode) {
  const std::vector<BYTE> good = SmallPaletted();
  struct Case {
    const char* what;
    size_t at;  // byte to change (or the length to cut to, for cuts)
    int value;  // -1: cut the data to `at` bytes
  };
  const Case cases[] = {
      {"cut inside the header", 20, -1},
      {"cut inside the mask", good.size() - 1, -1},
      {"compressed", 16, 1},
      {"odd doubled height", 8, 3},
      {"zero width", 4, 0},
      {"three bits per pixel", 14, 3},
      {"more colours than the depth has", 32, 17},
      {"header size beyond the data", 0, 0xFF},
  };
  IconPicture picture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> data = good;
    if (c.value < 0)
      data.resize(c.at);
    else
      data[c.at] = static_cast<BYTE>(c.value);
    EXPECT_FALSE(Platform::Windows::DecodeIconImage(data.data(), data.size(), picture));
  }
  const BYTE png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<BYTE> pngData(png, png + sizeof png);
  pngData.resize(64, 0);
  EXPECT_FALSE(Platform::Windows::DecodeIconImage(pngData.data(), pngData.size(), picture));
  EXPECT_FALSE(Platform::Windows::DecodeIconImage(nullptr, 0, picture));
}

TEST(Icon, LoadedIconsShowTheirGroupsNearestImage) {
  const std::vector<BYTE> small = SmallPaletted();
  std::vector<BYTE> wideRow(12, 0);  // 4 pixels of 24 bits, all black
  wideRow[0] = 0xFF;                 // the first pixel blue
  const std::vector<BYTE> large = Image(4, 1, 24, {}, {wideRow}, {{0x00}});
  const std::vector<BYTE> broken(10, 0);
  const std::vector<BYTE> group = Group({{2, 4, 11}, {4, 24, 12}, {3, 32, 13}});
  const unsigned registrations[] = {
      Platform::RegisterResource(3, 11, small.data(), static_cast<DWORD>(small.size())),
      Platform::RegisterResource(3, 12, large.data(), static_cast<DWORD>(large.size())),
      Platform::RegisterResource(3, 13, broken.data(), static_cast<DWORD>(broken.size())),
      Platform::RegisterResource(14, u"APPICON", group.data(), static_cast<DWORD>(group.size())),
  };
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "AppIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "APPICON"), icon);  // names compare without case

  IconPicture picture;
  ASSERT_TRUE(Platform::Windows::IconPictureOf(icon, 4, picture));
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.argb[0], 0xFF0000FFu);
  ASSERT_TRUE(Platform::Windows::IconPictureOf(icon, 1, picture));
  EXPECT_EQ(picture.width, 2);
  // The 3-wide image is nearest but broken: the next best one is shown.
  ASSERT_TRUE(Platform::Windows::IconPictureOf(icon, 3, picture));
  EXPECT_NE(picture.width, 3);

  // A window shows its class's icon.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "IconTest";
  wc.hIcon = icon;
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0, "IconTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const Platform::Windows::Window* shown = Platform::Windows::Table::Instance().Find(w);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowClass->icon, icon);
  DestroyWindow(w);
  UnregisterClassA("IconTest", nullptr);

  // System icons have no picture here.
  EXPECT_FALSE(Platform::Windows::IconPictureOf(LoadIconA(nullptr, IDI_APPLICATION), 32, picture));
  EXPECT_FALSE(Platform::Windows::IconPictureOf(nullptr, 32, picture));
  for (unsigned r : registrations) Platform::UnregisterResource(r);
}

// The images are tried best first, the order found once: a group that names
// the most images the directory can hold, none of which decodes, is given up
// at once rather than after comparing every image with every other one.
TEST(Icon, AGroupOfManyBrokenImagesIsGivenUpInTime) {
  std::vector<IconBytes::Entry> entries;
  for (unsigned i = 0; i < 0xFFFF; ++i)
    entries.push_back({static_cast<int>(i % 200), static_cast<int>(i % 33), static_cast<WORD>(500 + i % 7)});
  const std::vector<BYTE> group = Group(entries);
  const unsigned registration = Platform::RegisterResource(14, u"MANYICONS", group.data(),
                                                           static_cast<DWORD>(group.size()));
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "ManyIcons");
  ASSERT_NE(icon, nullptr);
  IconPicture picture;
  EXPECT_FALSE(Platform::Windows::IconPictureOf(icon, 32, picture));
  Platform::UnregisterResource(registration);
}

}  // namespace
