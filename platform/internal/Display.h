// The display as the GDI and DirectDraw layers see it: the desktop mode and
// the full-screen modes (the host's answer at the start, kept), the pictures
// of the windows and of the full-screen mode, and what the host is told of
// the top-level windows.
//
// Pictures are 32-bit 0x00RRGGBB pixels, rows top-down without padding. The
// layer keeps them (tests read them back). A top-level window's frame goes
// to the host once, however many drawing calls made it: at the next pump of
// messages (a window whose paint is due waits for the pump after that paint,
// so what it drew before and during the paint goes at once), when a paint
// called outside the pump ends, or when UpdateWindow brings it up to date; a
// full-screen frame goes at once. The host gets the rows that changed since
// the picture it was last given; a frame that changed none is not presented,
// and the layer waits instead until the display's next refresh or, when the
// program told when its work is due (Platform::Windows::WakeForWorkAt),
// until then, as it does after a frame that is presented too; the host ends
// a wait early for an event.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/host/Host.h"
#include "platform/internal/CopiedRows.h"

namespace Platform::Display {

using Mode = Host::DisplayMode;

struct Settings {
  int desktopWidth = 1024;
  int desktopHeight = 768;
  int desktopDepth = 32;       // 8: a palette display (GetDeviceCaps NUMCOLORS answers 20)
  std::vector<Mode> modes;     // full-screen modes the display offers
  DWORD greenMask16 = 0x07E0;  // green mask the 16-bit modes report
};

// The display settings.
Settings& Current();
bool HasMode(int width, int height, int depth);

// Rows of a picture, as spans in order and apart from each other.
class ChangedRows {
 public:
  // Adds rows [top, bottom).
  void Add(int top, int bottom);
  void Clear() { spans_.clear(); }
  bool Empty() const { return spans_.empty(); }
  const std::vector<Host::RowSpan>& Spans() const { return spans_; }

 private:
  std::vector<Host::RowSpan> spans_;
};

// The client picture of a window.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint64_t version = 0;   // grows with every change
  std::uint64_t presents = 0;  // pictures given to the host
  bool due = false;            // drawn into since its last frame went
  ChangedRows changed;         // rows that differ from what the host was last given
  CopiedRows copied;           // what the last block copy into it read
};

// The window manager gives each window its client picture and keeps its size.
// A resize keeps the overlapping part; new pixels are black, and the host is
// to take the next picture whole.
void SetWindowSurfaceSize(HWND window, int width, int height);
Surface* FindWindowSurface(HWND window);
// GDI drew into a window's picture and changed the rows `changed` holds
// (none: the drawing left it as it was); its frame goes with the next
// PresentChangedWindows.
void WindowSurfaceDrawn(HWND window, const ChangedRows& changed);
// The same for drawing that may have changed rows [top, bottom).
void WindowSurfaceChanged(HWND window, int top, int bottom);
// Hands on the frame of every top-level window drawn into since its last
// frame, but for those `waits` answers true for (null: none waits): the host
// gets the pictures that changed; when none of them did, the layer waits for
// the display instead.
void PresentChangedWindows(bool (*waits)(HWND window) = nullptr);

// Each frame handed on is told to the present observer (Observers.h).

// The full-screen mode of DirectDraw.
struct Fullscreen {
  bool active = false;
  HWND window = nullptr;
  Mode mode{0, 0, 0};
  Surface picture;  // the last flipped frame, in the mode's size
};
Fullscreen& FullscreenState();
bool EnterFullscreen(HWND window, const Mode& mode);
void LeaveFullscreen();
// The full-screen picture's pixels, sized width by height, for a flipped
// frame to be drawn into; the block is kept from frame to frame. The flip
// adds the rows it changed to the picture's `changed` (a new size changes
// them all) and keeps what it read in its `copied`.
std::uint32_t* FullscreenFrame(int width, int height);
// Shows the frame drawn into FullscreenFrame.
void PresentFullscreen();

// The display's state, from the start of the layer (the settings the host
// answered, no full-screen mode, no pictures) on.
struct DisplayState {
  Settings started;  // as the host answered at the start
  Settings settings;
  std::map<HWND, Surface> windows;
  std::set<HWND> topLevel;  // the windows the host knows
  Fullscreen fullscreen;
  int cursorShown = -1;  // as last told to the host; -1: not told yet
  // When the program's next work falls due (uptime in nanoseconds), for the
  // next wait for the display only.
  bool workDue = false;
  std::uint64_t workDueNs = 0;
};
DisplayState& TheDisplay();

// What the window manager tells the host of its top-level windows.
void TopLevelCreated(HWND window, const Host::WindowInfo& info, HICON icon);
// Any window that is gone (its picture goes with it).
void WindowDestroyed(HWND window);
// A window shown again, or restored, gives the host its next picture whole.
void WindowShown(HWND window, bool visible);
void WindowMinimised(HWND window, bool minimised);
void CursorShown(bool visible);

}  // namespace Platform::Display

namespace Platform::Internal {
// Keeps the host's desktop and modes as the display settings (Platform::Start).
void AdoptDesktop(const Host::DesktopInfo& desktop);
}  // namespace Platform::Internal
