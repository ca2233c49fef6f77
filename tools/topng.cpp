// Turns a picture of the game into a PNG file: a frame a scripted run wrote
// (binary PPM, "P6") or a screenshot in the native image format ("shot.igf",
// any of its depths 8, 15, 16, 24 and 32).
//
//   pelvora-png INPUT OUTPUT.png
//
// Exit code 0 on success, 1 with a line on standard error otherwise.
#include <png.h>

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

namespace {

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // 3 a pixel, rows top-down
};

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

bool ReadNative(const char* path, Rgb& out) {
  Vek::Graphic::Image image(path);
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

bool WritePng(const char* path, const Rgb& picture) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
      png_write_row(png, &picture.bytes[static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3]);
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: pelvora-png INPUT OUTPUT.png");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Rgb picture;
  const bool read = data.rfind("P6", 0) == 0 ? ReadPpm(data, picture) : ReadNative(argv[1], picture);
  if (!read) return Fail(std::string(argv[1]) + " is neither a frame nor an image this tool reads");
  if (!WritePng(argv[2], picture)) return Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
