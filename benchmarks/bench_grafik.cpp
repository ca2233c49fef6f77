// Pixel conversions of a 640 by 480 image and a full-page box fill, beside
// the same conversions done by SDL2.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Common/Grafik/Image.h"

using Vek::Graphic::GFXPage;
using Vek::Graphic::Image;
using Vek::Graphic::ImageData;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Pixels that change from one to the next, so no branch learns a constant.
void FillPattern(uint8_t* bytes, size_t count) {
  // The seed is fixed, so each call with the same count writes the same bytes and runs stay
  // comparable. The unsigned arithmetic wraps modulo 2^32.
  uint32_t v = 0x12345678;
  for (size_t i = 0; i < count; ++i) {
    v = v * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat quickly: multiplier and
    // increment are both odd, so the lowest bit merely flips at each step.
    bytes[i] = static_cast<uint8_t>(v >> 24);
  }
}

ImageData Source(int format) {
  ImageData d;
  d.CreateData(kWidth, kHeight, format);
  // DataSize() is read only after CreateData has set the size and format, so the fill matches the
  // buffer of the chosen format.
  FillPattern(d.Data(), static_cast<size_t>(d.DataSize()));
  return d;
}

void ConvertData(benchmark::State& state, int from, int to) {
  const ImageData source = Source(from);
  ImageData target;
  // The target is created once, outside the loop, so the timing covers the conversion and not this
  // setup. Each round overwrites the same pixels from an unchanged source.
  target.CreateData(kWidth, kHeight, to);
  for (auto _ : state) {
    source.ConvertInto(&target, false, 0, 0, 0, 0, 0, 0);
    benchmark::DoNotOptimize(target.Data());
    benchmark::ClobberMemory();
  }
  // An item is one pixel: 640 * 480 = 307,200 for each round, which makes the reported rate pixels
  // per second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ImageData_15To16(benchmark::State& state) { ConvertData(state, ImageData::X1R5G5B5, ImageData::R5G6B5); }
void BM_ImageData_32To16(benchmark::State& state) { ConvertData(state, ImageData::X8R8G8B8, ImageData::R5G6B5); }

// Image::Convert works in place: each round starts again from the source.
void ConvertImage(benchmark::State& state, unsigned from, std::vector<unsigned> steps) {
  Image source(kWidth, kHeight, from);
  FillPattern(source.GetData(), source.DataSize());
  Image image(source);
  for (auto _ : state) {
    // The restoring copy is kept out of the timing. It is needed in each round because Convert
    // leaves the image at the last depth of steps.
    state.PauseTiming();
    image = source;
    state.ResumeTiming();
    // Each step starts from the depth the one before left, so {24, 32} on a 16-bit image runs 16
    // to 24, then 24 to 32. The pixels are still counted once per round, not once per step.
    for (unsigned depth : steps) image.Convert(depth, nullptr);
    benchmark::DoNotOptimize(image.GetData());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Image_15To16(benchmark::State& state) { ConvertImage(state, 15, {16}); }
// There is no direct rule from 16 to 32 bits: the way goes through 24.
void BM_Image_16To32_Via24(benchmark::State& state) { ConvertImage(state, 16, {24, 32}); }
void BM_Image_32To16(benchmark::State& state) { ConvertImage(state, 32, {16}); }

class BufferPage : public GFXPage {
 public:
  BufferPage(int width, int height, unsigned depth) {
    SetSize(static_cast<unsigned>(width), height, depth);
    // SetSize has to come first, since Pitch() gives the row length used here. pixels_ is set last
    // because resizing can move the storage.
    buffer_.resize(static_cast<size_t>(Pitch()) * static_cast<size_t>(height));
    pixels_ = buffer_.data();
  }

 private:
  // Owns the bytes that pixels_ points to, so it must not be resized after construction.
  std::vector<uint8_t> buffer_;
};

void BM_GFXPage_Box16(benchmark::State& state) {
  BufferPage page(kWidth, kHeight, 16);
  unsigned colour = 0;
  for (auto _ : state) {
    // The colour changes every round, and the mask keeps it within 16 bits: after 0xFFFF it starts
    // again at 0.
    page.Box(0, 0, kWidth - 1, kHeight - 1, colour++ & 0xFFFF, true);
    benchmark::DoNotOptimize(page.Data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Rows are packed without padding, so the pitch is width times bytes per pixel, for example 640 *
// 3 = 1,920 for 24 bits. fromBytes and toBytes must match their formats, or SDL would run past the
// vectors.
void ConvertSDL(benchmark::State& state, Uint32 from, int fromBytes, Uint32 to, int toBytes) {
  std::vector<uint8_t> source(static_cast<size_t>(kWidth) * kHeight * fromBytes);
  std::vector<uint8_t> target(static_cast<size_t>(kWidth) * kHeight * toBytes);
  FillPattern(source.data(), source.size());
  for (auto _ : state) {
    if (SDL_ConvertPixels(kWidth, kHeight, from, source.data(), kWidth * fromBytes, to, target.data(),
                          kWidth * toBytes) != 0)
      state.SkipWithError(SDL_GetError());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

// 24-bit pixels are stored blue, green, red: SDL's BGR24.
BENCHMARK_CAPTURE(ConvertSDL, 15To16, SDL_PIXELFORMAT_RGB555, 2, SDL_PIXELFORMAT_RGB565, 2);
// SDL's RGB888 takes four bytes a pixel, one of them unused, unlike the three-byte BGR24.
BENCHMARK_CAPTURE(ConvertSDL, 16To32, SDL_PIXELFORMAT_RGB565, 2, SDL_PIXELFORMAT_RGB888, 4);
BENCHMARK_CAPTURE(ConvertSDL, 32To16, SDL_PIXELFORMAT_RGB888, 4, SDL_PIXELFORMAT_RGB565, 2);
BENCHMARK_CAPTURE(ConvertSDL, 16To15, SDL_PIXELFORMAT_RGB565, 2, SDL_PIXELFORMAT_RGB555, 2);
BENCHMARK_CAPTURE(ConvertSDL, 16To24, SDL_PIXELFORMAT_RGB565, 2, SDL_PIXELFORMAT_BGR24, 3);
BENCHMARK_CAPTURE(ConvertSDL, 24To16, SDL_PIXELFORMAT_BGR24, 3, SDL_PIXELFORMAT_RGB565, 2);
BENCHMARK_CAPTURE(ConvertSDL, 24To32, SDL_PIXELFORMAT_BGR24, 3, SDL_PIXELFORMAT_RGB888, 4);
BENCHMARK_CAPTURE(ConvertSDL, 32To24, SDL_PIXELFORMAT_RGB888, 4, SDL_PIXELFORMAT_BGR24, 3);
BENCHMARK_CAPTURE(ConvertSDL, 15To32, SDL_PIXELFORMAT_RGB555, 2, SDL_PIXELFORMAT_RGB888, 4);
BENCHMARK_CAPTURE(ConvertSDL, 15To24, SDL_PIXELFORMAT_RGB555, 2, SDL_PIXELFORMAT_BGR24, 3);
BENCHMARK_CAPTURE(ConvertSDL, 24To15, SDL_PIXELFORMAT_BGR24, 3, SDL_PIXELFORMAT_RGB555, 2);
BENCHMARK_CAPTURE(ConvertSDL, 32To15, SDL_PIXELFORMAT_RGB888, 4, SDL_PIXELFORMAT_RGB555, 2);

BENCHMARK(BM_ImageData_15To16);
BENCHMARK(BM_ImageData_32To16);
BENCHMARK(BM_Image_15To16);
BENCHMARK(BM_Image_16To32_Via24);
BENCHMARK(BM_Image_32To16);
BENCHMARK_CAPTURE(ConvertImage, 16To15, 16u, std::vector<unsigned>{15});
BENCHMARK_CAPTURE(ConvertImage, 16To24, 16u, std::vector<unsigned>{24});
BENCHMARK_CAPTURE(ConvertImage, 24To16, 24u, std::vector<unsigned>{16});
BENCHMARK_CAPTURE(ConvertImage, 24To32, 24u, std::vector<unsigned>{32});
BENCHMARK_CAPTURE(ConvertImage, 32To24, 32u, std::vector<unsigned>{24});
// Asks for 32 bits in a single step, where the 16-bit image above takes two.
BENCHMARK_CAPTURE(ConvertImage, 15To32, 15u, std::vector<unsigned>{32});
BENCHMARK_CAPTURE(ConvertImage, 15To24, 15u, std::vector<unsigned>{24});
BENCHMARK_CAPTURE(ConvertImage, 24To15, 24u, std::vector<unsigned>{15});
BENCHMARK_CAPTURE(ConvertImage, 32To15, 32u, std::vector<unsigned>{15});
BENCHMARK(BM_GFXPage_Box16);
