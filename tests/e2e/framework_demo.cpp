// A small application on the framework: it opens its window on the SDL host,
// loads the sound and input plug-ins from its folder, plays a sound at the
// start and again when the bound key (space) is pressed, and then ends.
//
// usage: framework_demo WORKDIR
// It writes WORKDIR/ready once the window shows and the plug-ins are loaded,
// and prints what happened. Exit code 0 when the sound and input plug-ins
// were loaded, the start sound played and the key was seen through the input
// plug-in (within a minute).
//
// The host shows a window once it has a picture, so the demo paints its
// client area (grey) right after making the window and on every WM_PAINT.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/Win32Window.h"
#include "gamebase/Framework.h"
#include "platform/Start.h"
#include "platform/Windows.h"

namespace {

constexpr std::uint32_t kJump = 1;            // the application's binding id
constexpr std::uint32_t kSpaceScanCode = 57;  // DirectInput's number of the space bar

class Demo : public Vek::Gamebase::Framework {
 public:
  explicit Demo(std::string workDir) : workDir_(std::move(workDir)) {}

  bool Initialize() override {
    WindowSettings().Caption = "Framework Demo";
    WindowSettings().Width = 320;
    WindowSettings().Height = 200;
    Ostra::tAppWindowCreate create;
    create.Width = WindowSettings().Width;
    create.Height = WindowSettings().Height;
    create.Caption = WindowSettings().Caption.CStr();
    if (!AppWindow().Create(create)) return false;
    Paint();
    Startup();
    if (Sound() == &OsNullSound::Instance() || !Input()) return false;
    SetBinding(kJump, Input()->MapKeyToVKey(kSpaceScanCode));
    // A tenth of a second of a square wave.
    std::vector<std::int16_t> tone(2205);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 25) % 2 ? 6000 : -6000;
    sound_ = Sound()->CreateSound(1, 22050, 2, 16, tone.data(), static_cast<std::uint32_t>(tone.size() * 2), false, 1);
    startPlayed_ = sound_ != 0 && Sound()->Play(sound_, 0);
    std::ofstream(workDir_ + "/ready") << "ready\n";
    return true;
  }

  void OnPaint() override { Paint(); }

  bool Update() override {
    Input()->Update();
    if (IsBoundKeyPressedOnce(kJump)) {
      keySeen_ = true;
      Sound()->Play(sound_, 0);
      RequestExit(0);
    }
    return true;
  }

  std::int32_t Run() override {
    if (!Initialize()) {
      std::printf("set-up failed (sound %s, input %s)\n", Sound() == &OsNullSound::Instance() ? "silent" : "loaded",
                  Input() ? "loaded" : "missing");
      ShutdownPlugins();
      return 1;
    }
    const DWORD start = GetTickCount();
    while (!ExitRequested() && GetTickCount() - start < 60000) {
      PumpMessages();
      Update();
      Sleep(10);
    }
    // The sound ends, then what is queued of it reaches the output.
    const DWORD end = GetTickCount();
    while (sound_ != 0 && Sound()->IsPlaying(sound_) && GetTickCount() - end < 5000) {
      PumpMessages();
      Sleep(10);
    }
    const DWORD ended = GetTickCount();
    while (GetTickCount() - ended < 500) {
      PumpMessages();
      Sleep(10);
    }
    std::printf("start sound %s, key %s\n", startPlayed_ ? "played" : "not played",
                keySeen_ ? "seen through the input plug-in" : "not seen");
    ShutdownPlugins();
    return startPlayed_ && keySeen_ ? 0 : 1;
  }

 private:
  void Paint() {
    HWND hwnd = AppWindow().Handle();
    RECT client{};
    if (!hwnd || !GetClientRect(hwnd, &client)) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(hwnd, dc);
  }

  static void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  std::string workDir_;
  std::uint32_t sound_ = 0;
  bool startPlayed_ = false;
  bool keySeen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: framework_demo WORKDIR\n");
    return 2;
  }
  if (!Platform::Start()) return 1;
  Demo demo(argv[1]);
  return demo.Run();
}
