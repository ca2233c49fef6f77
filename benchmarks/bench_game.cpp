// The game's text screen, logic step and map drawing, with SDL2's blits of
// the same glyphs measured in the same binary for comparison.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "SideBySide.h"
#include "core/ResourceStream.h"
#include "game/Game.h"
#include "platform/Resource.h"
#include "platform/Start.h"
#include "platform/Time.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"

namespace {

class MemoryPage : public Vek::Graphic::GFXPage {
 public:
  MemoryPage(int width, int height, unsigned depth) {
    SetSize(static_cast<unsigned>(width), height, depth);
    buffer_.assign(static_cast<size_t>(Pitch()) * static_cast<size_t>(height), 0);
    pixels_ = buffer_.data();
  }

 private:
  std::vector<uint8_t> buffer_;
};

// The glyph image at the page's depth and an empty glyph cache, so that each
// benchmark makes its glyphs at its own page's depth whatever ran before.
void LoadFont(unsigned depth) {
  Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
  MemoryStream font = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(110), "WAVE");
  Game::Screen().LoadFont(font);
  Game::Screen().ConvertFont(depth);
}

// The glyph and colours of the 2,000 cells of a busy screen, row by row,
// worked out beforehand as the row copies' glyph pixels are.
struct Cell {
  uint8_t glyph, fore, back;
};
std::vector<Cell> BusyScreen() {
  std::vector<Cell> cells;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x)
      cells.push_back(Cell{static_cast<uint8_t>((x * 7 + y * 13) % 256), static_cast<uint8_t>((x + y) % 16),
                           static_cast<uint8_t>((x / 8 + y) % 4)});
  return cells;
}

// The pixels of each cell's glyph in the glyph cache (made by a redraw).
std::vector<const uint8_t*> GlyphsOf(const std::vector<Cell>& cells) {
  std::vector<const uint8_t*> glyphs;
  for (const Cell& c : cells)
    glyphs.push_back(Game::CTextScreen::GlyphCache::Instance()
                         .Find(Game::CTextScreen::GlyphCache::Key(c.glyph, c.fore, c.back))
                         ->GetData());
  return glyphs;
}

void BM_TextScreenRedrawPutChar(benchmark::State& state) {
  MemoryPage page(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  const std::vector<Cell> cells = BusyScreen();
  for (auto _ : state) {
    const Cell* cell = cells.data();
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x, ++cell) Game::Screen().PutChar(x, y, cell->glyph, cell->fore, cell->back);
    benchmark::DoNotOptimize(page.Data());
  }
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_TextScreenRedrawPutChar);

// 2,000 blits of ready-made 8 by 12 glyph surfaces of the same depth.
void BM_TextScreenRedrawSDLBlit(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 300, 16, SDL_PIXELFORMAT_RGB565);
  std::vector<SDL_Surface*> glyphs;
  for (int i = 0; i < 2000; ++i) glyphs.push_back(SDL_CreateRGBSurfaceWithFormat(0, 8, 12, 16, SDL_PIXELFORMAT_RGB565));
  for (SDL_Surface* g : glyphs) std::memset(g->pixels, 0x5A, static_cast<size_t>(g->pitch) * 12);
  for (auto _ : state) {
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x) {
        SDL_Rect to{x * 8, y * 12, 8, 12};
        SDL_BlitSurface(glyphs[static_cast<size_t>(x + 80 * y)], nullptr, target, &to);
      }
    benchmark::DoNotOptimize(target->pixels);
  }
  for (SDL_Surface* g : glyphs) SDL_FreeSurface(g);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_TextScreenRedrawSDLBlit);

// The floor of a redraw: the same 2,000 cached glyphs of the busy screen,
// their pixels looked up beforehand, copied onto the page row by row with
// copies of a constant size.
void BM_TextScreenRedrawRowCopies(benchmark::State& state) {
  MemoryPage page(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  std::vector<const uint8_t*> glyphs;
  for (const Cell& c : BusyScreen()) {
    const int x = static_cast<int>(glyphs.size()) % 80, y = static_cast<int>(glyphs.size()) / 80;
    Game::Screen().PutChar(x, y, c.glyph, c.fore, c.back);
    const uint32_t key = Game::CTextScreen::GlyphCache::Key(c.glyph, c.fore, c.back);
    glyphs.push_back(Game::CTextScreen::GlyphCache::Instance().Find(key)->GetData());
  }
  const int pitch = page.Pitch();
  for (auto _ : state) {
    const uint8_t* const* glyph = glyphs.data();
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x, ++glyph) {
        uint8_t* target = page.Data() + static_cast<ptrdiff_t>(y) * 12 * pitch + x * 16;
        const uint8_t* source = *glyph;
        for (int row = 0; row < 12; ++row, target += pitch, source += 16) std::memcpy(target, source, 16);
      }
    benchmark::DoNotOptimize(page.Data());
    benchmark::ClobberMemory();
  }
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_TextScreenRedrawRowCopies);

// The redraws above side by side with what they are measured against,
// timed in turn in one run. The page is not touched between frames (asking
// for its pixels would count as a change of them): what the screen leaves
// as it is shows here.
//
// The same frame drawn again: 2,000 PutChar of cells that did not change,
// against the row copies of all 2,000 cells onto a page of their own.
void BM_TextScreenSameFrameBesideRowCopies(benchmark::State& state) {
  MemoryPage page(640, 300, 16), copies(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  const std::vector<Cell> cells = BusyScreen();
  auto redraw = [&] {
    const Cell* cell = cells.data();
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x, ++cell) Game::Screen().PutChar(x, y, cell->glyph, cell->fore, cell->back);
    benchmark::DoNotOptimize(&page);
    benchmark::ClobberMemory();
  };
  redraw();
  redraw();
  const std::vector<const uint8_t*> glyphs = GlyphsOf(cells);
  uint8_t* const target = copies.Data();
  const int pitch = copies.Pitch();
  Bench::SideBySide(
      state, "vs_row_copies", [] {}, redraw,
      [&] {
        const uint8_t* const* glyph = glyphs.data();
        for (int y = 0; y < 25; ++y)
          for (int x = 0; x < 80; ++x, ++glyph) {
            uint8_t* to = target + static_cast<ptrdiff_t>(y) * 12 * pitch + x * 16;
            const uint8_t* from = *glyph;
            for (int row = 0; row < 12; ++row, to += pitch, from += 16) std::memcpy(to, from, 16);
          }
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
      });
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_TextScreenSameFrameBesideRowCopies)->UseManualTime();

// A frame with 5% of its cells changed (100 of the 2,000, others each frame,
// each between two cached glyphs): 2,000 PutChar against 2,000 SDL_BlitSurface
// of ready-made glyphs of the same size and depth (argument 0), or against
// the row copies of the 100 changed cells alone (argument 1).
void BM_TextScreenFivePercentChanged(benchmark::State& state) {
  MemoryPage page(640, 300, 16), copies(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  std::vector<Cell> cells = BusyScreen();
  auto redraw = [&] {
    const Cell* cell = cells.data();
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x, ++cell) Game::Screen().PutChar(x, y, cell->glyph, cell->fore, cell->back);
    benchmark::DoNotOptimize(&page);
    benchmark::ClobberMemory();
  };
  // Both glyphs of every cell are made and cached first.
  for (int round = 0; round < 2; ++round) {
    for (Cell& c : cells) c.glyph ^= 1;
    redraw();
    redraw();
  }
  int frame = 0;
  std::vector<int> changed;
  auto change = [&] {
    ++frame;
    changed.clear();
    for (int k = 0; k < 100; ++k) {
      const int i = (k * 20 + frame) % 2000;
      cells[static_cast<size_t>(i)].glyph ^= 1;
      changed.push_back(i);
    }
  };
  if (state.range(0) == 0) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 300, 16, SDL_PIXELFORMAT_RGB565);
    std::vector<SDL_Surface*> glyphs;
    for (int i = 0; i < 2000; ++i)
      glyphs.push_back(SDL_CreateRGBSurfaceWithFormat(0, 8, 12, 16, SDL_PIXELFORMAT_RGB565));
    for (SDL_Surface* g : glyphs) std::memset(g->pixels, 0x5A, static_cast<size_t>(g->pitch) * 12);
    Bench::SideBySide(state, "vs_sdl_blits", change, redraw, [&] {
      for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
          SDL_Rect to{x * 8, y * 12, 8, 12};
          SDL_BlitSurface(glyphs[static_cast<size_t>(x + 80 * y)], nullptr, target, &to);
        }
      benchmark::DoNotOptimize(target->pixels);
      benchmark::ClobberMemory();
    });
    for (SDL_Surface* g : glyphs) SDL_FreeSurface(g);
    SDL_FreeSurface(target);
  } else {
    const std::vector<const uint8_t*> glyphs = GlyphsOf(cells);
    uint8_t* const target = copies.Data();
    const int pitch = copies.Pitch();
    Bench::SideBySide(state, "vs_changed_row_copies", change, redraw, [&] {
      for (const int i : changed) {
        uint8_t* to = target + static_cast<ptrdiff_t>(i / 80) * 12 * pitch + i % 80 * 16;
        const uint8_t* from = glyphs[static_cast<size_t>(i)];
        for (int row = 0; row < 12; ++row, to += pitch, from += 16) std::memcpy(to, from, 16);
      }
      benchmark::DoNotOptimize(target);
      benchmark::ClobberMemory();
    });
  }
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_TextScreenFivePercentChanged)->Arg(0)->Arg(1)->UseManualTime();

void BM_GameLogicStep(benchmark::State& state) {
  Game::CPlaySession session;
  session.savePath = "";
  for (auto _ : state) {
    session.Step();
    benchmark::DoNotOptimize(session.Player()->y);
  }
}
BENCHMARK(BM_GameLogicStep);

void BM_LevelDisplay(benchmark::State& state) {
  MemoryPage page(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  Game::CPlaySession session;
  int step = 0;
  for (auto _ : state) {
    session.Level().Tick();
    session.Level().Display((step % 300) * 4, (step % 300) * 2);
    ++step;
    benchmark::DoNotOptimize(page.Data());
  }
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_LevelDisplay);

// From nothing to the first drawn frame of a game: glyph image, map, first
// step and first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    MemoryPage page(640, 300, 16);
    LoadFont(16);
    Game::Screen().SetPage(&page);
    Game::CPlaySession session;
    session.Step();
    session.Draw();
    benchmark::DoNotOptimize(page.Data());
    Game::Screen().SetPage(nullptr);
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

// The application on the headless host: its window page, glyph image and
// first state, as the executable starts them.
class BenchGame : public CQuillon {
 public:
  ~BenchGame() override {
    Exit();
    if (GetHWND() != nullptr && IsWindow(GetHWND())) DestroyWindow(GetHWND());
  }
};

// A full redraw of the 2,000 cells through the application's PutChar, onto
// its own window page.
void BM_ApplicationRedrawPutChar(benchmark::State& state) {
  Platform::Start("headless");
  Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
  BenchGame app;
  if (!app.Init()) {
    state.SkipWithError("the application did not start");
    return;
  }
  const std::vector<Cell> cells = BusyScreen();
  for (auto _ : state) {
    const Cell* cell = cells.data();
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x, ++cell) app.PutChar(x, y, cell->glyph, cell->fore, cell->back);
    benchmark::DoNotOptimize(app.GetPage()->Data());
  }
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_ApplicationRedrawPutChar);

// A frame of the play state as the game makes one each logic step: the
// step, then the state's screen (the map, the figure, the status row) drawn
// onto a window-sized page. The figure stands at the start, so most cells
// show what they showed the step before, as they do while the player is
// still or the screen does not scroll.
void BM_PlayStateFrame(benchmark::State& state) {
  MemoryPage page(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  Game::CGSGame game;
  game.Session().savePath = "";
  for (auto _ : state) {
    game.UpdateFixed();
    game.Display(nullptr);
    // (The page is not asked for its pixels, which would count as a change
    // of them: a present reads them without.)
    benchmark::DoNotOptimize(&page);
    benchmark::ClobberMemory();
  }
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_PlayStateFrame);

// One logic step of the play state on the shipped map.
void BM_PlayStateStep(benchmark::State& state) {
  Game::CGSGame game;
  game.Session().savePath = "";
  for (auto _ : state) {
    game.UpdateFixed();
    benchmark::DoNotOptimize(game.Session().Player()->y);
  }
}
BENCHMARK(BM_PlayStateStep);

// The application from its start to its first presented frame: window,
// pages, glyph image, sounds, the menu, one pass of the main loop.
void BM_ApplicationStartToFirstFrame(benchmark::State& state) {
  Platform::Start("headless");
  for (auto _ : state) {
    Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
    BenchGame app;
    if (!app.Init()) {
      state.SkipWithError("the application did not start");
      return;
    }
    Platform::VirtualClock::AdvanceMilliseconds(60);
    app.RunPass();
    benchmark::DoNotOptimize(app.GetPage()->Data());
  }
}
BENCHMARK(BM_ApplicationStartToFirstFrame)->Unit(benchmark::kMillisecond);

long ResidentKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(status);
  return kb;
}

void BM_ResidentWhilePlaying(benchmark::State& state) {
  MemoryPage page(640, 300, 16);
  LoadFont(16);
  Game::Screen().SetPage(&page);
  Game::CPlaySession session;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      session.Step();
      session.Draw();
    }
  }
  state.counters["resident_MB"] = static_cast<double>(ResidentKilobytes()) / 1024.0;
  Game::Screen().SetPage(nullptr);
}
BENCHMARK(BM_ResidentWhilePlaying)->Unit(benchmark::kMillisecond);

}  // namespace
