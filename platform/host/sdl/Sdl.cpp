// The real host over SDL2: each top-level window with a picture is shown in an
// SDL window with its title, the picture scaled to the window; DirectDraw's
// full-screen mode uses SDL's desktop full-screen with the mode as the logical
// size. SDL's events become host events in PumpEvents.
//
// It is a library of its own (sdlhost), which registers the host with the
// layer (see the end of this file): a program that links it has the real
// host, and others run on the headless one.
#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WindowManager.h"
#include "platform/host/Host.h"
#include "platform/host/RealMachine.h"
#include "platform/host/sdl/SdlDisplayWait.h"
#include "platform/host/sdl/SdlError.h"
#include "platform/host/sdl/SdlInput.h"
#include "platform/internal/HostEvents.h"
#include "platform/internal/Log.h"
#include "platform/internal/WideText.h"

namespace Platform::Host {
namespace {

// The sound library under SDL's audio (ALSA) writes what goes wrong to the
// terminal: eight lines at every start on a machine without a sound card. Its
// lines go to the layer's log instead. The library also speaks from SDL's
// audio thread, so they wait here until the main thread logs them.
struct SoundLibraryLines {
  std::mutex lock;
  std::vector<std::string> waiting;
};

SoundLibraryLines& TheSoundLibraryLines() {
  static auto* lines = new SoundLibraryLines();  // never destroyed: the audio thread may speak during exit
  return *lines;
}

// The library's error handler: its file, line and function, then printf-style
// text, and an error number when there is one.
void KeepSoundLibraryLine(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  std::string kept = std::string("ALSA: ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
                     (function ? function : "?") + ") " + text;
  if (error != 0) kept += std::string(": ") + std::strerror(error < 0 ? -error : error);
  SoundLibraryLines& lines = TheSoundLibraryLines();
  std::lock_guard<std::mutex> hold(lines.lock);
  lines.waiting.push_back(std::move(kept));
}

// Sets the handler, once, before SDL's audio first opens the library. The
// library stays loaded, so the handler stays in force when SDL loads it too.
void RouteSoundLibraryLines() {
  static const bool routed = [] {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* library = dlopen("libasound.so.2", RTLD_NOW);
    if (!library) return false;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
    return setHandler && setHandler(&KeepSoundLibraryLine) == 0;
  }();
  (void)routed;
}

// The lines the library said since the last call, into the layer's log.
void LogSoundLibraryLines() {
  SoundLibraryLines& lines = TheSoundLibraryLines();
  std::vector<std::string> said;
  {
    std::lock_guard<std::mutex> hold(lines.lock);
    said.swap(lines.waiting);
  }
  for (const std::string& line : said) Internal::Log(line);
}

// One top-level window: what the layer told of it and, once it has a
// picture, the SDL window that shows it.
struct Shown {
  std::string title;  // Windows-1252
  bool visible = false;
  bool minimised = false;
  std::vector<std::uint32_t> icon;  // 0xAARRGGBB
  int iconWidth = 0;
  int iconHeight = 0;
  int clientWidth = 0;  // the size of the last windowed picture
  int clientHeight = 0;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  // Which picture the texture holds whole, so that the next one of the same
  // kind needs only its changed rows.
  enum class Holds { Nothing, Window, Fullscreen } holds = Holds::Nothing;
  bool vsync = false;  // presents wait for the display's refresh
  bool fullscreen = false;
  int windowedX = 0;  // where the window's frame stood before full-screen
  int windowedY = 0;
};

// Where the window's frame stands: SDL answers the client area's place, less
// the borders it knows the window manager drew around it.
void FramePosition(SDL_Window* window, int& x, int& y) {
  SDL_GetWindowPosition(window, &x, &y);
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) return;
  x -= left;
  y -= top;
}

// Puts the window's frame at a place FramePosition answered. SDL places the
// client area and moves the window by that less the borders it knows; just
// back from the full screen it still knows the full screen's (none), and the
// window manager then puts the frame where the client area was asked for. So
// the place asked for is the frame's plus the borders SDL knows now: the frame
// lands where it stood either way.
void PlaceFrame(SDL_Window* window, int x, int y) {
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SDL_SetWindowPosition(window, x + left, y + top);
}

class SdlHost final : public RealMachine {
 public:
  const char* Name() const override { return "sdl"; }

  DesktopInfo Desktop() override {
    DesktopInfo info;
    // The full-screen modes stay the usual list, as every mode is shown
    // scaled to the desktop.
    info.modes = StandardModes();
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      info.desktop.width = desktop.w;
      info.desktop.height = desktop.h;
    } else {
      LogSdlError("SDL_GetDesktopDisplayMode");
    }
    return info;
  }

  void WindowCreated(HWND hwnd, const WindowInfo& info) override {
    Shown& shown = shown_[hwnd];
    shown.title = info.title;
    shown.visible = info.visible;
    shown.minimised = info.minimised;
    shown.clientWidth = info.clientWidth;
    shown.clientHeight = info.clientHeight;
  }

  void WindowDestroyed(HWND hwnd) override {
    auto it = shown_.find(hwnd);
    if (it == shown_.end()) return;
    if (it->second.window) {
      byId_.erase(SDL_GetWindowID(it->second.window));
      Drop(it->second);
    }
    shown_.erase(it);
  }

  void WindowTitleChanged(HWND hwnd, const std::string& title) override {
    Shown* shown = Find(hwnd);
    if (!shown) return;
    shown->title = title;
    if (shown->window) SDL_SetWindowTitle(shown->window, Platform::Cp1252ToUtf8(title).c_str());
  }

  void WindowShown(HWND hwnd, bool visible) override {
    Shown* shown = Find(hwnd);
    if (!shown || shown->visible == visible) return;
    shown->visible = visible;
    if (!shown->window) return;
    if (visible)
      SDL_ShowWindow(shown->window);
    else
      SDL_HideWindow(shown->window);
  }

  void WindowMinimised(HWND hwnd, bool minimised) override {
    Shown* shown = Find(hwnd);
    if (!shown || shown->minimised == minimised) return;
    shown->minimised = minimised;
    if (!shown->window) return;
    const bool onScreen = (SDL_GetWindowFlags(shown->window) & SDL_WINDOW_MINIMIZED) != 0;
    if (minimised && !onScreen) SDL_MinimizeWindow(shown->window);
    if (!minimised && onScreen) SDL_RestoreWindow(shown->window);
  }

  void WindowIconChanged(HWND hwnd, const IconImage* icon) override {
    Shown* shown = Find(hwnd);
    if (!shown) return;
    if (icon) {
      shown->icon.assign(icon->argb, icon->argb + static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height));
      shown->iconWidth = icon->width;
      shown->iconHeight = icon->height;
    } else {
      shown->icon.clear();
      shown->iconWidth = shown->iconHeight = 0;
    }
    if (shown->window) ShowIcon(*shown);
  }

  void CursorShown(bool visible) override {
    if (SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE) < 0) LogSdlError("SDL_ShowCursor");
  }

  void PresentWindow(HWND hwnd, const Picture& picture) override {
    Shown* shown = Find(hwnd);
    if (!shown || picture.width <= 0 || picture.height <= 0) return;
    shown->clientWidth = picture.width;
    shown->clientHeight = picture.height;
    if (!Ensure(*shown, hwnd, picture.width, picture.height) || shown->fullscreen) return;
    Show(*shown, picture, Shown::Holds::Window);
  }

  bool EnterFullscreen(HWND hwnd, const DisplayMode& mode) override {
    Shown* shown = Find(hwnd);
    if (!shown || !Ensure(*shown, hwnd, mode.width, mode.height)) return false;
    // Desktop full-screen is a request to the window manager; without one the
    // window would keep its size. Covering the display first fills it anyway.
    FramePosition(shown->window, shown->windowedX, shown->windowedY);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(shown->window), &bounds) == 0) {
      SDL_SetWindowPosition(shown->window, bounds.x, bounds.y);
      SDL_SetWindowSize(shown->window, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(shown->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      LogSdlError("SDL_SetWindowFullscreen");
      SDL_SetWindowSize(shown->window, mode.width, mode.height);
      PlaceFrame(shown->window, shown->windowedX, shown->windowedY);
      return false;
    }
    if (SDL_RenderSetLogicalSize(shown->renderer, mode.width, mode.height) != 0)
      LogSdlError("SDL_RenderSetLogicalSize");
    shown->fullscreen = true;
    return true;
  }

  void LeaveFullscreen(HWND hwnd) override {
    Shown* shown = Find(hwnd);
    if (!shown || !shown->window) return;
    if (SDL_SetWindowFullscreen(shown->window, 0) != 0) LogSdlError("SDL_SetWindowFullscreen");
    SDL_RenderSetLogicalSize(shown->renderer, 0, 0);
    shown->fullscreen = false;
    if (shown->clientWidth > 0 && shown->clientHeight > 0) {
      SDL_SetWindowSize(shown->window, shown->clientWidth, shown->clientHeight);
      PlaceFrame(shown->window, shown->windowedX, shown->windowedY);
    }
  }

  void PresentFullscreen(HWND hwnd, const Picture& picture) override {
    Shown* shown = Find(hwnd);
    if (!shown || !shown->fullscreen) return;
    Show(*shown, picture, Shown::Holds::Fullscreen);
  }

  // SDL's pump reads what the display's connection and the devices have to
  // say; the message pump asks several times in one pass of a program's
  // loop, so within kPumpGapNs of the last read what SDL holds is taken
  // without reading again (SDL's wait for events reads as it ends; after a
  // present, or a wait on the display's connection that something ended,
  // the next pump reads).
  void PumpEvents() override {
    input_.BeginPump();
    const std::uint64_t now = UptimeNanoseconds();
    if (now - pumpedAt_ >= kPumpGapNs) {
      SDL_PumpEvents();
      pumpedAt_ = readAt_ = now;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      input_.Handle(event);
      Handle(event);
    }
    input_.Refresh();
  }

  bool WaitForEvents() override {
    SDL_WaitEventTimeout(nullptr, 10);
    pumpedAt_ = readAt_ = UptimeNanoseconds();
    return true;
  }

  // Waits on the display's connection (SdlDisplayWait.h), so input or a
  // window uncovered ends the wait at once: first SDL reads what the server
  // sent since its last read (a present may have read events it keeps), and
  // what SDL holds then ends the wait before it begins. Where the connection
  // is not one to wait on, SDL's wait for events does it, to the millisecond
  // after the uptime (it counts whole ones), or, while a joystick is open and
  // SDL would look every millisecond instead, a sleep does (joysticks are
  // read at the program's steps, and what the keyboard did is taken in as
  // the wait ends). A last part below a millisecond is slept.
  void WaitUntil(std::uint64_t uptimeNs) override {
    constexpr std::uint64_t kNsPerMs = 1000000;
    for (;;) {
      const std::uint64_t now = UptimeNanoseconds();
      if (now >= uptimeNs) return;
      if (uptimeNs - now < kNsPerMs) {
        SleepUntil(uptimeNs);
        return;
      }
      if (display_.Known()) {
        if (now - pumpedAt_ >= kPumpGapNs) {
          SDL_PumpEvents();
          pumpedAt_ = readAt_ = now;
        }
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        const DisplayWait waited = WaitOnDisplay(display_, uptimeNs - now);
        if (waited == DisplayWait::TimeUp) {
          // Nothing came on the connection, so it needs no read yet. What
          // SDL looks at besides (signals, devices, the focus changes it
          // holds back a while) is read at least every kPumpFloorNs.
          const std::uint64_t after = UptimeNanoseconds();
          pumpedAt_ = after - readAt_ < kPumpFloorNs ? after : 0;
          continue;
        }
        pumpedAt_ = 0;  // what came is read by the next pump
        if (waited == DisplayWait::Failed) SleepUntil(uptimeNs);
        return;
      }
      if (SDL_NumJoysticks() > 0) {
        SleepUntil(uptimeNs);
        return;
      }
      const int ms = static_cast<int>((uptimeNs - now + kNsPerMs - 1) / kNsPerMs);
      const bool woken = SDL_WaitEventTimeout(nullptr, ms) != 0;
      pumpedAt_ = readAt_ = UptimeNanoseconds();
      if (woken) return;
    }
  }

  // The display's refreshes follow the last present that waited for one;
  // before any, they start now.
  std::uint64_t NextRefresh(std::uint64_t now) override {
    const std::uint64_t period = RefreshPeriod();
    if (refreshSeen_ == 0 || refreshSeen_ > now) refreshSeen_ = now;
    return refreshSeen_ + ((now - refreshSeen_) / period + 1) * period;
  }

  std::vector<InputDeviceInfo> InputDevices() override { return input_.Devices(); }
  bool InputDeviceAttached(DeviceId id) override { return input_.Attached(id); }
  bool ReadInputDevice(DeviceId id, InputDeviceState& state) override { return input_.Read(id, state); }
  bool PlayForce(DeviceId id, LONG magnitude) override { return input_.PlayForce(id, magnitude); }

  // Sound: the layer's mix is queued to an SDL audio device from the main
  // thread (no callback), kept about kAudioLead deep.
  bool OpenAudio(const AudioFormat& format, std::string& why) override {
    if (audio_ != 0) return true;
    RouteSoundLibraryLines();
    const bool opened = Open(format, why);
    LogSoundLibraryLines();
    return opened;
  }
  void QueueAudio(const void* samples, std::size_t bytes) override {
    LogSoundLibraryLines();
    if (audio_ == 0 || bytes == 0) return;
    if (SDL_QueueAudio(audio_, samples, static_cast<Uint32>(bytes)) != 0) LogSdlError("SDL_QueueAudio");
  }
  std::size_t QueuedAudioBytes() override { return audio_ == 0 ? 0 : SDL_GetQueuedAudioSize(audio_); }
  std::size_t AudioBytesWanted(std::uint64_t aheadNs) override {
    if (audio_ == 0) return 0;
    // Ahead of the device by 50 ms, so what is mixed is heard soon, or by half
    // as much again as the longest the main thread lately went without
    // asking (a busy machine holds it up), and by as much more as it is about
    // to wait.
    const std::uint64_t now = UptimeNanoseconds();
    if (audioAsked_ != 0 && now > audioAsked_) longestUnasked_ = std::max(longestUnasked_, now - audioAsked_);
    audioAsked_ = now;
    if (now - unaskedSince_ >= kUnaskedWindowNs) {
      longestUnaskedBefore_ = longestUnasked_;
      longestUnasked_ = 0;
      unaskedSince_ = now;
    }
    const std::uint64_t unasked = std::max(longestUnasked_, longestUnaskedBefore_);
    const std::uint64_t leadNs = std::clamp<std::uint64_t>(unasked + unasked / 2, kLeastLeadNs, kMostLeadNs) +
                                 std::min<std::uint64_t>(aheadNs, kMostLeadNs);
    const std::size_t lead = static_cast<std::size_t>(audioBytesPerSecond_ * leadNs / kNsPerSecond) & ~std::size_t{3};
    const std::size_t queued = SDL_GetQueuedAudioSize(audio_);
    return queued >= lead ? 0 : lead - queued;
  }
  void CloseAudio() override {
    if (audio_ == 0) return;
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    audioAsked_ = unaskedSince_ = longestUnasked_ = longestUnaskedBefore_ = 0;
    LogSoundLibraryLines();
  }

  int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type) override {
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
    if ((type & kIcons) == MB_ICONERROR)
      flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & kIcons) == MB_ICONWARNING)
      flags = SDL_MESSAGEBOX_WARNING;
    const std::string message = Platform::Cp1252ToUtf8(text);
    const std::string title = Platform::Cp1252ToUtf8(caption);
    const Shown* shown = Find(owner);
    const SDL_MessageBoxData box{flags,           shown ? shown->window : nullptr,  title.c_str(),
                                 message.c_str(), static_cast<int>(buttons.size()), buttons.data(),
                                 nullptr};
    int chosen = 0;
    // A box that cannot be shown (no display) counts as answered with its
    // first button, as a user would most likely have done.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
      LogSdlError("SDL_ShowMessageBox");
      chosen = 0;
    }
    if (chosen <= 0) chosen = buttons.front().buttonid;
    return chosen;
  }

  // SDL has no folder dialog: the choice is cancelled.
  bool BrowseForFolder(HWND, const std::u16string&, unsigned, std::u16string&) override { return false; }

 private:
  // Starts SDL's audio and opens its default device.
  bool Open(const AudioFormat& format, std::string& why) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      LogSdlError("SDL_InitSubSystem(SDL_INIT_AUDIO)");
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = format.samplesPerSecond;
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 512;
    want.callback = nullptr;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
      why = SDL_GetError();
      LogSdlError("SDL_OpenAudioDevice");
      return false;
    }
    audioBytesPerSecond_ = static_cast<std::size_t>(format.samplesPerSecond) * format.channels *
                           (format.bitsPerSample / 8);
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  // The sound is queued at least kLeastLeadNs ahead of the device, for a
  // slow main thread at most kMostLeadNs (and up to that again for a wait
  // about to begin); a slow stretch counts for one to two windows of
  // kUnaskedWindowNs.
  static constexpr std::uint64_t kLeastLeadNs = 50000000;
  static constexpr std::uint64_t kMostLeadNs = 250000000;
  static constexpr std::uint64_t kUnaskedWindowNs = 2000000000;
  static constexpr std::uint64_t kPumpGapNs = 1000000;
  static constexpr std::uint64_t kPumpFloorNs = 250000000;

  // Nanoseconds between two refreshes of the display the windows are on (60
  // a second when it does not say).
  std::uint64_t RefreshPeriod() {
    SDL_DisplayMode mode{};
    int display = 0;
    for (const auto& [hwnd, shown] : shown_)
      if (shown.window) {
        display = std::max(SDL_GetWindowDisplayIndex(shown.window), 0);
        break;
      }
    const int rate = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return kNsPerSecond / rate;
  }

  SdlInput input_;
  SDL_AudioDeviceID audio_ = 0;
  std::size_t audioBytesPerSecond_ = 0;
  // When the layer last asked how much sound to queue, and the longest time
  // between two asks in this window and the one before.
  std::uint64_t audioAsked_ = 0;
  std::uint64_t unaskedSince_ = 0;
  std::uint64_t longestUnasked_ = 0;
  std::uint64_t longestUnaskedBefore_ = 0;
  // The uptime at which a present last came back from waiting for the
  // display's refresh (0: none yet).
  std::uint64_t refreshSeen_ = 0;
  // The uptime at which the machine's events were last read, by SDL or by
  // a wait on the display's connection that nothing ended (0: SDL is to read
  // them at the next pump).
  std::uint64_t pumpedAt_ = 0;
  // The uptime at which SDL last read them.
  std::uint64_t readAt_ = 0;
  // The connection SDL's windows show through, found with the first one.
  DisplayConnection display_;
  Shown* Find(HWND hwnd) {
    auto it = shown_.find(hwnd);
    return it == shown_.end() ? nullptr : &it->second;
  }
  const Shown* Find(HWND hwnd) const {
    auto it = shown_.find(hwnd);
    return it == shown_.end() ? nullptr : &it->second;
  }

  // The SDL window of a top-level window, made with its first picture; a
  // windowed one takes the picture's size.
  bool Ensure(Shown& shown, HWND hwnd, int width, int height) {
    if (shown.window) {
      if (!shown.fullscreen) {
        int w = 0, h = 0;
        SDL_GetWindowSize(shown.window, &w, &h);
        if (w != width || h != height) SDL_SetWindowSize(shown.window, width, height);
      }
      return true;
    }
    // Made hidden and without its title: the renderer may replace SDL's first
    // system window by another, and a close request sent to a window that was
    // shown (or found by its title) before that would go nowhere. The window
    // that stays gets the title and is shown below.
    shown.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                    SDL_WINDOW_HIDDEN);
    if (!shown.window) {
      LogSdlError("SDL_CreateWindow");
      return false;
    }
    // Presents follow the display's refresh, so a running game does not hold
    // a whole core; where vsync is not to be had, Render sleeps instead.
    shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!shown.renderer) shown.renderer = SDL_CreateRenderer(shown.window, -1, 0);
    if (shown.renderer) {
      SDL_RendererInfo info{};
      shown.vsync = SDL_GetRendererInfo(shown.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    if (!shown.renderer) {
      LogSdlError("SDL_CreateRenderer");
      SDL_DestroyWindow(shown.window);
      shown.window = nullptr;
      return false;
    }
    SDL_SetWindowTitle(shown.window, Platform::Cp1252ToUtf8(shown.title).c_str());
    if (!display_.Known()) display_ = DisplayConnectionOf(shown.window);
    if (!shown.icon.empty()) ShowIcon(shown);
    byId_[SDL_GetWindowID(shown.window)] = hwnd;
    if (shown.minimised) SDL_MinimizeWindow(shown.window);
    if (shown.visible) SDL_ShowWindow(shown.window);
    return true;
  }

  static void ShowIcon(Shown& shown) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(shown.icon.data(), shown.iconWidth, shown.iconHeight, 32,
                                                              shown.iconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
      LogSdlError("SDL_CreateRGBSurfaceWithFormatFrom");
      return;
    }
    SDL_SetWindowIcon(shown.window, surface);
    SDL_FreeSurface(surface);
  }

  // Uploads what the texture lacks of the picture: the rows that changed,
  // or the whole picture when the texture holds another (or none), then
  // presents.
  void Show(Shown& shown, const Picture& picture, Shown::Holds kind) {
    if (!shown.texture || shown.textureWidth != picture.width || shown.textureHeight != picture.height) {
      if (shown.texture) SDL_DestroyTexture(shown.texture);
      shown.holds = Shown::Holds::Nothing;
      shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        picture.width, picture.height);
      shown.textureWidth = shown.texture ? picture.width : 0;
      shown.textureHeight = shown.texture ? picture.height : 0;
      if (!shown.texture) {
        LogSdlError("SDL_CreateTexture");
        return;
      }
    }
    const int pitch = picture.width * 4;
    bool uploaded = true;
    if (shown.holds != kind || !picture.changed) {
      uploaded = SDL_UpdateTexture(shown.texture, nullptr, picture.pixels, pitch) == 0;
    } else {
      for (std::size_t i = 0; i < picture.changedCount && uploaded; ++i) {
        const RowSpan& span = picture.changed[i];
        const SDL_Rect rows{0, span.top, picture.width, span.bottom - span.top};
        const std::uint32_t* first = picture.pixels + static_cast<std::ptrdiff_t>(span.top) * picture.width;
        uploaded = SDL_UpdateTexture(shown.texture, &rows, first, pitch) == 0;
      }
    }
    if (!uploaded) LogSdlError("SDL_UpdateTexture");
    shown.holds = uploaded ? kind : Shown::Holds::Nothing;
    Render(shown);
  }

  // Shows the texture scaled to the window. Without the display's own
  // refresh to wait for, presents are paced to its rate instead.
  void Render(Shown& shown) {
    SDL_SetRenderDrawColor(shown.renderer, 0, 0, 0, 255);
    SDL_RenderClear(shown.renderer);
    if (shown.texture && SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr) != 0)
      LogSdlError("SDL_RenderCopy");
    if (!shown.vsync && refreshSeen_ != 0) SleepUntil(refreshSeen_ + RefreshPeriod());
    SDL_RenderPresent(shown.renderer);
    refreshSeen_ = UptimeNanoseconds();
    // Presenting talks to the display server, whose events it may read and
    // keep: the next pump reads again.
    pumpedAt_ = 0;
  }

  static void Drop(Shown& shown) {
    if (shown.texture) SDL_DestroyTexture(shown.texture);
    SDL_DestroyRenderer(shown.renderer);
    SDL_DestroyWindow(shown.window);
  }

  HWND WindowOf(Uint32 id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  // A point of the SDL window in the window's client coordinates.
  POINT ClientPoint(HWND hwnd, int x, int y) const {
    const Shown* shown = Find(hwnd);
    if (!shown || !shown->window || shown->fullscreen) return POINT{x, y};  // logical size: SDL scales
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(shown->window, &shownWidth, &shownHeight);
    return POINT{ScaleToClient(x, shownWidth, shown->clientWidth), ScaleToClient(y, shownHeight, shown->clientHeight)};
  }

  static WPARAM ButtonKeys(Uint32 state) {
    WPARAM keys = 0;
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
        MakeWindowMessages(KeyEvent(WindowOf(event.key.windowID), static_cast<int>(event.key.keysym.scancode),
                                    event.type == SDL_KEYDOWN, event.key.repeat != 0,
                                    (event.key.keysym.mod & KMOD_ALT) != 0));
        return;
      case SDL_MOUSEMOTION: {
        HWND hwnd = WindowOf(event.motion.windowID);
        MakeWindowMessages(MouseEvent(Kind::MouseMove, hwnd, ClientPoint(hwnd, event.motion.x, event.motion.y),
                                      ButtonKeys(event.motion.state)));
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        HWND hwnd = WindowOf(event.button.windowID);
        HostEvent e = MouseEvent(Kind::MouseButton, hwnd, ClientPoint(hwnd, event.button.x, event.button.y),
                                 ButtonKeys(SDL_GetMouseState(nullptr, nullptr)));
        e.down = event.type == SDL_MOUSEBUTTONDOWN;
        switch (event.button.button) {
          case SDL_BUTTON_LEFT: e.button = HostEvent::Button::Left; break;
          case SDL_BUTTON_RIGHT: e.button = HostEvent::Button::Right; break;
          case SDL_BUTTON_MIDDLE: e.button = HostEvent::Button::Middle; break;
          default: return;
        }
        MakeWindowMessages(e);
        return;
      }
      case SDL_MOUSEWHEEL: {
        HostEvent e = MouseEvent(Kind::Wheel, WindowOf(event.wheel.windowID), POINT{0, 0},
                                 ButtonKeys(SDL_GetMouseState(nullptr, nullptr)));
        e.wheelSteps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        MakeWindowMessages(e);
        return;
      }
      case SDL_WINDOWEVENT: {
        HWND hwnd = WindowOf(event.window.windowID);
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: MakeWindowMessages(WindowEvent(Kind::FocusGained, hwnd)); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: MakeWindowMessages(WindowEvent(Kind::FocusLost, hwnd)); break;
          case SDL_WINDOWEVENT_MINIMIZED: MakeWindowMessages(WindowEvent(Kind::Minimised, hwnd)); break;
          case SDL_WINDOWEVENT_RESTORED: MakeWindowMessages(WindowEvent(Kind::Restored, hwnd)); break;
          case SDL_WINDOWEVENT_CLOSE: MakeWindowMessages(WindowEvent(Kind::Close, hwnd)); break;
          // A window uncovered, resized or shown again is drawn whole from
          // the texture, which holds the last picture whole.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_SHOWN:
            if (Shown* shown = Find(hwnd); shown && shown->window) Render(*shown);
            break;
          default: break;
        }
        return;
      }
      case SDL_QUIT: {
        // The system asks the program to end (SIGTERM, SIGINT, logging out):
        // every top-level window is closed as its close button would. (The
        // close button of the last window does not send it too: see
        // CreateSdlHost.)
        std::vector<HWND> windows;
        for (const auto& [hwnd, shown] : shown_) windows.push_back(hwnd);
        for (HWND hwnd : windows) MakeWindowMessages(WindowEvent(Kind::Close, hwnd));
        return;
      }
      default: return;
    }
  }

  std::map<HWND, Shown> shown_;
  std::map<Uint32, HWND> byId_;
};

}  // namespace

namespace {

// SDL's video drivers that show nothing. Without a display SDL falls back to
// one of them (offscreen), where the program would run unseen.
bool ShowsNothing(const std::string& driver) {
  for (const char* blind : {"offscreen", "dummy", "evdev"})
    if (SDL_strcasecmp(driver.c_str(), blind) == 0) return true;
  return false;
}

// Whether SDL_VIDEODRIVER (a list of names, separated by commas) names the driver.
bool NamedBySetting(const std::string& driver) {
  const char* setting = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!setting) return false;
  const std::string names = setting;
  for (size_t start = 0; start <= names.size();) {
    size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    if (SDL_strcasecmp(names.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The SDL host, or null with why (SDL's own message) when its video cannot
// start, or when the only video driver that starts shows nothing (offscreen,
// dummy) and SDL_VIDEODRIVER does not name it.
IHost* CreateSdlHost(std::string& why) {
  // One close request is one close: SDL would follow the last window's close
  // event with a quit event, which closes every window once more.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current ? current : "";
  if (ShowsNothing(driver) && !NamedBySetting(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why =
        "SDL found no display to show a window on (DISPLAY or WAYLAND_DISPLAY is unset or names no running "
        "server); its video driver \"" +
        driver + "\" shows nothing, and runs only when SDL_VIDEODRIVER names it.";
    return nullptr;
  }
  return new SdlHost();  // never destroyed, as every host
}

}  // namespace
}  // namespace Platform::Host

// The host registers itself with the layer as the program starts, by the
// dynamic initialiser of this variable, before main calls Platform::Start.
// A linker takes an object out of a static library only for a symbol that
// the program refers to, and no code refers to this object; so the library's
// target gives every program that links it the linker option
// --undefined=pelvora_sdl_host (CMakeLists.txt, kept in the installed
// package as well). That makes the linker take this object, and with it the
// registration, into each program that links the library, and into no
// other: no call that every program would have to remember, and no program
// that links the library without having the host.
extern "C" const bool pelvora_sdl_host = (Platform::Host::RegisterRealHost(&Platform::Host::CreateSdlHost), true);
