#include "platform/internal/Display.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/WindowManager.h"
#include "platform/host/RealMachine.h"
#include "platform/internal/AudioOutput.h"
#include "platform/internal/Icon.h"
#include "platform/internal/Observers.h"

namespace Platform::Display {

DisplayState& TheDisplay() {
  static DisplayState* state = [] {
    auto* s = new DisplayState();  // never destroyed: windows may be torn down during exit
    s->started.modes = Host::StandardModes();
    s->settings = s->started;
    return s;
  }();
  return *state;
}

namespace {

using State = DisplayState;

State& TheState() { return TheDisplay(); }

Host::Picture PictureOf(const Surface& surface) {
  const auto& spans = surface.changed.Spans();
  return Host::Picture{surface.width, surface.height, surface.pixels.data(), spans.data(), spans.size()};
}

bool Known(HWND window) { return TheState().topLevel.count(window) != 0; }

bool Showable(HWND window, const Surface& surface) { return Known(window) && surface.width > 0 && surface.height > 0; }

void Whole(Surface& surface) {
  surface.changed.Clear();
  surface.changed.Add(0, surface.height);
}

void Observe(HWND window, bool fullscreen) {
  if (auto observer = Internal::TheObservers().present) observer(window, fullscreen);
}

// The host gets the surface's changed rows. The observer may change the
// display, so the picture is done with before it is told.
void Present(HWND window, Surface& surface) {
  surface.due = false;
  ++surface.presents;
  Host::Current().PresentWindow(window, PictureOf(surface));
  surface.changed.Clear();
  Observe(window, false);
}

// After a frame the program waits. A frame that shows nothing new is not
// presented, and the program waits, as a present would have made it, for
// the display's next refresh. A program that told when its work is due
// waits until then, however many refreshes that takes, after a frame that
// is presented too: its frames show nothing new before then. A wait ends
// early when the machine has something to report. What the sound output
// has queued lasts through the wait.
void WaitAfterFrame(bool presented) {
  State& s = TheState();
  const bool workDue = s.workDue;
  s.workDue = false;
  if (presented && !workDue) return;
  Host::IHost& host = Host::Current();
  const std::uint64_t now = host.UptimeNanoseconds();
  const std::uint64_t refresh = host.NextRefresh(now);
  if (refresh == 0) return;
  // However long until the work, the sound queued ahead for the wait keeps
  // a bound.
  constexpr std::uint64_t kLongestWaitNs = 100000000;
  const std::uint64_t wake = workDue ? std::min(s.workDueNs, now + kLongestWaitNs) : refresh;
  if (wake <= now) return;
  Audio::PumpAhead(wake - now);
  host.WaitUntil(wake);
}

}  // namespace

void ChangedRows::Add(int top, int bottom) {
  if (top >= bottom) return;
  // Copies add rows top to bottom, so the new span mostly joins the last.
  auto at = std::lower_bound(spans_.begin(), spans_.end(), top,
                             [](const Host::RowSpan& span, int row) { return span.bottom < row; });
  if (at == spans_.end() || bottom < at->top) {
    spans_.insert(at, Host::RowSpan{top, bottom});
    return;
  }
  at->top = std::min(at->top, top);
  at->bottom = std::max(at->bottom, bottom);
  auto next = at + 1;
  while (next != spans_.end() && next->top <= at->bottom) {
    at->bottom = std::max(at->bottom, next->bottom);
    ++next;
  }
  spans_.erase(at + 1, next);
}

Settings& Current() { return TheState().settings; }

bool HasMode(int width, int height, int depth) {
  const auto& modes = TheState().settings.modes;
  return std::any_of(modes.begin(), modes.end(),
                     [&](const Mode& m) { return m.width == width && m.height == height && m.depth == depth; });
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
  Whole(surface);
}

Surface* FindWindowSurface(HWND window) {
  auto& windows = TheState().windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

void WindowSurfaceDrawn(HWND window, const ChangedRows& changed) {
  Surface* surface = FindWindowSurface(window);
  if (!surface) return;
  if (!changed.Empty()) {
    ++surface->version;
    for (const Host::RowSpan& span : changed.Spans())
      surface->changed.Add(std::max(span.top, 0), std::min(span.bottom, surface->height));
  }
  if (Showable(window, *surface)) surface->due = true;
}

void WindowSurfaceChanged(HWND window, int top, int bottom) {
  ChangedRows rows;
  rows.Add(top, bottom);
  WindowSurfaceDrawn(window, rows);
}

void PresentChangedWindows(bool (*waits)(HWND window)) {
  State& s = TheState();
  // Presenting can run code of the host and of the observer that changes the
  // table: the windows whose frames go are taken first.
  std::vector<HWND> due;
  for (auto& [window, surface] : s.windows)
    if (surface.due && !(waits && waits(window))) due.push_back(window);
  bool presented = false;
  bool unchanged = false;
  for (HWND window : due) {
    Surface* surface = FindWindowSurface(window);
    if (!surface || !surface->due || !Showable(window, *surface)) continue;
    if (!surface->changed.Empty()) {
      Present(window, *surface);
      presented = true;
      continue;
    }
    surface->due = false;
    unchanged = true;
    Observe(window, false);
  }
  if (presented || unchanged) WaitAfterFrame(presented);
}

Fullscreen& FullscreenState() { return TheState().fullscreen; }

bool EnterFullscreen(HWND window, const Mode& mode) {
  State& s = TheState();
  if (!Host::Current().EnterFullscreen(window, mode)) return false;
  s.fullscreen.active = true;
  s.fullscreen.window = window;
  s.fullscreen.mode = mode;
  s.fullscreen.picture.width = mode.width;
  s.fullscreen.picture.height = mode.height;
  s.fullscreen.picture.pixels.assign(static_cast<size_t>(mode.width) * static_cast<size_t>(mode.height), 0);
  ++s.fullscreen.picture.version;
  // The mode's first frame goes whole, whatever it shares with the last one.
  s.fullscreen.picture.copied.Forget();
  Whole(s.fullscreen.picture);
  return true;
}

void LeaveFullscreen() {
  State& s = TheState();
  if (!s.fullscreen.active) return;
  HWND window = s.fullscreen.window;
  s.fullscreen.active = false;
  s.fullscreen.window = nullptr;
  Host::Current().LeaveFullscreen(window);
  // The window shows its own picture again, whole.
  Surface* surface = FindWindowSurface(window);
  if (surface && Showable(window, *surface)) {
    Whole(*surface);
    Present(window, *surface);
  }
}

std::uint32_t* FullscreenFrame(int width, int height) {
  Surface& picture = TheState().fullscreen.picture;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (picture.width != width || picture.height != height) {
    picture.width = width;
    picture.height = height;
    picture.copied.Forget();
    Whole(picture);
  }
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return picture.pixels.data();
}

void PresentFullscreen() {
  State& s = TheState();
  Surface& picture = s.fullscreen.picture;
  ++picture.version;
  if (!s.fullscreen.active) return;
  HWND window = s.fullscreen.window;
  const bool presented = !picture.changed.Empty();
  if (presented) {
    ++picture.presents;
    Host::Current().PresentFullscreen(window, PictureOf(picture));
    picture.changed.Clear();
  }
  Observe(window, true);
  WaitAfterFrame(presented);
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

namespace {
// A window that comes back on the screen gives the host its picture whole
// with its next frame, which is due now.
void ShownAgain(HWND window) {
  Surface* surface = FindWindowSurface(window);
  if (!surface || !Showable(window, *surface)) return;
  Whole(*surface);
  surface->due = true;
}
}  // namespace

void WindowShown(HWND window, bool visible) {
  if (!Known(window)) return;
  Host::Current().WindowShown(window, visible);
  if (visible) ShownAgain(window);
}

void WindowMinimised(HWND window, bool minimised) {
  if (!Known(window)) return;
  Host::Current().WindowMinimised(window, minimised);
  if (!minimised) ShownAgain(window);
}

void CursorShown(bool visible) {
  State& s = TheState();
  if (s.cursorShown == (visible ? 1 : 0)) return;
  s.cursorShown = visible ? 1 : 0;
  Host::Current().CursorShown(visible);
}

}  // namespace Platform::Display

void Platform::Windows::WakeForWorkAt(DWORD tickCount) {
  Display::State& s = Display::TheState();
  const std::uint64_t now = Host::Current().UptimeNanoseconds();
  constexpr std::uint64_t kNsPerTick = 1000000;
  // The tick count is the clock's milliseconds, wrapping at 2^32.
  const auto ahead = static_cast<std::int32_t>(tickCount - static_cast<DWORD>(now / kNsPerTick));
  s.workDue = true;
  s.workDueNs = ahead <= 0 ? now : now - now % kNsPerTick + static_cast<std::uint64_t>(ahead) * kNsPerTick;
}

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
