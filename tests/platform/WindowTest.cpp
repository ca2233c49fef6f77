/*
 * Exercises the layer's window calls against a single test class whose procedure can be steered
 * from each test. A test puts a lambda into the shared g_handler, then creates, sends to or
 * destroys windows; TestProc passes the messages to that lambda, or to DefWindowProcA while none
 * is set. MessageCapture gives the order in which messages were sent, while the handler shows what
 * they carried and decides the answers. A handler set before Create also sees the creation
 * messages; one set afterwards sees only later traffic.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace {

// What the test procedure does with a message; null hands it to DefWindowProcA.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> g_handler;

LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_handler) return g_handler(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestProc;
    // Room for two LONG_PTR values per window. With 8-byte values the offsets 0 and 8 are valid
    // and 16 is the first one past the end, which PerWindowValues relies on.
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = "TestClass";
    atom_ = RegisterClassA(&wc);
    // A name that is still registered is refused, so this holds only if no earlier test's class is
    // left.
    ASSERT_NE(atom_, 0);
  }
  // Handlers capture locals of the test body by reference, so none may stay installed once the
  // body has returned.
  void TearDown() override { g_handler = nullptr; }

  // With a parent the window becomes a WS_CHILD, otherwise a top-level one. The fixed position and
  // size are what the creation test compares against.
  static HWND Create(const char* title, HWND parent = nullptr, LPVOID param = nullptr) {
    return CreateWindowExA(0, "TestClass", title, parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, parent,
                           nullptr, nullptr, param);
  }
  static std::vector<UINT> Numbers(const Platform::Test::MessageCapture& capture) {
    std::vector<UINT> numbers;
    for (const auto& m : capture.Messages()) numbers.push_back(m.message);
    return numbers;
  }

  ATOM atom_ = 0;
};

TEST_F(Windows, CreationSendsItsMessagesBeforeReturning) {
  int marker = 0;
  const CREATESTRUCTA* seen = nullptr;
  RECT calc{};
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) {
      seen = reinterpret_cast<const CREATESTRUCTA*>(l);
      EXPECT_EQ(seen->lpCreateParams, &marker);
      EXPECT_STREQ(seen->lpszName, "Main");
      EXPECT_EQ(seen->cx, 300);
      EXPECT_EQ(seen->y, 20);
      // The handle already counts as a window while CreateWindowExA is still running.
      EXPECT_TRUE(IsWindow(h));
    }
    if (m == WM_NCCALCSIZE) calc = *reinterpret_cast<const RECT*>(l);
    // The default answers let the creation go on; a FALSE to WM_NCCREATE or a -1 to WM_CREATE
    // would end it.
    return DefWindowProcA(h, m, w, l);
  };
  Platform::Test::MessageCapture capture;
  HWND hwnd = Create("Main", nullptr, &marker);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(Numbers(capture), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  EXPECT_EQ(calc.left, 10);
  // WM_NCCALCSIZE carries edges, not a size: top 20 plus height 200 gives a bottom of 220.
  EXPECT_EQ(calc.bottom, 220);
  char title[16];
  // The returned length leaves out the terminating null, so "Main" gives 4.
  EXPECT_EQ(GetWindowTextA(hwnd, title, sizeof(title)), 4);
  EXPECT_STREQ(title, "Main");
}

TEST_F(Windows, DestructionOrderAndHandlesNeverReused) {
  HWND parent = Create("Parent");
  HWND child = Create("Child", parent);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  // Started after both windows exist, so that their creation messages stay out of the order
  // compared below.
  Platform::Test::MessageCapture capture;
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& m : capture.Messages()) order.emplace_back(m.hwnd, m.message);
  // WM_DESTROY goes from the parent down and WM_NCDESTROY from the child up, so a parent can still
  // reach its children in its own WM_DESTROY.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // A new window must not take over a dead one's handle, or a stale handle kept somewhere would
  // suddenly name a stranger.
  HWND next = Create("Next");
  EXPECT_NE(next, parent);
  EXPECT_NE(next, child);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(nullptr));
}

// How far the creation had come decides the clean-up: a window refused at WM_NCCREATE gets
// WM_NCDESTROY alone, one refused at WM_CREATE gets WM_DESTROY first.
TEST_F(Windows, RefusedCreation) {
  struct Case {
    UINT refuse;
    LRESULT answer;
    std::vector<UINT> after;  // messages following the refused one
  } cases[] = {
      {WM_NCCREATE, FALSE, {WM_NCDESTROY}},
      {WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refuse);
    g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      return m == c.refuse ? c.answer : DefWindowProcA(h, m, w, l);
    };
    Platform::Test::MessageCapture capture;
    EXPECT_EQ(Create("Refused"), nullptr);
    std::vector<UINT> numbers = Numbers(capture);
    // Only the tail after the refused message is compared. For WM_CREATE the list is WM_NCCREATE,
    // WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY, so the match is at index 2 and two
    // messages remain.
    auto at = std::find(numbers.begin(), numbers.end(), c.refuse);
    ASSERT_NE(at, numbers.end());
    EXPECT_EQ(std::vector<UINT>(at + 1, numbers.end()), c.after);
    EXPECT_EQ(FindWindowA(nullptr, "Refused"), nullptr);
  }
  EXPECT_TRUE(UnregisterClassA("TestClass", nullptr));  // no window of the class is left
}

// A window that destroys itself during WM_CREATE must not come back as a dead handle: the caller
// gets null although the handler never answers -1 itself.
TEST_F(Windows, DestroyedInsideCreate) {
  g_handler = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) DestroyWindow(h);
    return DefWindowProcA(h, m, w, l);
  };
  EXPECT_EQ(Create("Gone"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Gone"), nullptr);
}

TEST_F(Windows, FindWindowByTitleAndClass) {
  HWND older = Create("Logwell V2");
  HWND newer = Create("Logwell V2");
  HWND other = Create("Other");
  Create("Inner", other);
  // Of two equal titles the window created last is found first; once it is destroyed, the older
  // one turns up.
  EXPECT_EQ(FindWindowA(nullptr, "Logwell V2"), newer);
  EXPECT_EQ(FindWindowA(nullptr, "logwell v2"), newer);
  EXPECT_EQ(FindWindowA("testclass", "Other"), other);
  // The class may be given by name, whatever its case, or by the atom its registration returned.
  EXPECT_EQ(FindWindowA(MAKEINTATOM(atom_), "Other"), other);
  EXPECT_EQ(FindWindowA("NoClass", "Other"), nullptr);
  // The whole title has to match; a leading part is not enough.
  EXPECT_EQ(FindWindowA(nullptr, "Logwell"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Inner"), nullptr);  // children are not top-level
  DestroyWindow(newer);
  EXPECT_EQ(FindWindowA(nullptr, "Logwell V2"), older);
}

TEST_F(Windows, SendMessageCallsTheProcedureAtOnce) {
  std::string received;
  ULONG_PTR dwData = 0;
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_COPYDATA) return DefWindowProcA(h, m, w, l);
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    dwData = cds->dwData;
    received.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return 42;
  };
  HWND hwnd = Create("Viewer");
  char text[] = "abc";
  // sizeof(text) counts the terminating null, so four bytes travel, and the all-ones dwData shows
  // that no upper bits are cut off.
  COPYDATASTRUCT cds{~ULONG_PTR{0}, sizeof(text), text};
  EXPECT_EQ(SendMessageA(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 42);
  // The explicit length keeps the null in the expected string; built from the literal alone it
  // would end after "abc".
  EXPECT_EQ(received, std::string("abc\0", 4));
  EXPECT_EQ(dwData, ~ULONG_PTR{0});

  DestroyWindow(hwnd);
  // Cleared first, so the code read below can only come from the failed send.
  SetLastError(0);
  EXPECT_EQ(SendMessageA(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// No handler is set here, so TestProc hands everything to DefWindowProcA.
TEST_F(Windows, DefaultProcedure) {
  HWND hwnd = Create("Closable");
  EXPECT_EQ(DefWindowProcA(hwnd, WM_NCCREATE, 0, 0), TRUE);
  EXPECT_EQ(DefWindowProcA(hwnd, WM_SYSKEYDOWN, 0x12, 0), 0);
  Platform::Test::MessageCapture capture(hwnd);
  EXPECT_EQ(SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  // One SC_CLOSE sets off the whole chain: the default procedure turns it into WM_CLOSE, and its
  // answer to WM_CLOSE is to destroy the window.
  EXPECT_EQ(Numbers(capture), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Windows, ClassRules) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TestProc;
  // Class names ignore case, so this one collides with the fixture's "TestClass".
  wc.lpszClassName = "TESTCLASS";
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  wc.lpfnWndProc = nullptr;
  // An unused name, so that the missing procedure is the only reason left for a refusal.
  wc.lpszClassName = "Fresh";
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  HWND hwnd = Create("Holder");
  EXPECT_FALSE(UnregisterClassA("TestClass", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassA("TestClass", nullptr));
  EXPECT_FALSE(UnregisterClassA("TestClass", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  // "NoClass" is only the title here. Create still asks for "TestClass", which has just been
  // unregistered.
  EXPECT_EQ(Create("NoClass"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Windows, InjectedCreationFailure) {
  // The fault is used up by one call: the first Create fails before any message is sent, the
  // second succeeds.
  Platform::Faults::Fail("CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY);
  Platform::Test::MessageCapture capture;
  EXPECT_EQ(Create("Main"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_NE(Create("Main"), nullptr);
}

TEST_F(Windows, PerWindowValues) {
  g_handler = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // WM_NCCREATE is the first message, so the pointer stored here is available to every later
    // one.
    if (m == WM_NCCREATE)
      SetWindowLongPtrA(h, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams));
    return DefWindowProcA(h, m, w, l);
  };
  int owner = 0;
  HWND hwnd = Create("Owned", nullptr, &owner);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&owner));
  // The setter returns the previous value, and extra bytes start out as zero.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, sizeof(LONG_PTR), -5), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, sizeof(LONG_PTR)), -5);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 2 * sizeof(LONG_PTR)), 0);  // past the extra bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWL_STYLE), static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));

  // A lambda converts to a plain WNDPROC only if it captures nothing, so the counter has to be
  // static.
  static int replaced;
  replaced = 0;  // the test may run more than once in a process
  WNDPROC other = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++replaced; };
  auto old = SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(other));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&TestProc));
  // The replacement answers with its own count, so 1 means it ran exactly once since the swap.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 1);
}

TEST_F(Windows, PostedMessagesWaitForDispatch) {
  HWND hwnd = Create("Queue");
  std::vector<UINT> got;
  // Set after Create, so the creation messages do not end up in `got`.
  g_handler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    got.push_back(m);
    return DefWindowProcA(h, m, w, l);
  };
  EXPECT_TRUE(PostMessageA(hwnd, WM_USER, 1, 2));
  EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 1, 0, 0));
  EXPECT_TRUE(got.empty());
  MSG msg{};
  // The filter looks past the older WM_USER, and PM_NOREMOVE leaves both messages queued for the
  // loop below, which still gets them in posting order.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_USER + 1}));
  DestroyWindow(hwnd);
  EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

}  // namespace
