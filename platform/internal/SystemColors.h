// The desktop's colours and double-click time as the layer keeps them.
#pragma once

#include <array>

#include "platform/Types.h"

namespace Platform::Internal {

// GetSysColor answers the indexes 0 to kSysColorCount - 1.
inline constexpr int kSysColorCount = 31;

inline constexpr DWORD Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

inline constexpr std::array<DWORD, kSysColorCount> kDefaultColors = {
    Rgb(192, 192, 192),  // scroll bar
    Rgb(0, 128, 128),    // desktop
    Rgb(0, 0, 128),      // active caption
    Rgb(128, 128, 128),  // inactive caption
    Rgb(192, 192, 192),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(0, 0, 0),        // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(255, 255, 255),  // caption text
    Rgb(192, 192, 192),  // active border
    Rgb(192, 192, 192),  // inactive border
    Rgb(128, 128, 128),  // application workspace
    Rgb(0, 0, 128),      // selection
    Rgb(255, 255, 255),  // selected text
    Rgb(192, 192, 192),  // button face
    Rgb(128, 128, 128),  // button shadow
    Rgb(128, 128, 128),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(192, 192, 192),  // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(0, 0, 0),        // dark 3-D shadow
    Rgb(223, 223, 223),  // 3-D light
    Rgb(0, 0, 0),        // tooltip text
    Rgb(255, 255, 225),  // tooltip background
    0,                   // no element
    Rgb(0, 0, 255),      // hot-tracked item
    Rgb(16, 132, 208),   // active caption gradient
    Rgb(181, 181, 181),  // inactive caption gradient
    Rgb(0, 0, 128),      // highlighted menu item
    Rgb(192, 192, 192),  // menu bar
};

inline constexpr UINT kDefaultDoubleClickTime = 500;

struct DesktopColors {
  std::array<DWORD, kSysColorCount> colors = kDefaultColors;
  UINT doubleClickTime = kDefaultDoubleClickTime;
};

// What GetSysColor and GetDoubleClickTime answer; the defaults until they
// are changed.
DesktopColors& TheDesktop();

}  // namespace Platform::Internal
