#include "platform/Display.h"
#include "platform/Windows.h"
#include "platform/test/TestControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_paints = 0;

LRESULT CALLBACK AppProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      ++g_paints;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(7); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Display::ResetToDefaults();
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = AppProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "FlowTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_paints = 0;
  }
  HWND Make(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, DWORD ex = WS_EX_CLIENTEDGE) {
    RECT r{0, 0, 640, 300};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    return CreateWindowExA(ex, "FlowTest", "Flow", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           nullptr, nullptr);
  }
  // Pumps as the main loop does; answers the WM_QUIT code or -1 when none came.
  int Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return -1;
  }
};

std::vector<UINT> Numbers(const Platform::Test::MessageCapture& capture) {
  std::vector<UINT> out;
  for (const auto& m : capture.Messages()) out.push_back(m.message);
  return out;
}

TEST_F(WindowManager, ClientAreaMatchesTheAdjustedRectangle) {
  HWND w = Make();
  ASSERT_NE(w, nullptr);
  RECT client{}, outer{};
  ASSERT_TRUE(GetClientRect(w, &client));
  ASSERT_TRUE(GetWindowRect(w, &outer));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(outer.right - outer.left, 640 + 2 * (GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXEDGE)));
  EXPECT_EQ(outer.bottom - outer.top,
            300 + GetSystemMetrics(SM_CYCAPTION) + 2 * (GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYEDGE)));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Platform::Display::Current().desktopWidth);
  // A style change through GWL_STYLE changes the frame after SWP_FRAMECHANGED.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, outer.right - outer.left - 2 * GetSystemMetrics(SM_CXEDGE));
  DestroyWindow(w);
}

TEST_F(WindowManager, ShowActivatesBeforeItReturns) {
  HWND w = Make();
  Platform::Test::MessageCapture capture(w);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  const std::vector<UINT> expected = {WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE};
  EXPECT_EQ(Numbers(capture), expected);
  EXPECT_EQ(LOWORD(capture.Of(WM_ACTIVATE)[0].wParam), WA_ACTIVE);
  EXPECT_EQ(capture.Of(WM_SIZE)[0].lParam, MAKELPARAM(640, 300));

  // Minimising deactivates; showing again activates.
  capture.Clear();
  CloseWindow(w);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_EQ(capture.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(capture.Of(WM_SIZE)[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(capture.Of(WM_ACTIVATE)[0].wParam, MAKEWPARAM(WA_INACTIVE, 1));
  EXPECT_EQ(capture.Of(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));
  ASSERT_EQ(capture.Of(WM_KILLFOCUS).size(), 1u);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetActiveWindow(), w);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 640);
  DestroyWindow(w);
}

TEST_F(WindowManager, OnePaintPerInvalidationNoneOnceValidated) {
  HWND w = Make();
  ShowWindow(w, SW_SHOW);
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 1);  // the newly shown window
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 1);
  InvalidateRect(w, nullptr, FALSE);
  InvalidateRect(w, nullptr, FALSE);
  PostMessageA(w, WM_USER, 0, 0);
  // The posted message comes first, then the one WM_PAINT.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 2);
  InvalidateRect(w, nullptr, FALSE);
  ValidateRect(w, nullptr);
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 2);
  DestroyWindow(w);
}

TEST_F(WindowManager, PaintErasesWithTheClassBrush) {
  HWND w = Make(WS_POPUP, 0);
  ShowWindow(w, SW_SHOW);
  Pump();
  const auto* surface = Platform::Display::FindWindowSurface(w);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->width, 640);
  EXPECT_EQ(surface->pixels[0], 0xFFFFFFu);
  EXPECT_EQ(surface->pixels.back(), 0xFFFFFFu);
  DestroyWindow(w);
}

TEST_F(WindowManager, CloseDestroysAndQuitsWithTheCode) {
  HWND w = Make();
  ShowWindow(w, SW_SHOW);
  Pump();
  Platform::Test::MessageCapture capture(w);
  PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(Pump(), 7);
  EXPECT_FALSE(IsWindow(w));
  const auto numbers = Numbers(capture);
  ASSERT_GE(numbers.size(), 3u);
  EXPECT_EQ(numbers.front(), WM_CLOSE);
  EXPECT_EQ(numbers[numbers.size() - 2], WM_DESTROY);
  EXPECT_EQ(numbers.back(), WM_NCDESTROY);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Pump(), -1);  // the quit message comes once
}

TEST_F(WindowManager, QuitWaitsForThePostedQueue) {
  HWND w = Make();
  PostQuitMessage(3);
  PostMessageA(w, WM_USER, 1, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(w);
}

TEST_F(WindowManager, PlacementSurvivesAStyleRoundTrip) {
  HWND w = Make();
  ShowWindow(w, SW_SHOW);
  SetWindowPos(w, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  WINDOWPLACEMENT saved{};
  saved.length = sizeof saved;
  ASSERT_TRUE(GetWindowPlacement(w, &saved));
  EXPECT_EQ(saved.rcNormalPosition.left, 100);
  SetWindowPos(w, nullptr, 0, 0, 640, 480, SWP_NOZORDER);
  ASSERT_TRUE(SetWindowPlacement(w, &saved));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, saved.rcNormalPosition.left);
  EXPECT_EQ(r.right, saved.rcNormalPosition.right);
  DestroyWindow(w);
}

TEST_F(WindowManager, MessageBoxesAreRecordedAndAnsweredOk) {
  Platform::Test::MessageBoxes().clear();
  EXPECT_EQ(MessageBoxA(nullptr, "Couldn\xB4t create DirectDraw Object.", "Fehler/Error", MB_OK), IDOK);
  ASSERT_EQ(Platform::Test::MessageBoxes().size(), 1u);
  EXPECT_EQ(Platform::Test::MessageBoxes()[0].text, "Couldn\xB4t create DirectDraw Object.");
  EXPECT_EQ(Platform::Test::MessageBoxes()[0].caption, "Fehler/Error");
}

TEST_F(WindowManager, CursorsAndIcons) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4321)), nullptr);  // not in the table
  HWND w = Make(WS_POPUP, 0);
  SetWindowPos(w, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetCursorPos(15, 30);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 10);
  DestroyWindow(w);
}

}  // namespace
