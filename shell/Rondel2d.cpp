/*
 * Runs the game: a loop that pumps messages, makes logic steps at a fixed pace and draws one frame
 * onto a page. Two kinds of page exist, one for the window and one for full screen, and
 * fullscreen_ decides which one is in use. Pages are thrown away and built anew on a switch or a
 * resize, with their sizes passed through the settings store, so a page pointer must not be kept
 * across either. Game states are changed, pushed and popped through named events of the global
 * queue, which are handled inside a logic step. Run drives it all: Start, then passes until the
 * frame quits, then Exit and Shutdown.
 */
#include "shell/Rondel2d.h"

#include <cmath>

#include "core/AppPath.h"
#include "core/CloneFactory.h"
#include "core/Debug.h"
#include "core/Environment.h"
#include "core/Timer.h"
#include "core/WADFile.h"
#include "devices/InputEvent.h"

using Vek::Graphic::DirectXPage;
using Vek::Graphic::GDIPage;
using Vek::Graphic::GFXPage;
using Vek::Graphic::Image;

using Ostra::IDB_F11;
using Ostra::IDB_F3;
using Ostra::IDB_NUMPADENTER;
using Ostra::IDB_RETURN;

namespace {
constexpr double kTicksBeyond = 18446744073709551616.0;  // 2^64: no tick count reaches it

// The true-colour depth tried when a display refuses the other one: 24 bits a
// pixel for 32, 32 for 24.
constexpr std::uint8_t OtherTrueColourDepth(std::uint8_t depth) { return depth == 24 ? 32 : 24; }
}  // namespace

Rondel2d::Rondel2d() : palette_(0) {
  imagesCommand_ = RegisterCommand("images");
  IEventQueue* queue = EventQueue::Instance();
  changeStateId_ = queue->RegisterEvent("App.ChangeState");
  pushStateId_ = queue->RegisterEvent("App.PushState");
  popStateId_ = queue->RegisterEvent("App.PopState");
  shutDownId_ = queue->RegisterEvent("App.ShutDown");
  toggleWindowId_ = queue->RegisterEvent("App.ToggleWindow");
  Vek::Service::Environment::Instance()->SetService("Application", this);
  // Joins the queue last, when the ids that ProcessEvent compares against are all known.
  queue->AddListener(this);
}

Rondel2d::~Rondel2d() {
  IEventQueue* queue = EventQueue::Instance();
  // Leaves the queue before the ids are given back, so no event is matched against an id that is
  // no longer registered.
  queue->RemoveListener(this);
  for (int id : {changeStateId_, pushStateId_, popStateId_, shutDownId_, toggleWindowId_}) queue->UnregisterEvent(id);
  // The map owns its images, so pointers handed out by LoadImage end here.
  for (auto& entry : images_) delete entry.second;
  images_.clear();
  delete consoleFont_;
  consoleFont_ = nullptr;
  DestroyPages();
  // Never left registered with a dead object, even when Run did not end.
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  // Run may have removed the entry already, or another object may have taken the name; only an
  // entry that is this object is removed. The cast picks the IService part, because a class with
  // several bases has more than one address.
  if (env->GetService("Application") == static_cast<Vek::IService*>(this)) env->RemoveService("Application");
}

void Rondel2d::Reset() {
  windowPage_ = nullptr;
  fullscreenPage_ = nullptr;
  Rondel::Reset();
}

// Pointers are cleared after deletion, so this may run repeatedly, as Start and Run do. The font
// is made again by the next CreatePages.
bool Rondel2d::Shutdown() {
  delete consoleFont_;
  consoleFont_ = nullptr;
  DestroyPages();
  return Rondel::Shutdown();
}

// Null while no page exists, for instance between DestroyPages and CreatePages or after WM_CLOSE.
GFXPage* Rondel2d::GetPage() {
  if (fullscreen_) return fullscreenPage_;
  return windowPage_;
}

void Rondel2d::PaletteToPages() {
  if (windowPage_ != nullptr) windowPage_->SetPalette(palette_);
  if (fullscreenPage_ != nullptr) fullscreenPage_->SetPalette(palette_);
}

void Rondel2d::SetPalette(const Palette& palette) {
  // Kept here as well, because new pages have to be given the palette again after a switch or a
  // resize.
  palette_ = palette;
  PaletteToPages();
}

float Rondel2d::GetFrameTime() { return settings_.GetVarF("frametime") / 1000.0f; }

// Only notes the wish; DrawAndPresent takes the picture once a frame is drawn. A second call
// before that replaces the name, and one file is written.
void Rondel2d::SaveScreenshot(const char* name) {
  screenshotName_ = name;
  screenshotPending_ = true;
}

void Rondel2d::TakeScreenshot(const char* name) {
  GFXPage* page = GetPage();
  if (page == nullptr) return;
  // The picture has the size and depth of the page, and the page's palette is saved with it.
  Image shot(static_cast<unsigned>(page->Width()), static_cast<unsigned>(page->Height()), page->Depth(), 0, 0);
  shot.GetImage(page, 0, 0);
  Palette palette;
  page->GetPalette(palette);
  shot.Save(name, false, &palette);
}

void Rondel2d::SetCursorImage(const Image* image, int hotspotX, int hotspotY) {
  // Null hides the drawn cursor and leaves the last image and hotspot in place.
  if (image == nullptr) {
    cursorShown_ = false;
    return;
  }
  cursorImage_ = *image;
  hotspotX_ = hotspotX;
  hotspotY_ = hotspotY;
  cursorShown_ = true;
}

// The map takes over the image. An image already held under the name is deleted, so earlier
// pointers to it become invalid.
void Rondel2d::AddImage(const char* name, Image* image) {
  auto it = images_.find(Vek::string(name));
  if (it != images_.end()) {
    // Adding the same image again must not delete it, or the map would hold a dead pointer.
    if (it->second != image) delete it->second;
    it->second = image;
    return;
  }
  images_[Vek::string(name)] = image;
}

void Rondel2d::RemoveImage(const char* name) {
  auto it = images_.find(Vek::string(name));
  if (it == images_.end()) return;
  delete it->second;
  images_.erase(it);
}

// An image is read once and then served from the map, which keeps owning it. The pointer holds
// until the image is removed, replaced or the frame ends.
Image* Rondel2d::LoadImage(const char* name) {
  auto it = images_.find(Vek::string(name));
  if (it != images_.end()) return it->second;
  Vek::IO::FileStream stream = CWADFileSystem::Instance().OpenFile(name);
  auto* image = new Image(stream);
  // A depth of 0 marks a failed load. Failures are not stored, so the next call tries the file
  // again.
  if (image->GetDepth() != 0) {
    images_[Vek::string(name)] = image;
    return image;
  }
  delete image;
  LogToViewer("Rondel2d::LoadImage  Failed to load Image %s\n", name);
  return nullptr;
}

bool Rondel2d::PrintText(int x, int y, const Vek::string& text) { return PrintText(x, y, text.CStr()); }

bool Rondel2d::PrintText(int x, int y, const char* text) {
  // No font exists before the first CreatePages or after Shutdown.
  if (consoleFont_ == nullptr) return false;
  return consoleFont_->PrintText(GetPage(), x, y, text, 1);
}

// Pages.

bool Rondel2d::Create2d(int width, int height, int depth, int flags) {
  DestroyPages();
  requestedDepth_ = static_cast<std::uint8_t>(depth);
  if (Rondel::Create(width, height, depth, flags)) {
    // On a first call this comes after the window was made and shown, so the messages of its
    // creation do not reach WindowProc2d.
    handlers_.AddHandler("Rondel2d", this, &Rondel2d::HandlerProc2d);
    // Noted before CreatePages, which clears fullscreen_ when the display refuses the mode.
    fullscreenStart_ = fullscreen_;
    const bool made = CreatePages();
    // Read after CreatePages, which may have replaced an unset size; Start compares these with
    // what Init leaves behind.
    startModeX_ = settings_.GetVarI("fs_resx");
    startModeY_ = settings_.GetVarI("fs_resy");
    // A full-screen start that fell back to the window gets the window's
    // placement, whose client area is the page, as a failed switch does.
    if (made && fullscreenStart_ && !fullscreen_) SetWindowPlacement(GetHWND(), &savedPlacement_);
    if (made) return true;
  }
  // No half-made frame stays behind: the window goes whatever step failed.
  HWND hwnd = GetHWND();
  // The base may have failed before a window was made. DestroyWindow sends WM_DESTROY, so Exit is
  // also called on this path.
  if (hwnd != nullptr && IsWindow(hwnd)) {
    CloseWindow(hwnd);
    DestroyWindow(hwnd);
  }
  // With the handle cleared, a later Create opens a new window instead of reusing this one.
  window_.SetHandle(nullptr);
  return false;
}

bool Rondel2d::CreatePages() {
  ++pagesMade_;
  // Starts from the requested depth each time, so a fallback made for one mode does not stick to
  // the next.
  pageDepth_ = requestedDepth_;
  HWND hwnd = GetHWND();
  bool result = false;
  if (fullscreen_) {
    // A width of -1 stands for no chosen mode; 640 by 480 is used then.
    if (settings_.GetVarI("fs_resx") == -1) {
      settings_.SetVarI("fs_resx", 640);
      settings_.SetVarI("fs_resy", 480);
    }
    SetWindowLongA(hwnd, GWL_STYLE,
                   GetWindowLongA(hwnd, GWL_STYLE) & ~static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    fullscreenPage_ = new DirectXPage();
    const int fsx = settings_.GetVarI("fs_resx");
    const int fsy = settings_.GetVarI("fs_resy");
    bool made = fullscreenPage_->Create(hwnd, fsx, fsy, pageDepth_);
    // A display may know just one of the two true-colour depths: a refused 32 is tried again as
    // 24. If both fail, the first depth is restored for the window page.
    if (!made && (pageDepth_ == 24 || pageDepth_ == 32)) {
      const std::uint8_t former = pageDepth_;
      pageDepth_ = OtherTrueColourDepth(pageDepth_);
      made = fullscreenPage_->Create(hwnd, fsx, fsy, pageDepth_);
      if (!made) pageDepth_ = former;
    }
    if (made) {
      // The window's size is put aside before the mode's size overwrites it. A window of 800 by
      // 600 going to 640 by 480 leaves 800 by 600 in the windowed keys, and the branch below reads
      // them on the way back.
      settings_.SetVarI("windowed_resx", settings_.GetVarI("resx"));
      settings_.SetVarI("windowed_resy", settings_.GetVarI("resy"));
      settings_.SetVarI("resx", fsx);
      settings_.SetVarI("resy", fsy);
      result = true;
    } else {
      fullscreen_ = false;
    }
  }
  // A test of its own, not an else: a failed full-screen attempt has just cleared the flag and
  // gets a window page here. The result is then that of the window page.
  if (!fullscreen_) {
    settings_.SetVarI("resx", settings_.GetVarI("windowed_resx"));
    settings_.SetVarI("resy", settings_.GetVarI("windowed_resy"));
    windowPage_ = new GDIPage();
    result = windowPage_->Create(hwnd, settings_.GetVarI("resx"), settings_.GetVarI("resy"), pageDepth_);
    const DWORD extra = (flags_ & FlagCaption) != 0 ? (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
                                                    : (WS_POPUP | WS_MINIMIZEBOX);
    SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | static_cast<LONG>(extra));
    // Windows caches the frame, so a changed style shows only after SWP_FRAMECHANGED; position,
    // size and order stay.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  // The font outlives page switches and is made only when missing.
  if (consoleFont_ == nullptr) CreateConsoleFont();
  return result;
}

void Rondel2d::DestroyPages() {
  delete windowPage_;
  windowPage_ = nullptr;
  delete fullscreenPage_;
  fullscreenPage_ = nullptr;
}

bool Rondel2d::ToggleFullscreen() {
  // Saved only while windowed; in full screen it would overwrite the placement to return to.
  if (!fullscreen_) KeepWindowPlacement();
  return SwitchPages(!fullscreen_);
}

void Rondel2d::KeepWindowPlacement() {
  savedPlacement_ = WINDOWPLACEMENT{};
  // GetWindowPlacement fails unless the length is filled in first.
  savedPlacement_.length = sizeof(WINDOWPLACEMENT);
  GetWindowPlacement(GetHWND(), &savedPlacement_);
}

bool Rondel2d::SwitchPages(bool fullscreen) {
  DestroyPages();
  // Set before CreatePages, which reads it and may set it back to false; the placement below goes
  // by the outcome, not by the wish.
  fullscreen_ = fullscreen;
  const bool result = CreatePages();
  if (pageDepth_ <= 8) PaletteToPages();
  if (!fullscreen_) SetWindowPlacement(GetHWND(), &savedPlacement_);
  // Fetched only now, because restoring the placement can raise WM_SIZE, which rebuilds the pages
  // of a sizeable window.
  GFXPage* page = GetPage();
  // A listener may destroy the frame, so no member is touched after this call.
  SendEvent("rondel", RondelEvent::DisplayChanged, page != nullptr ? page->Depth() : 0, 0, 0, 0);
  return result;
}

LRESULT Rondel2d::HandlerProc2d(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<Rondel2d*>(self)->WindowProc2d(hwnd, message, wParam, lParam);
}

LRESULT Rondel2d::WindowProc2d(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The settings' listeners and the bus's may destroy the frame.
  const Vek::Watch lives(frameLife_);
  switch (message) {
    case WM_SIZE:
      // Only a sizeable window follows its new size; otherwise the page keeps the size it was made
      // with.
      if (!fullscreen_ && (flags_ & FlagSizeable) != 0) {
        DestroyPages();
        // The client size comes packed in lParam: 0x01E00280 is 0x280 = 640 wide and 0x1E0 = 480
        // high.
        const int width = LOWORD(static_cast<DWORD_PTR>(lParam));
        const int height = HIWORD(static_cast<DWORD_PTR>(lParam));
        // Both keys are set because CreatePages copies the windowed size over the current one;
        // with only resx changed, the old width would come back.
        for (const char* name : {"resx", "windowed_resx"}) {
          settings_.SetVarI(name, width);
          if (!lives.Lives()) return 0;
        }
        for (const char* name : {"resy", "windowed_resy"}) {
          settings_.SetVarI(name, height);
          if (!lives.Lives()) return 0;
        }
        CreatePages();
        if (pageDepth_ <= 8) PaletteToPages();
        SendEvent("rondel", RondelEvent::DisplayChanged, 0, 0, 0, 0);
        if (!lives.Lives()) return 0;
      }
      break;
    case WM_PAINT:
      if (!fullscreen_) {
        if (windowPage_ != nullptr) {
          // Drawing happens elsewhere; a paint only copies the finished page to the window.
          windowPage_->Display(true, false, nullptr, nullptr, false);
        } else {
          // Nothing to copy; the window is validated so no paint stays due.
          ValidateRect(hwnd, nullptr);
        }
        return 0;
      }
      break;
    // The pages go before the default handling of WM_CLOSE destroys the window they were made for.
    case WM_CLOSE: DestroyPages(); break;
    default: break;
  }
  return handlers_.CallNext(hwnd, message, wParam, lParam);
}

// Global events.

void Rondel2d::ChangeStateByName(const Vek::string& text) {
  const unsigned open = text.Find('(');
  Vek::string name = text;
  GameState::ParameterMap parameters;
  if (open != Vek::string::npos) {
    name = text.SubString(0, open);
    const unsigned close = text.Find(')', open);
    if (close != Vek::string::npos && close > open) {
      const Vek::string inner = text.SubString(open + 1, close - open - 1);
      unsigned start = 0;
      while (true) {
        const unsigned comma = inner.Find(',', start);
        // The last piece has no comma behind it and runs to the end of the inner text.
        const unsigned end = comma == Vek::string::npos ? inner.Length() : comma;
        Vek::string piece = inner.SubString(start, end - start);
        unsigned first = 0;
        unsigned last = piece.Length();
        while (first < last && piece[first] == ' ') ++first;
        while (last > first && piece[last - 1] == ' ') --last;
        piece = piece.SubString(first, last - first);
        const unsigned equals = piece.Find('=');
        if (equals != Vek::string::npos) parameters[piece.SubString(0, equals)] = piece.SubStringFrom(equals + 1);
        if (comma == Vek::string::npos) break;
        start = comma + 1;
      }
    }
  }
  ICloneAble* made = CloneFactory::Instance().CreateInstance(name);
  auto* state = dynamic_cast<GameState*>(made);
  // Covers both an unknown name and a registered class that is no GameState; deleting null does
  // nothing.
  if (state == nullptr) {
    delete made;
    LogWarningToViewer("OsFrameApp: Trying to change to unregistered state %s", name.CStr());
    return;
  }
  // Set before the change, so the state has its parameters when it is handed over.
  state->Parameters = parameters;
  ChangeState(state);
}

// Param1, when not zero, is a pointer to a ready state and goes before the text. A change with
// neither pointer nor text pops the current state; a push with neither does nothing. The ids are
// given out at run time, hence no switch.
void Rondel2d::ProcessEvent(const tGlobalEvent& event) {
  if (event.Type == changeStateId_) {
    if (event.Param1 != 0) {
      ChangeState(reinterpret_cast<GameState*>(event.Param1));
    } else if (event.Text.Length() == 0) {
      PopState();
    } else {
      ChangeStateByName(event.Text);
    }
  } else if (event.Type == pushStateId_) {
    if (event.Param1 != 0) {
      PushState(reinterpret_cast<GameState*>(event.Param1));
    } else if (event.Text.Length() != 0) {
      // A push takes the whole text as the class name; parameters in brackets are understood only
      // by a change.
      ICloneAble* made = CloneFactory::Instance().CreateInstance(event.Text);
      auto* state = dynamic_cast<GameState*>(made);
      if (state == nullptr) {
        delete made;
        LogWarningToViewer("Rondel2d: Trying to push unregistered state %s", event.Text.CStr());
        return;
      }
      PushState(state);
    }
  } else if (event.Type == popStateId_) {
    PopState();
  } else if (event.Type == shutDownId_) {
    PostClose();
  } else if (event.Type == toggleWindowId_) {
    ToggleFullscreen();
  }
}

// The main loop.

bool Rondel2d::Start() {
  // Clears what an earlier run left, such as the window class, whose name must be free for Create.
  Shutdown();
  instance_ = GetModuleHandleA(nullptr);
  // Joined before Init, so events posted during start-up already reach the frame's own queue.
  EventProducer<RondelEvent>::AddListener(static_cast<EventListener<RondelEvent>*>(this));
  if (!Init()) {
    Shutdown();
    return false;
  }
  // The application may settle its full-screen mode once the frame exists
  // (the game stores 640 by 480 then): a full-screen start shows that mode,
  // as Alt+Enter would.
  if (fullscreenStart_ &&
      (settings_.GetVarI("fs_resx") != startModeX_ || settings_.GetVarI("fs_resy") != startModeY_)) {
    // If the start fell back to a window, its placement is saved first; in full screen the one
    // worked out by Create still holds.
    if (!fullscreen_) KeepWindowPlacement();
    SwitchPages(true);
  }
  return true;
}

int Rondel2d::Run() {
  // After a failed start the "Application" entry stays until the destructor removes it.
  if (!Start()) return 1;
  while (!quitting_) {
    if (!RunPass()) break;
  }
  // The application ends first, while the pages and the input service still exist.
  Exit();
  Shutdown();
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  env->RemoveService("Application");
  env->RemoveService("GUI");
  return static_cast<int>(lastMessageParam_);
}

bool Rondel2d::RunPass() {
  if (!active_) {
    // The game stands still: one message is waited for and dispatched.
    MSG msg{};
    // Blocks until a message comes, so an inactive game uses no processor time.
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    lastMessageParam_ = msg.wParam;
    if (got == 0) return false;
    // Messages without a window have no parent to ask. One that the dialog code has consumed must
    // not be dispatched a second time.
    if (msg.hwnd == nullptr || !IsDialogMessageA(GetParent(msg.hwnd), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return true;
  }
  PumpMessages();
  if (input_ != nullptr) {
    if (InputKeyPressedOnce(IDB_F11)) ToggleConsole();
    if (InputKeyPressedOnce(IDB_F3)) SaveScreenshot(AppFile("shot.igf").CStr());
    const bool alt = InputAltPressed();
    if (alt && !altWasDown_) {
      // An Enter pressed and let go before Alt went down is no part of
      // Alt+Enter: nobody claimed its press, which would otherwise switch now.
      if (!InputKeyDown(IDB_RETURN)) InputKeyPressedOnce(IDB_RETURN);
      if (!InputKeyDown(IDB_NUMPADENTER)) InputKeyPressedOnce(IDB_NUMPADENTER);
    }
    altWasDown_ = alt;
    // The second key is not asked when the first one answers, so its press may still be waiting at
    // this point.
    if (alt && (InputKeyPressedOnce(IDB_RETURN) || InputKeyPressedOnce(IDB_NUMPADENTER))) {
      // An Enter pressed earlier without Alt and claimed by nobody is still
      // pending; it goes with this switch, or the next pass would switch back.
      InputKeyPressedOnce(IDB_RETURN);
      InputKeyPressedOnce(IDB_NUMPADENTER);
      ToggleFullscreen();
    }
  }
  RunSteps();
  // A step may have closed the window, so nothing is drawn; Run sees the flag and leaves its loop.
  if (quitting_) return true;
  DrawAndPresent();
  return true;
}

// Looks without removing, so GetMessageA is called only when something waits and does not block.
// The loop ends when the queue is empty, which is why WM_PAINT has to validate the window: an
// unvalidated one would bring paints without end.
void Rondel2d::PumpMessages() {
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    lastMessageParam_ = msg.wParam;
    if (got == 0) break;
    if (msg.hwnd == nullptr || !IsDialogMessageA(GetParent(msg.hwnd), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void Rondel2d::RunSteps() {
  Dispatch bracket(*this);
  // While paused, posted frame events and input are still worked off, but the global queue waits
  // and the step clock stands still.
  if (quitting_ || (flags_ & FlagPaused) != 0) {
    ProcessListenerQueues();
    UpdateInput();
    return;
  }
  // The step clock and the tick count it is compared with are plain
  // millisecond counts, the tick count carried on past its wrap: the wrap
  // costs no steps, and a step clock ahead of the count (a step made the
  // steps longer) is a wait, not a backlog.
  auto elapsedSince = [this]() { return StepClockTicks() - lastStepTime_; };
  const int maxUpdates = settings_.GetVarI("maxupdates");
  double stepLength = GetFrameTime();
  int steps = 0;
  while (elapsedSince() > stepLength) {
    // Limits the catching up after a long stall or a pause: with maxupdates at 20, the 21st round
    // makes no step but sets the clock to now and drops the backlog.
    if (++steps > maxUpdates) {
      lastStepTime_ = StepClockTicks();
      break;
    }
    // Events come before input and input before the step, so UpdateFixed sees the newest state of
    // both.
    ProcessListenerQueues();
    EventQueue::Instance()->ProcessEvents();
    UpdateInput();
    UpdateFixed();
    ++stepCount_;
    // Read again because the step may have changed the setting; the clock moves on by the new
    // length.
    stepLength = GetFrameTime();
    lastStepTime_ += stepLength;
    if (quitting_) break;
  }
  // The first tick count at which the next step is due: a frame that shows
  // nothing new waits until then.
  const double due = std::floor(lastStepTime_ + stepLength) + 1.0;
  // Converting a double outside the integer's range is undefined, hence the test. The narrowing
  // keeps the low 32 bits, so 4294967300 becomes 4, a value in the range of the wrapped tick
  // count.
  if (due >= 0.0 && due < kTicksBeyond)
    Platform::Windows::WakeForWorkAt(static_cast<DWORD>(static_cast<std::uint64_t>(due)));
}

double Rondel2d::StepClockTicks() {
  const DWORD tick = GetTickCount();
  // The unsigned difference is right across the wrap: from 4294967290 to 10 it gives 16. This
  // holds as long as less than one full wrap, about 49.7 days, lies between two calls.
  ticks_ += static_cast<DWORD>(tick - lastTick_);
  lastTick_ = tick;
  return static_cast<double>(ticks_);
}

void Rondel2d::DrawAndPresent() {
  double dt = PerformanceTimer(PerformanceTimerCommand::ElapsedTime);
  // A long stall, such as time spent inactive, reaches UpdateFrame as 10 at most.
  if (dt > 10.0) dt = 10.0;
  const bool fullscreenPage = fullscreen_ && fullscreenPage_ != nullptr;
  // Only the full-screen page has a back buffer to lock; the window page can be drawn on at once.
  const bool locked = !fullscreenPage || fullscreenPage_->LockBackBuffer();
  GFXPage* page = GetPage();
  if (locked && page != nullptr && active_) {
    Dispatch bracket(*this);
    UpdateFrame(static_cast<float>(dt));
    DisplayFrame(page);
    // Puts the hotspot on the mouse position: mouse (100, 80) with hotspot (4, 2) draws the image
    // at (96, 78).
    if (cursorShown_) cursorImage_.PutImage(page, InputMouseX() - hotspotX_, InputMouseY() - hotspotY_, 0x1000);
    // Taken after the cursor and before the console, so the picture shows the first and not the
    // second.
    if (screenshotPending_) {
      screenshotPending_ = false;
      TakeScreenshot(screenshotName_.CStr());
    }
    if ((flags_ & FlagConsole) != 0) DrawConsole();
  }
  if (fullscreenPage) {
    // The buffer has to be unlocked before it can be brought to the screen.
    fullscreenPage_->UnlockBackBuffer();
    fullscreenPage_->GFXUpdate();
  } else if (IsWindow(GetHWND())) {
    // Nothing is copied here: the window is marked as due, and the WM_PAINT of a later pump copies
    // the page. FALSE asks for no erasing, which would flicker.
    InvalidateRect(GetHWND(), nullptr, FALSE);
  }
}
