/*
 * Keeps an SDL window, renderer and texture for each top-level HWND, made by Ensure when its first
 * picture or full-screen mode arrives. Pictures enter through the DisplaySink calls and end in
 * Show; input runs the other way, from PumpEvents through Handle to Deliver. shown_ holds the
 * windows and byId_ leads from SDL's window id back to the HWND, so the two must gain and lose
 * entries together. Titles, visibility and destruction are polled by Sync at the start of each
 * pump, so they reach the screen only while PumpEvents keeps being called.
 */
#include "platform/host/Sdl.h"

#if PELVORA_WITH_SDL

#include "platform/Display.h"
#include "platform/Icon.h"
#include "platform/WideText.h"
#include "platform/WindowManager.h"
#include "platform/host/HostEvents.h"

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace Platform::Host {
namespace {

// One top-level window as SDL shows it.
struct Shown {
  // Window and renderer are both set in every stored entry. The struct frees nothing itself, since
  // Ensure copies it into the map; Drop releases what a stored entry holds.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Null until the first Show; the two sizes below are the texture's own and are 0 while there is
  // none.
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  std::string title;  // the window's own (Windows-1252) text, as last shown
  bool fullscreen = false;
  // Starts true to match SDL_WINDOW_SHOWN in Ensure, so the next Sync hides a window that the
  // program keeps hidden.
  bool visible = true;
  int windowedX = 0;  // where the window was before full-screen
  int windowedY = 0;
};

class SdlHost final : public IHost, public Display::DisplaySink {
 public:
  // Pictures can arrive from here on, so SDL's video must already be running; CreateSdlHost starts
  // it first.
  SdlHost() { Display::SetSink(this); }

  const char* Name() const override { return "sdl"; }

  void PumpEvents() override {
    // Runs before the events are read, so that they are matched against the windows that still
    // exist.
    Sync();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
  }

  bool WaitForEvents() override {
    // Given no event to fill, SDL leaves what arrived in its queue for the next PumpEvents. The
    // result is true after a 10 ms timeout as well, so it does not tell that something came.
    SDL_WaitEventTimeout(nullptr, 10);
    return true;
  }

  int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type) override {
    // The low four bits of the type choose the buttons and the next four the icon. A type of 0x14
    // splits into 4 (MB_YESNO) and 0x10 (MB_ICONERROR): Yes and No under an error icon.
    constexpr unsigned kButtons = 0x0F, kIcons = 0xF0;
    std::vector<SDL_MessageBoxButtonData> buttons;
    switch (type & kButtons) {
      case MB_OKCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        break;
      case MB_YESNO:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
        break;
      default:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
        break;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & kIcons) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & kIcons) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    const std::string message = Platform::Cp1252ToUtf8(text);
    const std::string title = Platform::Cp1252ToUtf8(caption);
    // Only top-level windows have entries, so a child owner is followed up to its outermost
    // parent. Without an entry the box has no parent window.
    HWND top = owner;
    while (top && GetParent(top)) top = GetParent(top);
    auto it = shown_.find(top);
    const SDL_MessageBoxData box{flags,
                                 it == shown_.end() ? nullptr : it->second.window,
                                 title.c_str(),
                                 message.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    // SDL can answer -1 when the box is closed without a button. The button ids are positive, so
    // zero or less means that nothing was chosen.
    int chosen = 0;
    // A box that cannot be shown (no display) counts as answered with its
    // first button, as a user would most likely have done.
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen <= 0) chosen = buttons.front().buttonid;
    return chosen;
  }

  void WindowChanged(HWND hwnd, const Display::Surface& surface) override {
    // Child windows and empty surfaces get no SDL window.
    if (!IsTopLevel(hwnd) || surface.width <= 0 || surface.height <= 0) return;
    Shown* shown = Ensure(hwnd, surface.width, surface.height);
    // The windowed picture is not drawn over the full-screen one; LeaveFullscreen fetches the
    // surface afresh and shows it then.
    if (!shown || shown->fullscreen) return;
    Show(*shown, surface);
  }

  bool EnterFullscreen(HWND hwnd, const Display::Mode& mode) override {
    // Makes the window when the program goes full-screen before it has drawn anything.
    Shown* shown = Ensure(hwnd, mode.width, mode.height);
    if (!shown) return false;
    // Desktop full-screen is a request to the window manager; without one the
    // window would keep its size. Covering the display first fills it anyway.
    SDL_GetWindowPosition(shown->window, &shown->windowedX, &shown->windowedY);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(shown->window), &bounds) == 0) {
      SDL_SetWindowPosition(shown->window, bounds.x, bounds.y);
      SDL_SetWindowSize(shown->window, bounds.w, bounds.h);
    }
    // This kind of full-screen keeps the desktop's resolution, so the program's mode exists only
    // as the renderer's logical size. On failure the size and position changed above are put back.
    if (SDL_SetWindowFullscreen(shown->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_SetWindowSize(shown->window, mode.width, mode.height);
      SDL_SetWindowPosition(shown->window, shown->windowedX, shown->windowedY);
      return false;
    }
    // SDL scales this size to the display, keeps its proportions and maps mouse events back into
    // it. For 640x480 on 1920x1080 the factor is the smaller of 3 and 2.25, giving 1440x1080 with
    // a bar of 240 pixels on each side.
    SDL_RenderSetLogicalSize(shown->renderer, mode.width, mode.height);
    shown->fullscreen = true;
    return true;
  }

  void LeaveFullscreen(HWND hwnd) override {
    auto it = shown_.find(hwnd);
    if (it == shown_.end()) return;
    Shown& shown = it->second;
    SDL_SetWindowFullscreen(shown.window, 0);
    // Zero by zero turns the logical size off; otherwise the windowed picture and the mouse would
    // still be scaled by the old mode.
    SDL_RenderSetLogicalSize(shown.renderer, 0, 0);
    shown.fullscreen = false;
    // Window pictures were skipped during full-screen, so the current one is looked up and drawn
    // here.
    if (const Display::Surface* surface = Display::FindWindowSurface(hwnd)) {
      if (surface->width > 0 && surface->height > 0) {
        SDL_SetWindowSize(shown.window, surface->width, surface->height);
        SDL_SetWindowPosition(shown.window, shown.windowedX, shown.windowedY);
        Show(shown, *surface);
      }
    }
  }

  void FullscreenChanged(HWND hwnd, const Display::Surface& picture) override {
    auto it = shown_.find(hwnd);
    // Dropped unless EnterFullscreen succeeded for this window.
    if (it == shown_.end() || !it->second.fullscreen) return;
    Show(it->second, picture);
  }

 private:
  static bool IsTopLevel(HWND hwnd) {
    return IsWindow(hwnd) && !(static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_CHILD);
  }

  static std::string TitleOf(HWND hwnd) {
    // Holds 511 characters and the terminator, so a longer title is cut; a count of zero or less
    // gives an empty string.
    char buffer[512];
    const int n = GetWindowTextA(hwnd, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
  }

  // Returns the window's entry, first giving a windowed one the size asked for; a full-screen
  // window keeps its size. Null means SDL could not make the window or renderer; nothing is stored
  // then, so the next picture tries again. The pointer stays valid until Sync erases the entry, as
  // a map does not move its elements.
  Shown* Ensure(HWND hwnd, int width, int height) {
    auto it = shown_.find(hwnd);
    if (it != shown_.end()) {
      if (!it->second.fullscreen) {
        int w = 0, h = 0;
        SDL_GetWindowSize(it->second.window, &w, &h);
        if (w != width || h != height) SDL_SetWindowSize(it->second.window, width, height);
      }
      return &it->second;
    }
    Shown shown;
    shown.title = TitleOf(hwnd);
    shown.window = SDL_CreateWindow(Platform::Cp1252ToUtf8(shown.title).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    width, height, SDL_WINDOW_SHOWN);
    if (!shown.window) return nullptr;
    // -1 leaves the choice of driver to SDL, and flags of 0 ask for no vsync.
    shown.renderer = SDL_CreateRenderer(shown.window, -1, 0);
    if (!shown.renderer) {
      SDL_DestroyWindow(shown.window);
      return nullptr;
    }
    ShowIcon(shown.window, hwnd);
    // Entered only once window and renderer both exist, so the failure paths above have no id to
    // take back.
    byId_[SDL_GetWindowID(shown.window)] = hwnd;
    return &shown_.emplace(hwnd, shown).first->second;
  }

  // The icon of the window's class, when the executable's resources hold it.
  static void ShowIcon(SDL_Window* window, HWND hwnd) {
    constexpr int kIconSize = 32;
    Platform::Windows::IconPicture picture;
    if (!Platform::Windows::IconPictureOf(Platform::Windows::ClassIcon(hwnd), kIconSize, picture)) return;
    // The surface borrows the picture's pixels, so picture must outlive it. SDL_SetWindowIcon
    // takes its own copy, which lets both go when this returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.argb.data(), picture.width, picture.height, 32,
                                                              picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }

  static void Show(Shown& shown, const Display::Surface& picture) {
    // The texture is reused while the picture keeps its size; a change of size, such as entering
    // full-screen, makes a new one.
    if (!shown.texture || shown.textureWidth != picture.width || shown.textureHeight != picture.height) {
      if (shown.texture) SDL_DestroyTexture(shown.texture);
      shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        picture.width, picture.height);
      shown.textureWidth = shown.texture ? picture.width : 0;
      shown.textureHeight = shown.texture ? picture.height : 0;
      if (!shown.texture) return;
    }
    // The pitch is in bytes at four per pixel: a row of 640 pixels is 2560 bytes.
    SDL_UpdateTexture(shown.texture, nullptr, picture.pixels.data(), picture.width * 4);
    SDL_SetRenderDrawColor(shown.renderer, 0, 0, 0, 255);
    // The back buffer's content is undefined after a present, and the copy below does not cover
    // the bars beside a full-screen picture, so all is cleared to black first.
    SDL_RenderClear(shown.renderer);
    SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr);
    SDL_RenderPresent(shown.renderer);
  }

  static void Drop(Shown& shown) {
    // Freed from the inside out: the texture belongs to the renderer, and the renderer draws to
    // the window.
    if (shown.texture) SDL_DestroyTexture(shown.texture);
    SDL_DestroyRenderer(shown.renderer);
    SDL_DestroyWindow(shown.window);
  }

  // Follows the windows: gone ones close, titles and visibility are copied;
  // the cursor shows as the program set it (SDL's own arrow, or none).
  void Sync() {
    const bool cursor = Platform::Windows::CursorVisible();
    // SDL is told only of changes; its cursor setting is one for all windows.
    if (cursor != cursorShown_) {
      cursorShown_ = cursor;
      SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    }
    // The loop steps by hand because erasing an entry yields the next iterator.
    for (auto it = shown_.begin(); it != shown_.end();) {
      HWND hwnd = it->first;
      Shown& shown = it->second;
      if (!IsWindow(hwnd)) {
        // The id must be asked for before Drop destroys the SDL window, or the byId_ entry could
        // no longer be found.
        byId_.erase(SDL_GetWindowID(shown.window));
        Drop(shown);
        it = shown_.erase(it);
        continue;
      }
      // Looked at on every pass: converted only when it changed.
      std::string title = TitleOf(hwnd);
      if (title != shown.title) {
        shown.title = std::move(title);
        SDL_SetWindowTitle(shown.window, Platform::Cp1252ToUtf8(shown.title).c_str());
      }
      // The program minimised its window itself (CloseWindow).
      const bool iconic = IsIconic(hwnd) != FALSE;
      // SDL's own flag is checked so that a window already minimised, by the user for instance, is
      // not minimised again.
      if (iconic && !(SDL_GetWindowFlags(shown.window) & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(shown.window);
      const bool visible = IsWindowVisible(hwnd) != FALSE;
      if (visible != shown.visible) {
        shown.visible = visible;
        if (visible) SDL_ShowWindow(shown.window);
        else SDL_HideWindow(shown.window);
      }
      ++it;
    }
  }

  // Null for an unknown id and for a window destroyed since the last Sync; Handle passes that null
  // on in the event.
  HWND WindowOf(Uint32 id) const {
    auto it = byId_.find(id);
    return it == byId_.end() || !IsWindow(it->second) ? nullptr : it->second;
  }

  // A point of the SDL window in the window's client coordinates.
  POINT ClientPoint(HWND hwnd, int x, int y) const {
    auto it = shown_.find(hwnd);
    if (it == shown_.end() || it->second.fullscreen) return POINT{x, y};  // logical size: SDL scales
    // The SDL window's size can differ from the client area's. At 1280 pixels shown for a client
    // width of 640, x = 300 becomes 150.
    int shownWidth = 0, shownHeight = 0, width = 0, height = 0;
    SDL_GetWindowSize(it->second.window, &shownWidth, &shownHeight);
    if (!Platform::Windows::ClientSize(hwnd, width, height)) return POINT{x, y};
    return POINT{ScaleToClient(x, shownWidth, width), ScaleToClient(y, shownHeight, height)};
  }

  static WPARAM ButtonKeys(Uint32 state) {
    WPARAM keys = 0;
    // SDL's mask has the middle button at 2 and the right one at 4, so each bit is translated by
    // name instead of passing the mask on.
    if (state & SDL_BUTTON_LMASK) keys |= kLeftButton;
    if (state & SDL_BUTTON_RMASK) keys |= kRightButton;
    if (state & SDL_BUTTON_MMASK) keys |= kMiddleButton;
    return keys;
  }

  void Handle(const SDL_Event& event) {
    using Kind = HostEvent::Kind;
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // SDL's scan codes are the USB usages that KeyEvent works from, so they need no table
        // here. Alt is taken from the modifiers stored with the event, not from the keyboard's
        // present state.
        Deliver(KeyEvent(WindowOf(event.key.windowID), static_cast<int>(event.key.keysym.scancode),
                         event.type == SDL_KEYDOWN, event.key.repeat != 0,
                         (event.key.keysym.mod & KMOD_ALT) != 0));
        return;
      case SDL_MOUSEMOTION: {
        HWND hwnd = WindowOf(event.motion.windowID);
        Deliver(MouseEvent(Kind::MouseMove, hwnd, ClientPoint(hwnd, event.motion.x, event.motion.y),
                           ButtonKeys(event.motion.state)));
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        HWND hwnd = WindowOf(event.button.windowID);
        // Unlike a motion event, a button event does not carry the other buttons' state, so SDL is
        // asked for it.
        HostEvent e = MouseEvent(Kind::MouseButton, hwnd, ClientPoint(hwnd, event.button.x, event.button.y),
                                 ButtonKeys(SDL_GetMouseState(nullptr, nullptr)));
        e.down = event.type == SDL_MOUSEBUTTONDOWN;
        switch (event.button.button) {
          case SDL_BUTTON_LEFT: e.button = HostEvent::Button::Left; break;
          case SDL_BUTTON_RIGHT: e.button = HostEvent::Button::Right; break;
          case SDL_BUTTON_MIDDLE: e.button = HostEvent::Button::Middle; break;
          // Further buttons, such as the side ones, are dropped without an event.
          default: return;
        }
        Deliver(e);
        return;
      }
      case SDL_MOUSEWHEEL: {
        HostEvent e = MouseEvent(Kind::Wheel, WindowOf(event.wheel.windowID), POINT{0, 0},
                                 ButtonKeys(SDL_GetMouseState(nullptr, nullptr)));
        // With flipped scrolling SDL reports the opposite sign, so a y of -1 is turned back into 1
        // step.
        e.wheelSteps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        Deliver(e);
        return;
      }
      case SDL_WINDOWEVENT: {
        HWND hwnd = WindowOf(event.window.windowID);
        // A close is only reported here. The SDL window stays until the program destroys its own
        // and Sync notices.
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: Deliver(WindowEvent(Kind::FocusGained, hwnd)); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: Deliver(WindowEvent(Kind::FocusLost, hwnd)); break;
          case SDL_WINDOWEVENT_MINIMIZED: Deliver(WindowEvent(Kind::Minimised, hwnd)); break;
          case SDL_WINDOWEVENT_RESTORED: Deliver(WindowEvent(Kind::Restored, hwnd)); break;
          case SDL_WINDOWEVENT_CLOSE: Deliver(WindowEvent(Kind::Close, hwnd)); break;
          case SDL_WINDOWEVENT_EXPOSED: Reshow(hwnd); break;
          default: break;
        }
        return;
      }
      default: return;
    }
  }

  // Shows the last picture again after the window was uncovered.
  void Reshow(HWND hwnd) {
    auto it = shown_.find(hwnd);
    if (it == shown_.end()) return;
    // This class keeps no pictures, so the last one is taken from the display layer: the
    // full-screen picture while both sides are in full-screen, otherwise the window's surface.
    const Display::Fullscreen& full = Display::FullscreenState();
    if (it->second.fullscreen && full.active) {
      Show(it->second, full.picture);
    } else if (const Display::Surface* surface = Display::FindWindowSurface(hwnd)) {
      if (surface->width > 0 && surface->height > 0) Show(it->second, *surface);
    }
  }

  std::map<HWND, Shown> shown_;
  std::map<Uint32, HWND> byId_;
  // True because SDL starts with its cursor shown; a program that hides it is then seen as a
  // change by the first Sync.
  bool cursorShown_ = true;
};

}  // namespace

IHost* CreateSdlHost() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // The screen metrics tell the real desktop; the full-screen modes stay the
  // usual list, as every mode is shown scaled to the desktop.
  SDL_DisplayMode desktop;
  // If the desktop's size cannot be read, the metrics keep the values they had.
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    Display::Current().desktopWidth = desktop.w;
    Display::Current().desktopHeight = desktop.h;
  }
  // The display layer holds this object as its sink from construction on, so it has to stay alive.
  return new SdlHost();  // never destroyed, as every host
}

}  // namespace Platform::Host

#else

namespace Platform::Host {
// Callers see the same null as when SDL's video fails to start, so they need not know how the
// program was built.
IHost* CreateSdlHost() { return nullptr; }
}  // namespace Platform::Host

#endif
