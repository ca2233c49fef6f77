// Checks the frames of two scripted runs of the game: each run ended by the
// game itself, each named frame shows its screen (the title menu, the play
// state with its status row, the editor with its position text), and the
// two runs wrote the same bytes.
//
//   e2e_game_frames_check DIR_A DIR_B name=screen...
//
// Screen dumps of the game on a real display, as binary PPM:
//
//   e2e_game_frames_check --shows FILE screen [window|full]
//                                               FILE is the window (640 by
//                                               300) or the full screen page
//                                               (640 by 480: black bands
//                                               above and below the 300 rows
//                                               of text, but for the map's
//                                               row of cells above and two
//                                               below) showing screen; the
//                                               last word asks for one of them
//   e2e_game_frames_check --agrees A B C        B and C differ somewhere, and
//                                               A shows what B shows wherever
//                                               they do (A may differ from both
//                                               elsewhere)
//   e2e_game_frames_check --moved A B           A and B are windows of the
//                                               game that differ in the play
//                                               area (the text rows above the
//                                               status row), the white figure
//                                               further right in B
//
// screen is menu, game or editor. Exit code 0 when every check holds, 1 with
// a line on standard error for each one that does not.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  unsigned Pixel(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<unsigned>(rgb[at]) << 16 | static_cast<unsigned>(rgb[at + 1]) << 8 | rgb[at + 2];
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ReadPicture(const std::string& bytes, Picture& picture) {
  std::istringstream in(bytes);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> picture.width >> picture.height >> maximum) || magic != "P6" || maximum != 255) return false;
  in.get();
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  return in.gcount() == static_cast<std::streamsize>(picture.rgb.size());
}

// A palette colour as a page of 16 bits and the window's 32 bits show it.
bool Near(unsigned pixel, unsigned colour) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > 8) return false;
  }
  return true;
}

// Pixels of the colour in a band of text rows and columns.
int Count(const Picture& p, int row, int firstColumn, int columns, unsigned colour) {
  int n = 0;
  for (int y = row * 12; y < row * 12 + 12 && y < p.height; ++y)
    for (int x = firstColumn * 8; x < (firstColumn + columns) * 8 && x < p.width; ++x)
      if (Near(p.Pixel(x, y), colour)) ++n;
  return n;
}

constexpr unsigned kGrey = 0x838383;       // colour 8
constexpr unsigned kLightGrey = 0xC5C5C5;  // colour 7
constexpr unsigned kBlack = 0x000000;

// The menu: the credit line in light grey on row 12 and an empty row 24. The
// game: row 24 is the status row, black on grey. The editor: its position
// text in grey on black at the start of row 24, no credit line.
std::string ScreenOf(const Picture& p) {
  const int cells = 80 * 8 * 12;
  if (Count(p, 24, 0, 80, kGrey) > cells / 2) return "game";
  const bool credit = Count(p, 12, 22, 36, kLightGrey) > 0;
  const bool emptyStatus = Count(p, 24, 0, 80, kBlack) == cells;
  if (credit && emptyStatus) return "menu";
  if (!credit && Count(p, 24, 0, 7, kGrey) > 0 && Count(p, 24, 0, 7, kGrey) + Count(p, 24, 0, 7, kBlack) == 7 * 8 * 12)
    return "editor";
  return "something else";
}

constexpr int kTextWidth = 640, kTextHeight = 300;  // 80 by 25 cells of 8 by 12
constexpr int kPageHeight = 480, kPageTop = 90;     // the full-screen page and where the text starts
constexpr int kCellHeight = 12;

// The text rows of a window dump, or of a full-screen page whose bands are
// black; false with the reason otherwise.
bool TextOf(const Picture& p, Picture& text, std::string& why) {
  if (p.width == kTextWidth && p.height == kTextHeight) {
    text = p;
    return true;
  }
  if (p.width != kTextWidth || p.height != kPageHeight) {
    why = "the picture is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
          ", neither the window nor the full-screen page";
    return false;
  }
  // The map draws one text row above the screen and two below it: on the
  // full-screen page they show in the bands.
  for (int y = 0; y < p.height; ++y) {
    if (y >= kPageTop - kCellHeight && y < kPageTop + kTextHeight + 2 * kCellHeight) continue;
    for (int x = 0; x < p.width; ++x)
      if (!Near(p.Pixel(x, y), kBlack)) {
        why = "the full-screen band is not black at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return false;
      }
  }
  text.width = kTextWidth;
  text.height = kTextHeight;
  const auto first = p.rgb.begin() + static_cast<std::ptrdiff_t>(kPageTop) * kTextWidth * 3;
  text.rgb.assign(first, first + static_cast<std::ptrdiff_t>(kTextHeight) * kTextWidth * 3);
  return true;
}

// Reads a dump and answers its text rows, or ends the program.
Picture TextOfFile(const std::string& path) {
  Picture picture, text;
  std::string why = "no binary PPM";
  if (!ReadPicture(ReadFile(path), picture) || !TextOf(picture, text, why)) {
    std::fprintf(stderr, "e2e_game_frames_check: %s: %s\n", path.c_str(), why.c_str());
    std::exit(1);
  }
  return text;
}

int Shows(const std::string& path, const std::string& wanted, const std::string& mode) {
  Picture picture;
  if (ReadPicture(ReadFile(path), picture) && !mode.empty() &&
      picture.height != (mode == "full" ? kPageHeight : kTextHeight)) {
    std::fprintf(stderr, "e2e_game_frames_check: %s is %dx%d, not the %s picture\n", path.c_str(), picture.width,
                 picture.height, mode.c_str());
    return 1;
  }
  const Picture text = TextOfFile(path);
  const std::string shown = ScreenOf(text);
  if (shown != wanted) {
    std::fprintf(stderr, "e2e_game_frames_check: %s shows %s, not %s\n", path.c_str(), shown.c_str(), wanted.c_str());
    return 1;
  }
  std::printf("%s shows %s (%dx%d)\n", path.c_str(), shown.c_str(), text.width, text.height);
  return 0;
}

constexpr unsigned kWhite = 0xFFFFFF;  // colour 15

int LeftmostWhite(const Picture& p) {
  for (int x = 0; x < p.width; ++x)
    for (int y = 0; y < 24 * 12; ++y)
      if (Near(p.Pixel(x, y), kWhite)) return x;
  return -1;
}

int Moved(const std::string& a, const std::string& b) {
  const Picture first = TextOfFile(a), second = TextOfFile(b);
  int changed = 0;
  for (int y = 0; y < 24 * 12; ++y)
    for (int x = 0; x < kTextWidth; ++x)
      if (!Near(first.Pixel(x, y), second.Pixel(x, y))) ++changed;
  if (changed == 0) {
    std::fprintf(stderr, "e2e_game_frames_check: %s and %s show the same play area\n", a.c_str(), b.c_str());
    return 1;
  }
  // The figure is drawn in white; on the start screen nothing white lies to
  // its left, so its left edge is the leftmost white pixel of the play area.
  const int from = LeftmostWhite(first), to = LeftmostWhite(second);
  if (from < 0 || to <= from) {
    std::fprintf(stderr, "e2e_game_frames_check: the figure's left edge went from x %d to x %d, not to the right\n",
                 from, to);
    return 1;
  }
  std::printf("the play area changed in %d pixels; the figure went right from x %d to x %d\n", changed, from, to);
  return 0;
}

int Agrees(const std::string& a, const std::string& b, const std::string& c) {
  Picture first, second, third;
  if (!ReadPicture(ReadFile(a), first) || !ReadPicture(ReadFile(b), second) || !ReadPicture(ReadFile(c), third) ||
      first.width != second.width || first.height != second.height || second.width != third.width ||
      second.height != third.height) {
    std::fprintf(stderr, "e2e_game_frames_check: %s, %s and %s are not three pictures of one size\n", a.c_str(),
                 b.c_str(), c.c_str());
    return 1;
  }
  int differing = 0, disagreeing = 0;
  for (int y = 0; y < second.height; ++y)
    for (int x = 0; x < second.width; ++x) {
      if (second.Pixel(x, y) == third.Pixel(x, y)) continue;
      ++differing;
      if (first.Pixel(x, y) != second.Pixel(x, y)) ++disagreeing;
    }
  if (differing == 0) {
    std::fprintf(stderr, "e2e_game_frames_check: %s and %s are the same picture\n", b.c_str(), c.c_str());
    return 1;
  }
  if (disagreeing != 0) {
    std::fprintf(stderr, "e2e_game_frames_check: %s differs from %s in %d of the %d pixels where %s does\n", a.c_str(),
                 b.c_str(), disagreeing, differing, c.c_str());
    return 1;
  }
  std::printf("%s shows what %s shows in the %d pixels where %s differs\n", a.c_str(), b.c_str(), differing, c.c_str());
  return 0;
}

int failures = 0;
void Fail(const std::string& what) {
  std::fprintf(stderr, "e2e_game_frames_check: %s\n", what.c_str());
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--shows")
    return Shows(argv[2], argv[3], argc == 5 ? argv[4] : "");
  if (argc == 4 && std::string(argv[1]) == "--moved") return Moved(argv[2], argv[3]);
  if (argc == 5 && std::string(argv[1]) == "--agrees") return Agrees(argv[2], argv[3], argv[4]);
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: e2e_game_frames_check DIR_A DIR_B name=screen... | --shows FILE screen [window|full] | "
                 "--agrees A B C | --moved A B\n");
    return 2;
  }
  const std::string a = argv[1];
  const std::string b = argv[2];
  for (const std::string& dir : {a, b}) {
    const std::string run = ReadFile(dir + "/run.txt");
    if (run.rfind("ended at step ", 0) != 0) Fail(dir + ": the game did not end by itself (" + run + ")");
  }
  for (int i = 3; i < argc; ++i) {
    const std::string item = argv[i];
    const size_t equals = item.find('=');
    const std::string name = item.substr(0, equals);
    const std::string wanted = equals == std::string::npos ? "" : item.substr(equals + 1);
    const std::string first = ReadFile(a + "/" + name + ".ppm");
    const std::string second = ReadFile(b + "/" + name + ".ppm");
    Picture picture;
    if (!ReadPicture(first, picture) || picture.width != 640 || picture.height != 300) {
      Fail(name + ": no 640 by 300 frame");
      continue;
    }
    if (first != second) Fail(name + ": the two runs presented different frames");
    const std::string shown = ScreenOf(picture);
    if (shown != wanted) Fail(name + ": shows " + shown + ", not " + wanted);
  }
  return failures == 0 ? 0 : 1;
}
