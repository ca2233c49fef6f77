// A full text screen of glyphs put onto a 640 x 300 page of depth 16, beside
// SDL2 blitting the same glyphs and plain row copies of their bytes; and the
// area copy of a whole page, beside a plain memory copy of as many bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Common/Grafik/Image.h"

using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::GFXPage;
using Vek::Graphic::Image;
using Vek::Graphic::ImageData;

namespace {

constexpr int kWidth = 640, kHeight = 300, kColumns = 80, kRows = 25;

class MemoryPage : public GFXPage {
 public:
  MemoryPage() {
    SetSize(kWidth, kHeight, 16);
    buffer_.assign(static_cast<size_t>(Pitch()) * kHeight, 0);
    pixels_ = buffer_.data();
  }

 private:
  std::vector<uint8_t> buffer_;
};

// 256 cached 8 x 12 glyph images of depth 16, half of their pixels lit;
// with a run list when asked.
std::vector<std::unique_ptr<Image>> Glyphs(bool runList) {
  std::vector<std::unique_ptr<Image>> glyphs;
  for (unsigned g = 0; g < 256; ++g) {
    auto image = std::make_unique<Image>(8, 12, 16, 0, 0);
    for (unsigned y = 0; y < 12; ++y)
      for (unsigned x = 0; x < 8; ++x)
        if (((x + y + g) & 1) != 0) image->PutPixel(x, y, 0xFFFF);
    if (runList) image->Compress(true);
    glyphs.push_back(std::move(image));
  }
  return glyphs;
}

void DrawScreen(benchmark::State& state, bool runList) {
  MemoryPage page;
  auto glyphs = Glyphs(runList);
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
        glyphs[static_cast<size_t>(row * kColumns + column) & 255]->PutImage(&page, column * 8, row * 12,
                                                                             Image::FlagRunListIfAny);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_GlyphScreenOpaque(benchmark::State& state) { DrawScreen(state, false); }
void BM_GlyphScreenRunList(benchmark::State& state) { DrawScreen(state, true); }

// The same screen through SDL_BlitSurface: the glyphs as 8 x 12 RGB565
// surfaces onto a 640 x 300 one.
void BM_GlyphScreenSDLBlit(benchmark::State& state) {
  auto glyphs = Glyphs(false);
  std::vector<SDL_Surface*> surfaces;
  for (const auto& glyph : glyphs) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 12, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < 12; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, glyph->GetData() + y * 16, 16);
    surfaces.push_back(s);
  }
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        SDL_Rect at{column * 8, row * 12, 8, 12};
        SDL_BlitSurface(surfaces[static_cast<size_t>(row * kColumns + column) & 255], nullptr, screen, &at);
      }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
  for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
  SDL_FreeSurface(screen);
}

// The bytes of the same screen as raw row copies: one memcpy call per 16-byte
// glyph row, its size unknown to the compiler.
void BM_GlyphScreenRowCopies(benchmark::State& state) {
  MemoryPage page;
  auto glyphs = Glyphs(false);
  size_t rowBytes = 16;
  benchmark::DoNotOptimize(rowBytes);
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const uint8_t* source = glyphs[static_cast<size_t>(row * kColumns + column) & 255]->GetData();
        uint8_t* target = page.Data() + static_cast<ptrdiff_t>(row) * 12 * page.Pitch() + column * 16;
        for (int y = 0; y < 12; ++y) std::memcpy(target + y * page.Pitch(), source + y * 16, rowBytes);
      }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_CopyArea640x300(benchmark::State& state) {
  ContextDescriptor source, target;
  source.CreateData(kWidth, kHeight, ImageData::R5G6B5);
  target.CreateData(kWidth, kHeight, ImageData::R5G6B5);
  std::memset(source.Data(), 0x5A, static_cast<size_t>(source.DataSize()));
  for (auto _ : state) {
    source.CopyArea(0, 0, kWidth, kHeight, 0, 0, &target);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * source.DataSize());
}

void BM_Memcpy640x300(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * 2;
  std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
  benchmark::DoNotOptimize(source.data());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_GlyphScreenOpaque);
BENCHMARK(BM_GlyphScreenRunList);
BENCHMARK(BM_GlyphScreenSDLBlit);
BENCHMARK(BM_GlyphScreenRowCopies);
BENCHMARK(BM_CopyArea640x300);
BENCHMARK(BM_Memcpy640x300);

}  // namespace
