// The tables of GDI objects: every brush, pen, font, palette, bitmap and
// device context by handle, the stock objects among them, and the system
// palette (Gdi.cpp); the icons and regions (GdiIcons.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GdiIcons.h"
#include "platform/internal/Handles.h"

namespace Platform::Gdi {

enum class Kind { Bitmap, Brush, Pen, Font, Palette, DC };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

// The twenty colours a palette display keeps for itself: ten at the start of
// the system palette, ten at its end.
inline constexpr PALETTEENTRY kStaticColours[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0}, {0x00, 0x00, 0x80, 0},
    {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0}, {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0},
    {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0}, {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0},
    {0xFF, 0xFF, 0x00, 0}, {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

struct ObjectTable {
  std::map<std::uintptr_t, std::unique_ptr<Object>> objects;
  std::array<HGDIOBJ, 18> stock{};
  HGDIOBJ defaultBitmap = nullptr;
  std::array<PALETTEENTRY, 256> systemPalette{};
  std::map<std::pair<HWND, int>, int> scrollPositions;

  HGDIOBJ Add(std::unique_ptr<Object> object) {
    const std::uintptr_t handle = Platform::Internal::NewHandleValue();
    objects.emplace(handle, std::move(object));
    return reinterpret_cast<HGDIOBJ>(handle);
  }
  Object* Find(const void* handle) {
    auto it = objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects.end() ? nullptr : it->second.get();
  }
};

// Never destroyed: DCs may be released during exit. Made with the stock
// objects and the system palette's static colours.
ObjectTable& Objects();

// Icons and regions (GdiIcons.cpp), by handle. An icon's bitmaps are GDI
// objects of the table above.
struct IconObject {
  HBITMAP mask = nullptr;
  HBITMAP colour = nullptr;
  BOOL isIcon = TRUE;
  DWORD hotX = 0, hotY = 0;
};
struct RegionObject {
  std::vector<RECT> rects;
};
struct IconTables {
  std::map<std::uintptr_t, IconObject> icons;
  std::map<std::uintptr_t, RegionObject> regions;
};
// Never destroyed: objects may still be deleted during process exit.
IconTables& IconsAndRegions();

}  // namespace Platform::Gdi
