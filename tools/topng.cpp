// Turns a picture of the game into a PNG file: a frame a scripted run wrote
// (binary PPM, "P6") or a screenshot in the native image format ("shot.igf",
// any of its depths 8, 15, 16, 24 and 32); or draws the whole played map.
//
//   pelvora-png INPUT OUTPUT.png
//   pelvora-png --map SOURCE FONT_ART OUTPUT.png   map source (its regions
//                                                 named in the font's glyphs)
//
// Exit code 0 on success, 1 with a line on standard error otherwise.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Grafik/GfxImage.h"
#include "Common/Grafik/ImageData.h"
#include "platform/Paths.h"
#include "tools/lib/FontArt.h"
#include "tools/lib/MapPicture.h"
#include "tools/lib/MapSource.h"
#include "tools/lib/TextLines.h"
#include "tools/png/PngFile.h"

namespace {

using Rgb = Tools::RgbImage;

int Fail(const std::string& why) {
  std::fprintf(stderr, "pelvora-png: %s\n", why.c_str());
  return 1;
}

bool ReadPpm(const std::string& data, Rgb& out) {
  std::istringstream in(data);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> out.width >> out.height >> maximum) || magic != "P6" || maximum != 255) return false;
  if (out.width <= 0 || out.height <= 0 || out.width > 16384 || out.height > 16384) return false;
  in.get();
  out.bytes.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  in.read(reinterpret_cast<char*>(out.bytes.data()), static_cast<std::streamsize>(out.bytes.size()));
  return in.gcount() == static_cast<std::streamsize>(out.bytes.size());
}

// A component of `bits` bits widened to 8 (its high bits repeated below).
std::uint8_t Widen(unsigned value, unsigned bits) {
  return static_cast<std::uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// `hostPath` means what it means in the shell: the image reader takes the
// program's Windows paths, in which a path that begins with one separator is
// joined to the current folder, so an absolute host path is given in drive
// form.
bool ReadNative(const std::string& hostPath, Rgb& out) {
  Vek::Graphic::Image image(Platform::ToWindowsPathA(hostPath).c_str());
  if (image.GetDepth() == 0 || image.GetWidth() == 0 || image.GetHeight() == 0) return false;
  out.width = static_cast<int>(image.GetWidth());
  out.height = static_cast<int>(image.GetHeight());
  std::unique_ptr<Vek::Graphic::ImageData> data(image.ToImageData());
  out.bytes.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  const unsigned depth = image.GetDepth();
  for (unsigned y = 0; y < image.GetHeight(); ++y) {
    for (unsigned x = 0; x < image.GetWidth(); ++x) {
      const std::uint32_t p = image.GetPixel(x, y);
      std::uint8_t* rgb = &out.bytes[(static_cast<size_t>(y) * image.GetWidth() + x) * 3];
      switch (depth) {
        case 8:
          if (data == nullptr || static_cast<int>(p) >= data->Palette().Entries()) {
            rgb[0] = rgb[1] = rgb[2] = 0;
          } else {
            rgb[0] = data->Palette().Red(p);
            rgb[1] = data->Palette().Green(p);
            rgb[2] = data->Palette().Blue(p);
          }
          break;
        case 15:
          rgb[0] = Widen((p >> 10) & 31, 5);
          rgb[1] = Widen((p >> 5) & 31, 5);
          rgb[2] = Widen(p & 31, 5);
          break;
        case 16:
          rgb[0] = Widen((p >> 11) & 31, 5);
          rgb[1] = Widen((p >> 5) & 63, 6);
          rgb[2] = Widen(p & 31, 5);
          break;
        default:
          rgb[0] = static_cast<std::uint8_t>(p >> 16);
          rgb[1] = static_cast<std::uint8_t>(p >> 8);
          rgb[2] = static_cast<std::uint8_t>(p);
          break;
      }
    }
  }
  return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

int DrawMap(const char* sourcePath, const char* fontPath, const char* outPath) {
  std::string source, art, error;
  if (!Tools::ReadFile(sourcePath, source)) return Fail(std::string("cannot read ") + sourcePath);
  if (!Tools::ReadFile(fontPath, art)) return Fail(std::string("cannot read ") + fontPath);
  Tools::MapData map;
  if (!Tools::ParseMapSource(source, map, error)) return Fail(std::string(sourcePath) + ": " + error);
  Tools::GlyphFont font;
  if (!Tools::ParseFontArt(art, font, error)) return Fail(std::string(fontPath) + ": " + error);
  if (!Tools::WritePng(outPath, Tools::RenderMapPicture(map, font)))
    return Fail(std::string("cannot write ") + outPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--map") return DrawMap(argv[2], argv[3], argv[4]);
  if (argc != 3) return Fail("usage: pelvora-png INPUT OUTPUT.png | --map SOURCE FONT_ART OUTPUT.png");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Rgb picture;
  const bool read = data.rfind("P6", 0) == 0 ? ReadPpm(data, picture) : ReadNative(argv[1], picture);
  if (!read) return Fail(std::string(argv[1]) + " is neither a frame nor an image this tool reads");
  if (!WritePng(argv[2], picture)) return Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
