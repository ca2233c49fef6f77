/*
 * Runs windows of the layer through their life on the headless host: creation, showing,
 * activation, painting, hit testing and closing. The fixture registers a class whose procedure
 * counts paints and posts a quit on destruction; Make creates a window of it and Pump drives the
 * message loop. A MessageCapture records what the procedures are sent, so tests can compare the
 * order of messages as well as the resulting state. Some messages are sent inside a call such as
 * ShowWindow and others wait for Pump, and many checks depend on that difference.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Windows.h"
#include "platform/internal/Display.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/testing/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/Script.h"

namespace {

// Global because a window procedure has no access to the fixture. SetUp sets it back to 0.
int g_paints = 0;

// BeginPaint validates the window; without it WM_PAINT would stay pending and Pump would not come
// to an end. Destroying a window of this class posts a quit with code 7, which the next Pump may
// return.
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
    Platform::Test::ResetDisplay();
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = AppProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "FlowTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_paints = 0;
  }
  // Creates a hidden window with a client area of 640 by 300 for any style passed in, unless that
  // style has WS_VISIBLE. The rectangle starts at 0, so its left and top turn negative as the
  // frame is added, and the differences give the outer size.
  HWND Make(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, DWORD ex = WS_EX_CLIENTEDGE) {
    RECT r{0, 0, 640, 300};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    return CreateWindowExA(ex, "FlowTest", "Flow", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           nullptr, nullptr);
  }
  // Pumps as the main loop does; answers the WM_QUIT code or -1 when none came.
  int Pump() {
    MSG msg;
    // Peeking without removing makes sure GetMessageA has something to fetch and does not wait on
    // an empty queue.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // GetMessageA answers 0 for WM_QUIT, whose wParam holds the exit code.
      if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return -1;
  }
};

// Reduces a capture to its message numbers, in the order they came, so that a whole sequence can
// be compared at once.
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
  // The dialog frame and the client edge lie on both sides, hence the factor 2. The caption counts
  // once, in the height.
  EXPECT_EQ(outer.right - outer.left, 640 + 2 * (GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXEDGE)));
  EXPECT_EQ(outer.bottom - outer.top,
            300 + GetSystemMetrics(SM_CYCAPTION) + 2 * (GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYEDGE)));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Platform::Display::Current().desktopWidth);
  // A style change through GWL_STYLE changes the frame after SWP_FRAMECHANGED.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP);
  // The flags make the call ignore its position and size, so the outer size stays and the client
  // area takes over the space of the caption and the dialog frame. The client edge is an extended
  // style and remains.
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, outer.right - outer.left - 2 * GetSystemMetrics(SM_CXEDGE));
  DestroyWindow(w);
}

TEST_F(WindowManager, ShowActivatesBeforeItReturns) {
  HWND w = Make();
  // Starts after creation, so the messages of CreateWindowExA are not part of the expected list.
  Platform::Test::MessageCapture capture(w);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // ShowWindow answers whether the window was visible before, not whether it succeeded.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  // No Pump runs before the comparison: the whole sequence must have been sent within ShowWindow.
  const std::vector<UINT> expected = {WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE};
  EXPECT_EQ(Numbers(capture), expected);
  EXPECT_EQ(LOWORD(capture.Of(WM_ACTIVATE)[0].wParam), WA_ACTIVE);
  // WM_SIZE carries the client size, not the outer one.
  EXPECT_EQ(capture.Of(WM_SIZE)[0].lParam, MAKELPARAM(640, 300));

  // Minimising deactivates; showing again activates.
  capture.Clear();
  // CloseWindow minimises the window and does not destroy it, so the handle stays valid for the
  // restore below.
  CloseWindow(w);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_EQ(capture.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(capture.Of(WM_SIZE)[0].wParam, SIZE_MINIMIZED);
  // The 1 in the high word says that the window is minimised while it loses activation.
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

// What GetActiveWindow() answers while a window is told it lost activation.
std::vector<HWND> g_activeWhenDeactivated;

// Notes the active window at the very moment of deactivation, which a test could not see after
// ShowWindow has returned.
LRESULT CALLBACK DeactivationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) g_activeWhenDeactivated.push_back(GetActiveWindow());
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowManager, HidingAndMinimisingDeactivateInOneOrder) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DeactivationProc;
  wc.lpszClassName = "DeactivationTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "DeactivationTest", "D", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // The list is global and may hold entries from creating the window, so it is emptied before the
  // steps that are checked.
  g_activeWhenDeactivated.clear();
  ShowWindow(w, SW_SHOW);
  // Hiding adds the first entry and CloseWindow below the second. The window has to be shown again
  // in between, as an inactive one can't lose activation.
  ShowWindow(w, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ShowWindow(w, SW_SHOW);
  CloseWindow(w);
  // The active window is cleared before the window hears of it, either way.
  EXPECT_EQ(g_activeWhenDeactivated, (std::vector<HWND>{nullptr, nullptr}));
  DestroyWindow(w);
}

TEST_F(WindowManager, OnePaintPerInvalidationNoneOnceValidated) {
  HWND w = Make();
  ShowWindow(w, SW_SHOW);
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 1);  // the newly shown window
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 1);
  // Two invalidations before the next pump merge into one update region, so the count rises from 1
  // to 2, not to 3.
  InvalidateRect(w, nullptr, FALSE);
  InvalidateRect(w, nullptr, FALSE);
  PostMessageA(w, WM_USER, 0, 0);
  // The posted message comes first, then the one WM_PAINT.
  MSG msg;
  // Removed without being dispatched, which leaves the paint for the Pump that follows.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 2);
  InvalidateRect(w, nullptr, FALSE);
  // A null rectangle validates the whole window, which cancels the pending paint.
  ValidateRect(w, nullptr);
  EXPECT_EQ(Pump(), -1);
  EXPECT_EQ(g_paints, 2);
  DestroyWindow(w);
}

TEST_F(WindowManager, PaintErasesWithTheClassBrush) {
  // With no frame the client area fills the window, so the first and last pixel of the surface
  // both belong to it.
  HWND w = Make(WS_POPUP, 0);
  ShowWindow(w, SW_SHOW);
  Pump();
  const auto* surface = Platform::Display::FindWindowSurface(w);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->width, 640);
  // AppProc draws nothing itself, so the white can come from the class brush with which BeginPaint
  // erases.
  EXPECT_EQ(surface->pixels[0], 0xFFFFFFu);
  EXPECT_EQ(surface->pixels.back(), 0xFFFFFFu);
  DestroyWindow(w);
}

TEST_F(WindowManager, CloseDestroysAndQuitsWithTheCode) {
  HWND w = Make();
  ShowWindow(w, SW_SHOW);
  Pump();
  // Starts after the first Pump, so that WM_CLOSE is the first message it sees.
  Platform::Test::MessageCapture capture(w);
  // The default procedure answers WM_CLOSE by destroying the window, WM_DESTROY makes AppProc post
  // the quit, and Pump returns its 7.
  PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(Pump(), 7);
  EXPECT_FALSE(IsWindow(w));
  const auto numbers = Numbers(capture);
  // Guards the index size() - 2 below.
  ASSERT_GE(numbers.size(), 3u);
  EXPECT_EQ(numbers.front(), WM_CLOSE);
  EXPECT_EQ(numbers[numbers.size() - 2], WM_DESTROY);
  EXPECT_EQ(numbers.back(), WM_NCDESTROY);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Pump(), -1);  // the quit message comes once
}

TEST_F(WindowManager, QuitWaitsForThePostedQueue) {
  HWND w = Make();
  // Posted before WM_USER and yet delivered after it: a quit is held back until the posted
  // messages have been fetched.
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
  // The length has to be filled in before the call, as the structure's size is how its layout is
  // recognised.
  saved.length = sizeof saved;
  ASSERT_TRUE(GetWindowPlacement(w, &saved));
  EXPECT_EQ(saved.rcNormalPosition.left, 100);
  // Moves and resizes the window, so the restore has to bring back both the left edge at 100 and
  // the old width.
  SetWindowPos(w, nullptr, 0, 0, 640, 480, SWP_NOZORDER);
  ASSERT_TRUE(SetWindowPlacement(w, &saved));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, saved.rcNormalPosition.left);
  EXPECT_EQ(r.right, saved.rcNormalPosition.right);
  DestroyWindow(w);
}

TEST_F(WindowManager, MessageBoxesAreRecordedAndAnsweredOk) {
  // The records are shared by the process, so older boxes are dropped before counting.
  Platform::Test::MessageBoxes().clear();
  EXPECT_EQ(MessageBoxA(nullptr, "Couldn\xB4t create DirectDraw Object.", "Fehler/Error", MB_OK), IDOK);
  ASSERT_EQ(Platform::Test::MessageBoxes().size(), 1u);
  // The byte 0xB4 comes back as it was passed: the record keeps the program's own text and not a
  // UTF-8 conversion.
  EXPECT_EQ(Platform::Test::MessageBoxes()[0].text, "Couldn\xB4t create DirectDraw Object.");
  EXPECT_EQ(Platform::Test::MessageBoxes()[0].caption, "Fehler/Error");
}

TEST_F(WindowManager, CursorsAndIcons) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  // Loading a standard cursor twice gives the same handle, so handles can be compared to tell
  // cursors apart.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  SetCursor(arrow);
  // SetCursor answers the cursor it replaces.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4321)), nullptr);  // not in the table
  HWND w = Make(WS_POPUP, 0);
  // A window without a frame has its client origin at its own corner, so the screen point (15, 30)
  // becomes (5, 10).
  SetWindowPos(w, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetCursorPos(15, 30);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 10);
  DestroyWindow(w);
}

TEST_F(WindowManager, VisibleAtCreationIsShownAsByShowWindow) {
  for (bool atCreation : {true, false}) {
    SCOPED_TRACE(atCreation ? "WS_VISIBLE" : "ShowWindow");
    g_paints = 0;
    // Takes the messages of any window, because with WS_VISIBLE the showing happens before the
    // handle is known.
    Platform::Test::MessageCapture capture;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    HWND w = Make(atCreation ? style | WS_VISIBLE : style);
    ASSERT_NE(w, nullptr);
    if (!atCreation) {
      EXPECT_FALSE(IsWindowVisible(w));
      ShowWindow(w, SW_SHOW);
    }
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    std::vector<UINT> after;
    bool created = false;
    for (const auto& m : capture.Messages()) {
      if (created) after.push_back(m.message);
      // Set after the test above, so WM_CREATE itself and what came before it stay out of the
      // list. What remains must be the same for both ways of showing.
      created = created || m.message == WM_CREATE;
    }
    const std::vector<UINT> shown = {WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE};
    EXPECT_EQ(after, shown);
    EXPECT_EQ(capture.Of(WM_SIZE)[0].lParam, MAKELPARAM(640, 300));
    RECT update{};
    // The whole client area is waiting to be painted before any message has been pumped.
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.right, 640);
    EXPECT_EQ(update.bottom, 300);
    Pump();
    EXPECT_EQ(g_paints, 1);
    DestroyWindow(w);
    // Fetching the quit here also keeps it from ending a Pump of the next round.
    EXPECT_EQ(Pump(), 7);  // the quit the procedure posted on WM_DESTROY
  }
}

TEST_F(WindowManager, WindowEdgeAddsNoSize) {
  for (DWORD style :
       {WS_VISIBLE | WS_CAPTION | WS_SYSMENU, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX}) {
    RECT r{0, 0, 640, 300};
    // The size is worked out with WS_EX_WINDOWEDGE but the window is created without it. The
    // client area comes out at 640 by 300 only if that style adds nothing.
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_WINDOWEDGE);
    HWND w = CreateWindowExA(0, "FlowTest", "Edge", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 300);
    DestroyWindow(w);
  }
}

TEST_F(WindowManager, HitTestsAndTheCursorOfTheClientArea) {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  EXPECT_EQ(GetCursor(), arrow);  // until a program sets another
  WNDCLASSA wc{};
  // With the default procedure as the window's own, the answers below are those of the layer
  // itself.
  wc.lpfnWndProc = DefWindowProcA;
  wc.hCursor = cross;
  wc.lpszClassName = "CursorTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // Frame 3 and client edge 2 on each side, the caption of 19 above: the
  // window spans 650 by 329 from (100, 50), the client starts at (105, 74).
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  HWND w = CreateWindowExA(WS_EX_CLIENTEDGE, "CursorTest", "", style, 100, 50, 650, 329, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  struct Hit {
    POINT screen;
    LRESULT expected;
  };
  // The client area covers x from 105 to 744 and y from 74 to 373, the window x from 100 to 749
  // and y from 50 to 378. Points on the last pixel inside and the first one outside catch an error
  // by one. Row 73 is the client edge between caption and client area, and so counts as border.
  const Hit hits[] = {
      {{105, 74}, HTCLIENT},   {{744, 373}, HTCLIENT}, {{120, 55}, HTCAPTION},
      {{120, 73}, HTBORDER},   {{101, 150}, HTBORDER}, {{99, 150}, HTNOWHERE},
      {{750, 150}, HTNOWHERE}, {{200, 376}, HTBORDER}, {{200, 379}, HTNOWHERE},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(testing::Message() << h.screen.x << "," << h.screen.y);
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(h.screen.x, h.screen.y)), h.expected);
  }

  // A mouse move asks what is under the point and lets the window set the
  // cursor before the move itself arrives.
  Platform::Test::MessageCapture capture(w);
  // The event gives the point in client coordinates. The hit test gets it in screen coordinates:
  // 105 + 7 and 74 + 8 make (112, 82).
  Platform::Internal::ScriptEvent(
      Platform::Host::MouseEvent(Platform::Host::HostEvent::Kind::MouseMove, w, POINT{7, 8}));
  Pump();
  std::vector<UINT> order;
  for (const auto& m : capture.Messages())
    if (m.message == WM_NCHITTEST || m.message == WM_SETCURSOR || m.message == WM_MOUSEMOVE) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
  EXPECT_EQ(capture.Of(WM_NCHITTEST)[0].lParam, MAKELPARAM(112, 82));
  EXPECT_EQ(capture.Of(WM_SETCURSOR)[0].wParam, reinterpret_cast<WPARAM>(w));
  // The low word is the result of the hit test, the high word the message that caused the
  // question.
  EXPECT_EQ(capture.Of(WM_SETCURSOR)[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_TRUE(Platform::Windows::CursorVisible());

  // Outside the client area the default procedure leaves the cursor alone.
  SetCursor(arrow);
  EXPECT_EQ(DefWindowProcA(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), FALSE);
  EXPECT_EQ(GetCursor(), arrow);
  // A class without a cursor leaves it too, yet the client area is handled.
  HWND plain = Make(WS_POPUP, 0);
  // TRUE says the message was dealt with, even though there was no class cursor to set.
  EXPECT_EQ(DefWindowProcA(plain, WM_SETCURSOR, reinterpret_cast<WPARAM>(plain), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(GetCursor(), arrow);

  // Seen while a cursor is set and the show count is not below 0.
  SetCursor(nullptr);
  EXPECT_FALSE(Platform::Windows::CursorVisible());
  SetCursor(arrow);
  // The show count starts at 0, so one hide gives -1, and the ShowCursor(TRUE) below brings it
  // back to 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(Platform::Windows::CursorVisible());
  ShowCursor(TRUE);
  EXPECT_TRUE(Platform::Windows::CursorVisible());
  DestroyWindow(plain);
  DestroyWindow(w);
  // A class can be removed once its windows are gone, so this has to follow the DestroyWindow
  // calls.
  UnregisterClassA("CursorTest", nullptr);
}

}  // namespace
