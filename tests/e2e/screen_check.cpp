// Checks a screen dump of the end-to-end window test (an X window dump file,
// as xwd writes it) against one of the known pictures.
//
//   e2e_screen_check FILE windowed     FILE is the demo window alone: it must
//                                      be the window's size and show the
//                                      windowed picture
//   e2e_screen_check FILE fullscreen   FILE is the whole screen: the
//                                      full-screen picture must fill it, or be
//                                      centred in it with black bars, scaled
//                                      as far as it fits
//   e2e_screen_check FILE splash       FILE is the window alone: it must be
//                                      the window's size and black, but for
//                                      the light "loading..." text in its
//                                      middle
//   e2e_screen_check FILE console      FILE is the window alone showing the
//                                      windowed picture with the console over
//                                      it: text lines in the top-left corner
//                                      and the input line at the bottom
//   e2e_screen_check FILE ppm OUT      writes FILE's pixels to OUT as a
//                                      binary PPM, for checkers that read
//                                      those
//
// Every pixel is compared except those within a few pixels of a cell edge,
// where scaling may round either way. Exit code 0 when the picture matches,
// 1 with a description otherwise.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/Pictures.h"

namespace {

namespace Pictures = E2E::Pictures;

constexpr int kEdgeMargin = 2;  // pixels next to an edge that are not compared
constexpr int kTolerance = 8;   // per channel: 15-bit pages round their colours

struct Dump {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top-down
};

uint32_t BigEndian32(const std::vector<unsigned char>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The channel of a pixel under a mask, scaled to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / max;
}

// Reads a ZPixmap dump of 24 or 32 bits per pixel in true colour.
bool ReadDump(const char* path, Dump& dump, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kFields = 25;
  if (bytes.size() < kFields * 4) return error = "the file is shorter than a dump header", false;
  uint32_t field[kFields];
  for (size_t i = 0; i < kFields; ++i) field[i] = BigEndian32(bytes, i * 4);
  const uint32_t headerSize = field[0], version = field[1], format = field[2];
  const uint32_t width = field[4], height = field[5], byteOrder = field[7];
  const uint32_t bitsPerPixel = field[11], bytesPerLine = field[12], visualClass = field[13];
  const uint32_t red = field[14], green = field[15], blue = field[16], colours = field[19];
  if (version != 7 || format != 2) return error = "not a ZPixmap dump of version 7", false;
  if (visualClass != 4 && visualClass != 5) return error = "not a true-colour visual", false;
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return error = "unsupported bits per pixel", false;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerLine < width * bitsPerPixel / 8)
    return error = "implausible dump size", false;
  const uint64_t start = uint64_t{headerSize} + uint64_t{colours} * 12;
  if (start + uint64_t{bytesPerLine} * height > bytes.size()) return error = "the pixels are cut short", false;

  dump.width = static_cast<int>(width);
  dump.height = static_cast<int>(height);
  dump.pixels.resize(size_t{width} * height);
  const size_t step = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = bytes.data() + start + uint64_t{y} * bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + x * step;
      uint32_t value = 0;
      for (size_t b = 0; b < step; ++b)
        value |= uint32_t{p[byteOrder == 0 ? b : step - 1 - b]} << (8 * b);  // 0: least significant byte first
      dump.pixels[size_t{y} * width + x] = Channel(value, red) << 16 | Channel(value, green) << 8 |
                                           Channel(value, blue);
    }
  }
  return true;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > kTolerance) return false;
  }
  return true;
}

struct Area {
  int left, top, right, bottom;  // right and bottom exclusive
  uint32_t colour;
};

bool Inside(const Area& a, int x, int y) { return x >= a.left && x < a.right && y >= a.top && y < a.bottom; }

// Compares the inside of each area but for the pixels of the skipped ones;
// answers the number of wrong pixels and reports the first few.
long CheckAreas(const Dump& dump, const std::vector<Area>& areas, long& compared,
                const std::vector<Area>& skipped = {}) {
  long wrong = 0;
  for (const Area& a : areas) {
    for (int y = std::max(a.top + kEdgeMargin, 0); y < std::min(a.bottom - kEdgeMargin, dump.height); ++y)
      for (int x = std::max(a.left + kEdgeMargin, 0); x < std::min(a.right - kEdgeMargin, dump.width); ++x) {
        if (std::any_of(skipped.begin(), skipped.end(), [&](const Area& s) { return Inside(s, x, y); })) continue;
        const uint32_t seen = dump.pixels[static_cast<size_t>(y) * dump.width + x];
        ++compared;
        if (Near(seen, a.colour)) continue;
        if (++wrong <= 5)
          std::fprintf(stderr, "e2e_screen_check: pixel (%d, %d) is %06X, expected %06X\n", x, y,
                       static_cast<unsigned>(seen), static_cast<unsigned>(a.colour));
      }
  }
  return wrong;
}

// The pixels within `box` that differ from the areas below them: what is
// drawn over the picture there.
long DrawnOver(const Dump& dump, const std::vector<Area>& areas, const Area& box) {
  long drawn = 0;
  for (const Area& a : areas) {
    const int top = std::max({a.top + kEdgeMargin, box.top, 0});
    const int bottom = std::min({a.bottom - kEdgeMargin, box.bottom, dump.height});
    const int left = std::max({a.left + kEdgeMargin, box.left, 0});
    const int right = std::min({a.right - kEdgeMargin, box.right, dump.width});
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!Near(dump.pixels[static_cast<size_t>(y) * dump.width + x], a.colour)) ++drawn;
  }
  return drawn;
}

// The areas of a picture of pictureWidth x pictureHeight shown scaled into
// the dump with its aspect kept, centred, the rest black.
std::vector<Area> Expected(const Dump& dump, const Pictures::Picture& picture, int pictureWidth, int pictureHeight) {
  const double scale = std::min(static_cast<double>(dump.width) / pictureWidth,
                                static_cast<double>(dump.height) / pictureHeight);
  const int shownWidth = static_cast<int>(pictureWidth * scale + 0.5);
  const int shownHeight = static_cast<int>(pictureHeight * scale + 0.5);
  const int x0 = (dump.width - shownWidth) / 2, y0 = (dump.height - shownHeight) / 2;
  auto screenX = [&](int col) {
    return x0 + static_cast<int>(Pictures::Edge(col, picture.columns, pictureWidth) * scale + 0.5);
  };
  auto screenY = [&](int row) {
    return y0 + static_cast<int>(Pictures::Edge(row, picture.rows, pictureHeight) * scale + 0.5);
  };
  std::vector<Area> areas;
  for (int row = 0; row < picture.rows; ++row)
    for (int col = 0; col < picture.columns; ++col)
      areas.push_back({screenX(col), screenY(row), screenX(col + 1), screenY(row + 1),
                       picture.colours[row * picture.columns + col]});
  // Black bars around a letterboxed picture (empty when it fills the dump).
  areas.push_back({0, 0, dump.width, y0, 0});
  areas.push_back({0, y0 + shownHeight, dump.width, dump.height, 0});
  areas.push_back({0, y0, x0, y0 + shownHeight, 0});
  areas.push_back({x0 + shownWidth, y0, dump.width, y0 + shownHeight, 0});
  return areas;
}

}  // namespace

bool WritePpm(const Dump& dump, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << dump.width << ' ' << dump.height << "\n255\n";
  for (uint32_t pixel : dump.pixels) {
    const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[2], "ppm") == 0) {
    Dump dump;
    std::string error;
    if (!ReadDump(argv[1], dump, error)) {
      std::fprintf(stderr, "e2e_screen_check: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    if (!WritePpm(dump, argv[3])) {
      std::fprintf(stderr, "e2e_screen_check: %s could not be written\n", argv[3]);
      return 1;
    }
    return 0;
  }
  const std::string kind = argc == 3 ? argv[2] : "";
  const bool windowSized = kind == "windowed" || kind == "splash" || kind == "console";
  if (!windowSized && kind != "fullscreen") {
    std::fprintf(stderr, "usage: e2e_screen_check FILE windowed|fullscreen|splash|console | FILE ppm OUT\n");
    return 2;
  }
  Dump dump;
  std::string error;
  if (!ReadDump(argv[1], dump, error)) {
    std::fprintf(stderr, "e2e_screen_check: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (windowSized && (dump.width != Pictures::kWindowWidth || dump.height != Pictures::kWindowHeight)) {
    std::fprintf(stderr, "e2e_screen_check: the window is %dx%d, expected %dx%d\n", dump.width, dump.height,
                 Pictures::kWindowWidth, Pictures::kWindowHeight);
    return 1;
  }
  // Boxes where something must be drawn over the picture, left out of the
  // comparison: at least `least` pixels of each differ from the picture.
  struct Drawn {
    Area box;
    long least;
    const char* what;
  };
  std::vector<Area> areas;
  std::vector<Drawn> drawn;
  const int w = dump.width, h = dump.height;
  if (kind == "splash") {
    areas = {{0, 0, w, h, 0}};
    drawn = {{{w / 2 - 80, h / 2 - 16, w / 2 + 80, h / 2 + 16, 0}, 20, "the splash's text"}};
  } else if (kind == "console") {
    areas = Expected(dump, Pictures::Windowed(), Pictures::kWindowWidth, Pictures::kWindowHeight);
    drawn = {{{0, 0, w / 2, 60, 0}, 40, "the console's lines"}, {{0, h - 17, w / 4, h, 0}, 6, "the input line"}};
  } else if (kind == "windowed") {
    areas = Expected(dump, Pictures::Windowed(), Pictures::kWindowWidth, Pictures::kWindowHeight);
  } else {
    areas = Expected(dump, Pictures::Fullscreen(), Pictures::kFullscreenWidth, Pictures::kFullscreenHeight);
  }
  std::vector<Area> skipped;
  long comparable = static_cast<long>(dump.pixels.size());
  for (const Drawn& d : drawn) {
    skipped.push_back(d.box);
    comparable -= static_cast<long>(d.box.right - d.box.left) * (d.box.bottom - d.box.top);
  }
  long compared = 0;
  const long wrong = CheckAreas(dump, areas, compared, skipped);
  // At least nine in ten pixels outside those boxes must have been compared:
  // edges are thin.
  if (compared * 10 < comparable * 9) {
    std::fprintf(stderr, "e2e_screen_check: only %ld of %zu pixels could be compared\n", compared, dump.pixels.size());
    return 1;
  }
  if (wrong) {
    std::fprintf(stderr, "e2e_screen_check: %ld of %ld pixels differ in a %dx%d dump\n", wrong, compared, dump.width,
                 dump.height);
    return 1;
  }
  for (const Drawn& d : drawn) {
    const long seen = DrawnOver(dump, areas, d.box);
    if (seen < d.least) {
      std::fprintf(stderr, "e2e_screen_check: %ld pixels of %s are drawn, expected at least %ld\n", seen, d.what,
                   d.least);
      return 1;
    }
  }
  std::printf("e2e_screen_check: %s picture matches (%ld pixels of %dx%d)\n", argv[2], compared, dump.width,
              dump.height);
  return 0;
}
