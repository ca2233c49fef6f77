#include "platform/internal/Display.h"

#include "platform/internal/Icon.h"
#include "platform/internal/RealMachine.h"

#include <algorithm>
#include <map>
#include <set>

namespace Platform::Display {
namespace {

struct State {
  Settings started;  // as the host answered at the start
  Settings settings;
  std::map<HWND, Surface> windows;
  std::set<HWND> topLevel;  // the windows the host knows
  Fullscreen fullscreen;
  int cursorShown = -1;  // as last told to the host; -1: not told yet
  PresentObserver observer = nullptr;
};

State& TheState() {
  static State* state = [] {
    auto* s = new State();  // never destroyed: windows may be torn down during exit
    s->started.modes = Host::StandardModes();
    s->settings = s->started;
    return s;
  }();
  return *state;
}

Host::Picture PictureOf(const Surface& surface) { return Host::Picture{surface.width, surface.height, surface.pixels.data()}; }

bool Known(HWND window) { return TheState().topLevel.count(window) != 0; }

void Present(HWND window, Surface& surface) {
  surface.unshown = false;
  ++surface.presents;
  Host::Current().PresentWindow(window, PictureOf(surface));
  if (PresentObserver observer = TheState().observer) observer(window, false);
}

}  // namespace

Settings& Current() { return TheState().settings; }

void ResetToDefaults() {
  State& s = TheState();
  s.settings = s.started;
  s.windows.clear();
  s.topLevel.clear();
  s.fullscreen = Fullscreen();
  s.cursorShown = -1;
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

Surface* FindWindowSurface(HWND window) {
  auto& windows = TheState().windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

void WindowSurfaceChanged(HWND window) {
  Surface* surface = FindWindowSurface(window);
  if (!surface) return;
  ++surface->version;
  if (Known(window) && surface->width > 0 && surface->height > 0) surface->unshown = true;
}

void PresentChangedWindows(bool (*waits)(HWND window)) {
  State& s = TheState();
  // Presenting can run code of the host that changes the table: the windows
  // to show are taken first.
  std::vector<HWND> changed;
  for (auto& [window, surface] : s.windows)
    if (surface.unshown && !(waits && waits(window))) changed.push_back(window);
  for (HWND window : changed) {
    Surface* surface = FindWindowSurface(window);
    if (surface && surface->unshown && Known(window) && surface->width > 0 && surface->height > 0)
      Present(window, *surface);
  }
}

void SetPresentObserver(PresentObserver observer) { TheState().observer = observer; }

Fullscreen& FullscreenState() { return TheState().fullscreen; }

bool EnterFullscreen(HWND window, const Mode& mode) {
  State& s = TheState();
  if (!Host::Current().EnterFullscreen(window, mode)) return false;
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
  Host::Current().LeaveFullscreen(window);
  // The window shows its own picture again.
  Surface* surface = FindWindowSurface(window);
  if (Known(window) && surface && surface->width > 0 && surface->height > 0) Present(window, *surface);
}

std::uint32_t* FullscreenFrame(int width, int height) {
  Surface& picture = TheState().fullscreen.picture;
  width = std::max(width, 0);
  height = std::max(height, 0);
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return picture.pixels.data();
}

void PresentFullscreen() {
  State& s = TheState();
  Surface& picture = s.fullscreen.picture;
  ++picture.version;
  if (!s.fullscreen.active) return;
  ++picture.presents;
  Host::Current().PresentFullscreen(s.fullscreen.window, PictureOf(picture));
  if (s.observer) s.observer(s.fullscreen.window, true);
}

void TopLevelCreated(HWND window, const Host::WindowInfo& info, HICON icon) {
  TheState().topLevel.insert(window);
  Host::IHost& host = Host::Current();
  host.WindowCreated(window, info);
  constexpr int kIconSize = 32;
  Windows::IconPicture picture;
  if (icon && Windows::IconPictureOf(icon, kIconSize, picture)) {
    const Host::IconImage image{picture.width, picture.height, picture.argb.data()};
    host.WindowIconChanged(window, &image);
  }
}

void WindowDestroyed(HWND window) {
  State& s = TheState();
  s.windows.erase(window);
  if (s.topLevel.erase(window)) Host::Current().WindowDestroyed(window);
}

void WindowShown(HWND window, bool visible) {
  if (Known(window)) Host::Current().WindowShown(window, visible);
}

void WindowMinimised(HWND window, bool minimised) {
  if (Known(window)) Host::Current().WindowMinimised(window, minimised);
}

void CursorShown(bool visible) {
  State& s = TheState();
  if (s.cursorShown == (visible ? 1 : 0)) return;
  s.cursorShown = visible ? 1 : 0;
  Host::Current().CursorShown(visible);
}

}  // namespace Platform::Display

namespace Platform::Internal {
void AdoptDesktop(const Host::DesktopInfo& desktop) {
  Display::State& s = Display::TheState();
  s.started.desktopWidth = desktop.desktop.width;
  s.started.desktopHeight = desktop.desktop.height;
  s.started.desktopDepth = desktop.desktop.depth;
  s.started.modes = desktop.modes;
  s.settings.desktopWidth = desktop.desktop.width;
  s.settings.desktopHeight = desktop.desktop.height;
  s.settings.desktopDepth = desktop.desktop.depth;
  s.settings.modes = desktop.modes;
}
}  // namespace Platform::Internal
