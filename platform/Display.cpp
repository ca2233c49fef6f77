#include "platform/Display.h"

#include <algorithm>
#include <map>

namespace Platform::Display {
namespace {

struct State {
  Settings settings;
  std::map<HWND, Surface> windows;
  Fullscreen fullscreen;
  DisplaySink* sink = nullptr;
};

Settings DefaultSettings() {
  Settings s;
  const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& size : sizes)
    for (int depth : {8, 15, 16, 24, 32}) s.modes.push_back(Mode{size[0], size[1], depth});
  return s;
}

State& TheState() {
  static State* state = [] {
    auto* s = new State();  // never destroyed: windows may be torn down during exit
    s->settings = DefaultSettings();
    return s;
  }();
  return *state;
}

}  // namespace

Settings& Current() { return TheState().settings; }

void ResetToDefaults() {
  State& s = TheState();
  s.settings = DefaultSettings();
  s.windows.clear();
  s.fullscreen = Fullscreen();
}

bool HasMode(int width, int height, int depth) {
  const auto& modes = TheState().settings.modes;
  return std::any_of(modes.begin(), modes.end(), [&](const Mode& m) {
    return m.width == width && m.height == height && m.depth == depth;
  });
}

void SetWindowSurfaceSize(HWND window, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  Surface& surface = TheState().windows[window];
  if (surface.width == width && surface.height == height) return;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  const int w = std::min(width, surface.width);
  const int h = std::min(height, surface.height);
  for (int y = 0; y < h; ++y)
    std::copy_n(surface.pixels.begin() + static_cast<ptrdiff_t>(y) * surface.width, w,
                pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  surface.width = width;
  surface.height = height;
  surface.pixels = std::move(pixels);
  ++surface.version;
}

void RemoveWindowSurface(HWND window) { TheState().windows.erase(window); }

Surface* FindWindowSurface(HWND window) {
  auto& windows = TheState().windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

void WindowSurfaceChanged(HWND window) {
  Surface* surface = FindWindowSurface(window);
  if (!surface) return;
  ++surface->version;
  if (DisplaySink* sink = TheState().sink) sink->WindowChanged(window, *surface);
}

Fullscreen& FullscreenState() { return TheState().fullscreen; }

bool EnterFullscreen(HWND window, const Mode& mode) {
  State& s = TheState();
  if (s.sink && !s.sink->EnterFullscreen(window, mode)) return false;
  s.fullscreen.active = true;
  s.fullscreen.window = window;
  s.fullscreen.mode = mode;
  s.fullscreen.picture.width = mode.width;
  s.fullscreen.picture.height = mode.height;
  s.fullscreen.picture.pixels.assign(
      static_cast<size_t>(mode.width) * static_cast<size_t>(mode.height), 0);
  ++s.fullscreen.picture.version;
  return true;
}

void LeaveFullscreen() {
  State& s = TheState();
  if (!s.fullscreen.active) return;
  HWND window = s.fullscreen.window;
  s.fullscreen.active = false;
  s.fullscreen.window = nullptr;
  if (s.sink) s.sink->LeaveFullscreen(window);
}

void PresentFullscreen(const std::uint32_t* pixels, int width, int height) {
  State& s = TheState();
  Surface& picture = s.fullscreen.picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  ++picture.version;
  if (s.sink && s.fullscreen.active) s.sink->FullscreenChanged(s.fullscreen.window, picture);
}

void SetSink(DisplaySink* sink) { TheState().sink = sink; }

}  // namespace Platform::Display
