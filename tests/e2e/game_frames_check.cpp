// Checks the frames of two scripted runs of the game: each run ended by the
// game itself, each named frame shows its screen (the title menu, the play
// state with its status row, the editor with its position text), and the
// two runs wrote the same bytes.
//
//   e2e_game_frames_check DIR_A DIR_B name=screen...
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

int failures = 0;
void Fail(const std::string& what) {
  std::fprintf(stderr, "e2e_game_frames_check: %s\n", what.c_str());
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: e2e_game_frames_check DIR_A DIR_B name=screen...\n");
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
