// The pictures the end-to-end window test shows and reads back: a grid of
// cells of known colours, drawn by the demo program, checked on the screen.
#pragma once

namespace E2E::Pictures {

inline constexpr const char* kTitle = "Pelvora end-to-end window";
inline constexpr int kWindowWidth = 640;
inline constexpr int kWindowHeight = 300;
inline constexpr unsigned kWindowDepth = 15;
inline constexpr int kFullscreenWidth = 640;
inline constexpr int kFullscreenHeight = 480;
inline constexpr unsigned kFullscreenDepth = 32;

// The window's icon: one opaque colour, as the window manager gets it.
inline constexpr int kIconSize = 32;
inline constexpr unsigned kIconColour = 0xFF12A4C8;  // 0xAARRGGBB

struct Picture {
  int columns;
  int rows;
  unsigned colours[8];  // 0xRRGGBB, row by row
};

// Cell edges in pixels of a picture of the given size: cell i spans
// [Edge(i), Edge(i + 1)).
inline int Edge(int index, int cells, int size) { return index * size / cells; }

inline const Picture& Windowed() {
  static const Picture picture{4,
                               2,
                               {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,  //
                                0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080}};
  return picture;
}

inline const Picture& Fullscreen() {
  static const Picture picture{2,
                               2,
                               {0xFF8000, 0x0080FF,  //
                                0x80FF00, 0xFF0080}};
  return picture;
}

}  // namespace E2E::Pictures
