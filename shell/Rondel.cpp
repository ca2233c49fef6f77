/*
 * Opens the application window and carries its messages to the frame's listeners and handlers.
 * StaticWindowProc first posts a message on the event bus, then sends it down the window service's
 * chain; the frame's entry there passes it into the frame's own chain, where WindowProc does the
 * basic work. Create has to run before calls that need a window handle, and instance_ has to be
 * set before Create. The flag word is shared by the console, the pause, the cursor and the window
 * style, so methods change single bits of it, while SetDefaults and Create replace it whole.
 */
#include "shell/Rondel.h"

#include "core/AppPath.h"
#include "core/Environment.h"
#include "core/EventQueue.h"

namespace {
// The first frame made, while it lives.
Rondel*& FirstFrame() {
  static Rondel* frame = nullptr;
  return frame;
}
}  // namespace

Rondel::Rondel() : cursor_(LoadCursorA(nullptr, IDC_ARROW)), applicationName_("Rondel") {
  // A frame constructed while another lives does not take its place; window messages keep going to
  // the earlier one.
  if (FirstFrame() == nullptr) FirstFrame() = this;
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  env->SetService("GlobalQueue", EventQueue::Instance());
  env->SetService("Logger", &debug_);
  SetDefaults();
  // The banner reads "Rondel V1.01", as the second number is padded to two digits.
  Print("Rondel V%d.%02d", 1, 1);
}

Rondel::~Rondel() {
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  env->RemoveService("GlobalQueue");
  ReleaseInput();
  UnregisterClassA("RondelClass", GetModuleHandleA(nullptr));
  // The logger is a member of this object, so the environment must let go of it before the members
  // are destroyed. It goes after ReleaseInput, so it is still registered while the input is
  // released.
  env->RemoveService("Logger");
  env->RemoveService("SubclassManager");
  // From here on StaticWindowProc finds no frame and leaves late messages to the default
  // procedure. A later frame that dies first does not clear the entry of the one in use.
  if (FirstFrame() == this) FirstFrame() = nullptr;
}

Rondel* Rondel::Frame() { return FirstFrame(); }

// Clearing flags_ also ends a pause, closes the console and drops the hidden-cursor bit. instance_
// becomes null, so it has to be set again before the next Create.
void Rondel::SetDefaults() {
  active_ = false;
  soundInitialised_ = false;
  fullscreen_ = false;
  inputCreated_ = false;
  instance_ = nullptr;
  flags_ = 0;
  settings_.SetVarI("frametime", 50);
  settings_.SetVarI("lockedfps", 60);
  settings_.SetVarI("maxupdates", 20);
  lastStepTime_ = 0;
}

void Rondel::Reset() { SetDefaults(); }

bool Rondel::Shutdown() {
  ReleaseInput();
  // The result is ignored on purpose: the call merely fails when the class was never registered or
  // a window still uses it, which lets Start run Shutdown before anything exists.
  UnregisterClassA("RondelClass", GetModuleHandleA(nullptr));
  return true;
}

// Posted, not sent, so the caller returns before the window starts to close.
void Rondel::PostClose() { PostMessageA(GetHWND(), WM_CLOSE, 0, 0); }

void Rondel::Pause() { flags_ |= FlagPaused; }
void Rondel::Resume() { flags_ &= ~FlagPaused; }

void Rondel::ToggleConsole() {
  // The bit is flipped before the event goes out, so a listener that reads Flags() sees the new
  // state. With no other bits set, opening gives 0x10 and then 0x18 with the pause; closing leads
  // back through 0x08 to 0.
  flags_ ^= FlagConsole;
  const bool open = (flags_ & FlagConsole) != 0;
  const Vek::Watch lives(frameLife_);
  SendEvent(RondelEvent::ConsoleToggled, open ? 1 : 0, 0, 0, 0);
  if (!lives.Lives()) return;
  if (open) {
    Pause();
  } else {
    // There is a single pause bit, so closing the console also ends a pause that was set before it
    // opened.
    Resume();
    // What was typed into the console is no press for the game.
    ForgetInputPresses();
  }
}

// The base frame has no pages to switch and reports success without doing anything.
bool Rondel::ToggleFullscreen() { return true; }
HWND Rondel::GetHWND() { return window_.Handle(); }
HINSTANCE Rondel::GetHInstance() { return instance_; }

namespace {
RondelEvent MakeEvent(const char* text, std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                      std::intptr_t p4) {
  return {.text = text, .type = type, .p1 = p1, .p2 = p2, .p3 = p3, .p4 = p4};
}
}  // namespace

void Rondel::PostEvent(const char* text, std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                       std::intptr_t p4) {
  EventProducer<RondelEvent>::PostEvent(MakeEvent(text, type, p1, p2, p3, p4));
}

void Rondel::PostEvent(std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) {
  PostEvent("", type, p1, p2, p3, p4);
}

void Rondel::SendEvent(const char* text, std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                       std::intptr_t p4) {
  EventProducer<RondelEvent>::SendEvent(MakeEvent(text, type, p1, p2, p3, p4));
}

void Rondel::SendEvent(std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) {
  SendEvent("", type, p1, p2, p3, p4);
}

// Acts only on a change of state, so repeated calls with the same value do nothing.
void Rondel::ShowCursor(bool show) {
  const bool hidden = (flags_ & FlagCursorHidden) != 0;
  if (!show && !hidden) {
    // SetCursor hides the pointer at once; the bit keeps it hidden when WindowProc answers later
    // WM_SETCURSOR messages.
    flags_ |= FlagCursorHidden;
    SetCursor(nullptr);
  } else if (show && hidden) {
    flags_ &= ~FlagCursorHidden;
    SendMessageA(GetHWND(), WM_SETCURSOR, static_cast<WPARAM>(-2), 0);
  }
}

void Rondel::SetCursorHandle(HCURSOR cursor) {
  cursor_ = cursor;
  POINT point{};
  GetCursorPos(&point);
  // Packs the screen position as a hit test expects it, x in the low word and y in the high one:
  // (300, 200) becomes 200 * 65536 + 300 = 13107500. The mask keeps the sign bits of a negative x
  // out of the y half.
  const LPARAM packed = static_cast<LPARAM>((point.x & 0xFFFF) | ((point.y & 0xFFFF) << 16));
  // Over the border, the caption or another window the new cursor is only stored, and shows at the
  // next WM_SETCURSOR for the client area.
  if (SendMessageA(GetHWND(), WM_NCHITTEST, 0, packed) == HTCLIENT) SetCursor(cursor);
}

bool Rondel::SetLockedFPS(int fps) {
  // Zero is the one value refused; the stored setting then stays as it was.
  if (fps == 0) return false;
  settings_.SetVarI("lockedfps", fps);
  return true;
}

// The name is passed as an argument, not as the format, so a percent sign in it is taken
// literally.
Vek::string Rondel::AppFile(const char* name) { return Misc::AppFilePath("%s", name); }

void Rondel::ParseCommandLine() { ParseCommandLine(GetCommandLineA()); }

// Blanks separate arguments, and quotes keep blanks inside one. The text run -w "a b" gives run,
// -w and a b. A quote does not start a new argument: x"a b" gives xa b. A closing quote ends the
// argument even with no blank after it, and "" gives an empty one. Without a closing quote the
// rest of the line is the last argument. Null counts as an empty line.
void Rondel::ParseCommandLine(const char* commandLine) {
  commandLine_ = commandLine != nullptr ? commandLine : "";
  arguments_.clear();
  Vek::string current;
  // The pointer walks the frame's own string, so commandLine_ must not change inside the loop.
  const char* p = commandLine_.CStr();
  while (*p != '\0') {
    if (*p == ' ') {
      if (current.Length() > 0) arguments_.push_back(current);
      current = "";
      ++p;
    } else if (*p == '"') {
      if (p[1] == '\0') break;  // a quote as the last character does nothing
      ++p;
      while (*p != '\0' && *p != '"') current += *p++;
      if (*p == '"') {
        arguments_.push_back(current);
        current = "";
        ++p;
      }
    } else {
      current += *p++;
    }
  }
  if (current.Length() > 0) arguments_.push_back(current);
}

bool Rondel::HasSwitch(const char* name) const {
  const Vek::string wanted(name);
  for (const Vek::string& argument : arguments_) {
    // The length is tested first because "" on the command line leaves an empty argument. One
    // leading character is cut off, so --f is compared as -f and does not match f.
    if (argument.Length() >= 1 && (argument[0] == '-' || argument[0] == '/') && argument.SubStringFrom(1) == wanted)
      return true;
  }
  return false;
}

bool Rondel::Create(int width, int height, int /*depth*/, int flags) {
  handlers_.AddHandler("Rondel", this, &Rondel::HandlerProc);
  // Replaces all flags, so run-time bits set before this call are lost unless the caller passes
  // them in.
  flags_ = static_cast<std::uint32_t>(flags);
  active_ = false;
  fullscreen_ = false;
  settings_.SetVarI("resx", width);
  settings_.SetVarI("resy", height);
  settings_.SetVarI("windowed_resx", width);
  settings_.SetVarI("windowed_resy", height);
  settings_.SetVarI("frametime", 50);
  ParseCommandLine();
  if (HasSwitch("f") || (flags_ & FlagFullscreen) != 0) fullscreen_ = true;
  // Tested last, so -w wins over both -f and the full-screen flag.
  if (HasSwitch("w")) fullscreen_ = false;
  settings_.SetVarI("fs_resx", width);
  settings_.SetVarI("fs_resy", height);

  // With a window already open, a further call skips the class, the window and the sound, and only
  // shows the window, sets up missing input and draws the splash.
  if (GetHWND() == nullptr) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Rondel::StaticWindowProc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(iconId_));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "RondelClass";
    // Registration fails while the class name is still taken, so Shutdown has to unregister it
    // before a new window can be made.
    if (RegisterClassA(&wc) == 0) return false;

    // The frame's chain ends the window service's chain, so that the hooks
    // other services put there see the frame window's messages first.
    window_.Handlers().AddHandler("RondelFrame", this, &Rondel::FrameChainProc);

    HWND hwnd = nullptr;
    if (fullscreen_) {
      hwnd = CreateWindowExA(0, "RondelClass", applicationName_.CStr(), 0, 0, 0, settings_.GetVarI("resx"),
                             settings_.GetVarI("resy"), nullptr, nullptr, instance_, nullptr);
      // The outer size the window will have once windowed, for its placement.
      int borderX = 0;
      int borderY = 0;
      const bool caption = (flags_ & FlagCaption) != 0;
      const bool sizeable = (flags_ & FlagSizeable) != 0;
      if (caption && sizeable) {
        borderX = 2 * GetSystemMetrics(SM_CXFRAME);
        borderY = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
      } else if (caption) {
        borderX = 2 * GetSystemMetrics(SM_CXDLGFRAME);
        borderY = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
      } else if (sizeable) {
        borderX = 2 * GetSystemMetrics(SM_CXFRAME);
        borderY = 2 * GetSystemMetrics(SM_CYFRAME);
      }
      // For example, a 640 by 480 page with a caption of 19 and dialog borders of 3 needs 646 by
      // 505 outside. On a 1024 by 768 screen that puts the corners at (189, 131) and (835, 636).
      const int outerX = settings_.GetVarI("resx") + borderX;
      const int outerY = settings_.GetVarI("resy") + borderY;
      savedPlacement_ = WINDOWPLACEMENT{};
      savedPlacement_.length = sizeof(WINDOWPLACEMENT);
      savedPlacement_.showCmd = SW_SHOW;
      savedPlacement_.rcNormalPosition.left = (GetSystemMetrics(SM_CXSCREEN) - outerX) / 2;
      savedPlacement_.rcNormalPosition.top = (GetSystemMetrics(SM_CYSCREEN) - outerY) / 2;
      savedPlacement_.rcNormalPosition.right = savedPlacement_.rcNormalPosition.left + outerX;
      savedPlacement_.rcNormalPosition.bottom = savedPlacement_.rcNormalPosition.top + outerY;
    } else {
      DWORD style = WS_POPUP;
      const bool caption = (flags_ & FlagCaption) != 0;
      const bool sizeable = (flags_ & FlagSizeable) != 0;
      if (caption && sizeable) {
        style |= WS_OVERLAPPEDWINDOW;
      } else if (caption) {
        style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      } else if (sizeable) {
        style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      }
      RECT rect{0, 0, width, height};
      // Grows the rectangle around the wanted client area, so its left and top turn negative; the
      // differences below give the outer size.
      AdjustWindowRectEx(&rect, style, FALSE, WS_EX_CLIENTEDGE);
      hwnd = CreateWindowExA(WS_EX_CLIENTEDGE, "RondelClass", applicationName_.CStr(), style, 0, 0,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance_, nullptr);
    }
    if (hwnd == nullptr) return false;
    // Messages sent during CreateWindowExA arrive before this line, while GetHWND() does not give
    // the new window yet. Handlers of those messages must use the handle they are passed.
    window_.SetHandle(hwnd);
    // A failure from here on leaves the window open and its handle stored; Create2d takes it down.
    if (!soundInitialised_ && !SetUpSound()) return false;
  }
  ShowWindow(GetHWND(), SW_SHOW);
  if (!inputCreated_ && !SetUpInput()) return false;
  DrawSplash();
  UpdateWindow(GetHWND());
  return true;
}

// Paints straight to the window, because no message loop runs yet. The brushes and the font are
// stock objects and are not deleted.
void Rondel::DrawSplash() {
  HWND hwnd = GetHWND();
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, 0xFFFFFF);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, "loading...", 10, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // The former font goes back before the context is released.
  SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
}

LRESULT Rondel::FrameChainProc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<Rondel*>(self)->handlers_.Dispatch(hwnd, message, wParam, lParam);
}

LRESULT Rondel::HandlerProc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<Rondel*>(self)->WindowProc(hwnd, message, wParam, lParam);
}

LRESULT Rondel::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Rondel* frame = FirstFrame();
  if (frame == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const Vek::Watch lives(frame->frameLife_);
  // The bus copy is worked off later, so a pointer inside lParam may be stale by then.
  // WM_NCDESTROY is still posted, since the flag is set further down the chain.
  if (!frame->quitting_)
    frame->PostEvent("rondel", RondelEvent::WindowMessage, message, static_cast<std::intptr_t>(wParam), lParam, 0);
  // A listener that destroyed the frame leaves the message to the default.
  if (!lives.Lives()) return DefWindowProcA(hwnd, message, wParam, lParam);
  return frame->window_.Handlers().Dispatch(hwnd, message, wParam, lParam);
}

// Most cases break and let the message travel on; an early return ends the chain here.
LRESULT Rondel::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const Vek::Watch lives(frameLife_);
  switch (message) {
    case WM_CREATE: {
      int width = 0;
      int height = 0;
      Platform::Windows::ClientSize(hwnd, width, height);
      SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_FRAMECHANGED);
      break;
    }
    case WM_DESTROY:
      // The application's Exit may delete this frame, so no member is touched between here and the
      // check below the switch. Run calls Exit again after its loop, so an override must bear a
      // second call.
      Exit();
      PostQuitMessage(0);
      break;
    case WM_ACTIVATE:
      // A minimised window counts as inactive, so it stands still.
      active_ = LOWORD(static_cast<DWORD_PTR>(wParam)) != WA_INACTIVE && HIWORD(static_cast<DWORD_PTR>(wParam)) == 0;
      break;
    // Claims the erasing as done, so the white class brush does not flash over the splash or the
    // page.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT) {
        // The cursor is hidden only while the frame is active; over an inactive window it shows
        // again.
        SetCursor((flags_ & FlagCursorHidden) != 0 && active_ ? nullptr : cursor_);
        return 1;
      }
      break;
    // The window's last message; the flag ends the main loop and stops further bus copies.
    case WM_NCDESTROY: quitting_ = true; break;
    case WM_KEYDOWN:
    case WM_CHAR:
      if ((flags_ & FlagConsole) != 0) EditConsoleLine(message, wParam);
      break;
    default: break;
  }
  if (!lives.Lives()) return 0;
  return handlers_.CallNext(hwnd, message, wParam, lParam);
}
