// A small program of the end-to-end test built on the 2D application frame:
// it runs the frame's main loop on the real host and follows the same steps
// as the window demo, so the same driver scripts check it.
//
//   e2e_frame_demo windowed   DIR   the frame's windowed picture
//   e2e_frame_demo fullscreen DIR   the windowed picture, the frame switched
//                                   to full screen, then back to the window
//   e2e_frame_demo keys       DIR   the splash until the driver's go-ahead,
//                                   then the frame's own Run, played by the
//                                   driver's keys until the console's "quit";
//                                   DIR/store holds "marker=<value>" of the
//                                   frame's store whenever it changes
//
// Exit code 0 on success, 77 when built without the real host, 1 with a
// message on any failure.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/Windows.h"
#include "shell/Rondel2d.h"
#include "tests/e2e/DemoSteps.h"
#include "tests/e2e/Pictures.h"
#include "tests/e2e/SdlOnly.h"

namespace {

namespace fs = std::filesystem;
namespace Pictures = E2E::Pictures;

constexpr std::uint16_t kIconId = 101;

int Fail(const char* what) {
  std::fprintf(stderr, "e2e_frame_demo: %s\n", what);
  return 1;
}

class DemoFrame : public Rondel2d {
 public:
  // With a folder, Init keeps the splash up (as a long load would) until the
  // driver has seen it, and the frame's store is reported there.
  explicit DemoFrame(fs::path keysDir = {}) : keysDir_(std::move(keysDir)) {}

  bool Init() override {
    // As Run does before it calls Init.
    instance_ = GetModuleHandleA(nullptr);
    applicationName_ = Pictures::kTitle;
    iconId_ = kIconId;
    if (!Create2d(Pictures::kWindowWidth, Pictures::kWindowHeight, Pictures::kFullscreenDepth, Rondel::FlagCaption)) {
      Fail("the frame did not start");
      return false;
    }
    Settings().SetVarI("fs_resx", Pictures::kFullscreenWidth);
    Settings().SetVarI("fs_resy", Pictures::kFullscreenHeight);
    if (FindWindowA("RondelClass", Pictures::kTitle) != GetHWND()) {
      Fail("no window of class RondelClass");
      return false;
    }
    if (keysDir_.empty()) return true;
    // Loading: as a program that loads its data here, no message is
    // dispatched (a paint would show the page, not yet drawn, over the
    // splash) and no pass runs.
    if (!E2E::Hold(keysDir_, "splash", [] { return true; })) {
      Fail("no go-ahead for the splash");
      return false;
    }
    return true;
  }
  void Exit() override { ReportStore(); }
  void UpdateFixed() override {}
  // Every drawn frame, also while the open console pauses the steps.
  void UpdateFrame(float elapsed) override {
    UpdateStates(elapsed);
    ReportStore();
  }
  void DisplayFrame(Vek::Graphic::GFXPage* page) override {
    E2E::DrawCells(*page, IsFullscreen() ? Pictures::Fullscreen() : Pictures::Windowed());
  }
  using RDGameStateManager<Vek::Graphic::GFXPage>::HandleEvent;
  bool HandleEvent(const RondelEvent&) override { return false; }

  // One pass of the loop; a pass while the window is not active would wait
  // for a message, so then only what is queued is dispatched.
  bool Pump() {
    if (IsActive()) return RunPass() && !IsQuitting();
    return DispatchQueued() && !IsQuitting();
  }

 private:
  // Dispatches what is queued; false at the quit message.
  static bool DispatchQueued() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return true;
  }

  void ReportStore() {
    if (keysDir_.empty()) return;
    const std::string marker = std::string("marker=") + GetVar("marker").CStr();
    if (marker == reported_) return;
    E2E::WriteWhole(keysDir_ / "store", marker + '\n');
    reported_ = marker;
  }

  fs::path keysDir_;
  std::string reported_;
};

int Run(bool fullscreen, const fs::path& dir) {
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");
  E2E::RegisterIcon(kIconId);
  DemoFrame frame;
  if (!frame.Init()) return 1;
  auto pump = [&frame] { return frame.Pump(); };
  if (!E2E::Hold(dir, "windowed", pump)) return Fail("no go-ahead for the windowed picture");
  if (fullscreen) {
    if (!frame.ToggleFullscreen() || !frame.IsFullscreen()) return Fail("the frame did not switch to full screen");
    if (!E2E::Hold(dir, "fullscreen", pump)) return Fail("no go-ahead for the full-screen picture");
    if (!frame.ToggleFullscreen() || frame.IsFullscreen()) return Fail("the frame did not switch back");
    if (!E2E::Hold(dir, "back", pump)) return Fail("no go-ahead for the windowed picture after full-screen");
  }
  DestroyWindow(frame.GetHWND());
  frame.Shutdown();
  return 0;
}

// The frame's own main loop from start to end, its keys from the driver.
int RunKeys(const fs::path& dir) {
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");
  E2E::RegisterIcon(kIconId);
  DemoFrame frame(dir);
  const int result = frame.Run();
  if (result != 0) std::fprintf(stderr, "e2e_frame_demo: the frame's run answered %d\n", result);
  return result == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (E2E::BuiltWithoutSdl("e2e_frame_demo")) return E2E::kSkipped;
  const bool keys = argc == 3 && std::strcmp(argv[1], "keys") == 0;
  if (argc != 3 || (!keys && std::strcmp(argv[1], "windowed") != 0 && std::strcmp(argv[1], "fullscreen") != 0)) {
    std::fprintf(stderr, "usage: e2e_frame_demo windowed|fullscreen|keys DIR\n");
    return 2;
  }
  if (keys) return RunKeys(argv[2]);
  return Run(std::strcmp(argv[1], "fullscreen") == 0, argv[2]);
}
