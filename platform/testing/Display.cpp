/*
 * Lets a test set up the display the layer sees and look at what was shown. The setters write to
 * the layer's current display settings, the picture functions read its surfaces, and the Host
 * functions read what the headless host received. ResetDisplay starts the state afresh.
 */
#include "platform/testing/Display.h"

#include "platform/host/Headless.h"
#include "platform/internal/Display.h"
#include "platform/internal/Observers.h"

namespace Platform::Test {
namespace {

PictureView ViewOf(const Display::Surface& surface) { return {surface.width, surface.height, surface.pixels}; }

}  // namespace

// A window without a surface gives an empty view, not an error.
PictureView WindowPicture(HWND window) {
  const Display::Surface* surface = Display::FindWindowSurface(window);
  return surface ? ViewOf(*surface) : PictureView{};
}

FullscreenView Fullscreen() {
  const Display::Fullscreen& shown = Display::FullscreenState();
  return {shown.active, shown.window, {shown.mode.width, shown.mode.height, shown.mode.depth}, ViewOf(shown.picture)};
}

void SetDesktopDepth(int depth) { Display::Current().desktopDepth = depth; }

void SetGreenMask16(DWORD mask) { Display::Current().greenMask16 = mask; }

std::vector<DisplayMode> FullscreenModes() {
  std::vector<DisplayMode> modes;
  for (const Display::Mode& m : Display::Current().modes) modes.push_back({m.width, m.height, m.depth});
  return modes;
}

// The given modes replace the whole list, in their order and with duplicates kept; an empty list
// leaves no modes on offer.
void SetFullscreenModes(const std::vector<DisplayMode>& modes) {
  std::vector<Display::Mode>& offered = Display::Current().modes;
  offered.clear();
  for (const DisplayMode& m : modes) offered.push_back({m.width, m.height, m.depth});
}

// There is one slot, so a later observer replaces the earlier one.
void WatchPresents(void (*observer)(HWND window, bool fullscreen)) { Internal::TheObservers().present = observer; }

// The display as the layer started: the settings the host answered then are
// kept, and are the settings again.
void ResetDisplay() {
  Display::DisplayState& s = Display::TheDisplay();
  // Copied by value, since the next assignment wipes the state it is read from.
  const Display::Settings started = s.started;
  s = Display::DisplayState();
  s.started = started;
  s.settings = started;
}

std::vector<HostPicture> HostPictures() {
  std::vector<HostPicture> pictures;
  for (const Host::HeadlessPicture& kept : Host::TheHeadlessDisplay().pictures) {
    HostPicture& picture = pictures.emplace_back();
    picture.window = kept.window;
    picture.fullscreen = kept.fullscreen;
    picture.width = kept.width;
    picture.height = kept.height;
    for (const Host::RowSpan& span : kept.rows) picture.rows.push_back({span.top, span.bottom});
  }
  return pictures;
}

std::vector<std::uint32_t> HostShows(HWND window, bool fullscreen) {
  const auto& shown = Host::TheHeadlessDisplay().shown;
  // The key is the window together with the flag, so a window's own picture and its full-screen
  // frame are found separately.
  const auto it = shown.find({window, fullscreen});
  return it == shown.end() ? std::vector<std::uint32_t>() : it->second.pixels;
}

}  // namespace Platform::Test
