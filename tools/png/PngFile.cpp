/*
 * Moves RGB pictures to and from PNG files with libpng. Writing goes row by row through the
 * classic interface, whose errors jump back to the setjmp; reading uses the simplified interface,
 * whose errors come back as return values.
 */
#include "tools/png/PngFile.h"

#include <png.h>

#include <cstdio>
#include <utility>

namespace Tools {

bool WritePng(const std::string& path, const RgbImage& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  // A libpng error below jumps back here with a nonzero value, so written stays false and the
  // cleanup still runs.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.At(0, y));
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}

bool ReadPng(const std::string& path, RgbImage& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  // Checked before the pixels are allocated: at the limit they take 16384 * 16384 * 3 = 805306368
  // bytes, which still fits a 32-bit int.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    error = path + ": the picture is empty or larger than 16384 pixels a side";
    return false;
  }
  RgbImage read(static_cast<int>(image.width), static_cast<int>(image.height));
  if (png_image_finish_read(&image, nullptr, read.bytes.data(), 0, nullptr) == 0) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  // Replaced only after a full read, so a failure leaves the caller's picture as it was.
  picture = std::move(read);
  return true;
}

}  // namespace Tools
