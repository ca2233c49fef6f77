#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Core.h"
#include "platform/Windows.h"
#include "tests/core/ViewerLog.h"

namespace {

constexpr UINT kTestMessage = WM_NCCREATE;  // DefWindowProcA answers it with TRUE

class SubclassManagerTest : public ::testing::Test {
 protected:
  struct Handler {
    std::string name;
    SubclassManagerTest* test;
    // Runs instead of passing the message on when set.
    std::function<LRESULT(Handler&, HWND, UINT, WPARAM, LPARAM)> body;
  };

  static LRESULT Proc(void* userData, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Handler& self = *static_cast<Handler*>(userData);
    self.test->trace.push_back(self.name);
    if (self.body) return self.body(self, hwnd, message, wParam, lParam);
    return self.test->chain.CallNext(hwnd, message, wParam, lParam);
  }
  static LRESULT OtherProc(void* userData, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Handler& self = *static_cast<Handler*>(userData);
    self.test->trace.push_back(self.name + "'");
    return self.test->chain.CallNext(hwnd, message, wParam, lParam);
  }

  Handler& Add(const std::string& name) {
    handlers.push_back(new Handler{name, this, nullptr});
    chain.AddHandler(name.c_str(), handlers.back(), &Proc);
    return *handlers.back();
  }
  LRESULT Send() { return chain.Dispatch(nullptr, kTestMessage, 0, 0); }

  void TearDown() override {
    for (Handler* h : handlers) delete h;
  }

  SubclassManager chain;
  std::vector<Handler*> handlers;
  std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

TEST_F(SubclassManagerTest, EmptyChainAnswersWithTheDefaultProcedure) {
  EXPECT_TRUE(chain.IsEmpty());
  EXPECT_EQ(Send(), TRUE);
}

TEST_F(SubclassManagerTest, LastRegisteredRunsFirstAndTheDefaultProcedureEndsTheChain) {
  Add("A");
  Add("B");
  Add("C");
  EXPECT_FALSE(chain.IsEmpty());
  EXPECT_EQ(Send(), TRUE);
  EXPECT_EQ(trace, (Trace{"C", "B", "A"}));
}

TEST_F(SubclassManagerTest, AHandlerThatAnswersStopsTheChain) {
  Add("A");
  Add("B").body = [](Handler&, HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 77; };
  Add("C");
  EXPECT_EQ(Send(), 77);
  EXPECT_EQ(trace, (Trace{"C", "B"}));
}

TEST_F(SubclassManagerTest, ReplacingKeepsThePlace) {
  Add("A");
  Handler& b = Add("B");
  Add("C");
  chain.AddHandler("B", &b, &OtherProc);
  Send();
  EXPECT_EQ(trace, (Trace{"C", "B'", "A"}));
}

TEST_F(SubclassManagerTest, SelfRemovalWaitsForTheOutermostDispatch) {
  Add("A");
  int depth = 0;
  Add("C").body = [&](Handler&, HWND h, UINT m, WPARAM w, LPARAM l) {
    chain.RemoveHandler("C");
    if (depth++ == 0) chain.Dispatch(h, m, w, l);  // a message sent back into the chain
    return chain.CallNext(h, m, w, l);
  };
  EXPECT_EQ(Send(), TRUE);
  EXPECT_EQ(trace, (Trace{"C", "C", "A", "A"}));
  trace.clear();
  Send();
  EXPECT_EQ(trace, (Trace{"A"}));
}

TEST_F(SubclassManagerTest, ReAddingCancelsAPendingRemoval) {
  Add("A");
  Handler& c = Add("C");
  c.body = [&](Handler& self, HWND h, UINT m, WPARAM w, LPARAM l) {
    chain.RemoveHandler("C");
    chain.AddHandler("C", &self, &Proc);
    return chain.CallNext(h, m, w, l);
  };
  Send();
  trace.clear();
  c.body = nullptr;
  Send();
  EXPECT_EQ(trace, (Trace{"C", "A"}));
}

TEST_F(SubclassManagerTest, HandlersAddedDuringADispatchActAtOnce) {
  Add("A");
  Add("B").body = [&](Handler&, HWND h, UINT m, WPARAM w, LPARAM l) {
    if (handlers.size() == 2) Add("D");  // goes to the front, after the running handler
    return chain.CallNext(h, m, w, l);
  };
  Send();
  EXPECT_EQ(trace, (Trace{"B", "A"}));
  trace.clear();
  Send();
  EXPECT_EQ(trace, (Trace{"D", "B", "A"}));
}

TEST_F(SubclassManagerTest, RemovalOutsideADispatchIsImmediate) {
  Add("A");
  Add("B");
  EXPECT_TRUE(chain.RemoveHandler("B"));
  EXPECT_TRUE(chain.RemoveHandler("nobody"));
  EXPECT_TRUE(chain.RemoveHandler("b"));  // names are case-sensitive: nothing
  Send();
  EXPECT_EQ(trace, (Trace{"A"}));
  EXPECT_TRUE(chain.RemoveHandler("A"));
  EXPECT_TRUE(chain.IsEmpty());
}

TEST_F(SubclassManagerTest, CallNextOutsideADispatchIsReported) {
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  EXPECT_EQ(chain.CallNext(nullptr, kTestMessage, 0, 0), 0);
  Add("A");
  EXPECT_EQ(chain.CallNext(nullptr, kTestMessage, 0, 0), 0);
  EXPECT_EQ(viewer.Lines(),
            (std::vector<std::string>{"[Error]SubclassManager: Callnext - List is empty! This should never happen!\n",
                                      "[Error]SubclassManager: Ran out of current handlers! This should never happen!\n"}));
  EXPECT_TRUE(trace.empty());
}

// The chain behind a real window procedure, with a message sent back into it.
SubclassManager* g_windowChain = nullptr;

LRESULT ChainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_windowChain->Dispatch(hwnd, message, wParam, lParam);
}

TEST_F(SubclassManagerTest, DrivesAWindowProcedure) {
  g_windowChain = &chain;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ChainWindowProc;
  wc.lpszClassName = "ChainTestClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  Add("A").body = [&](Handler&, HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) return SendMessageA(h, WM_USER + 1, 0, 0) + 1;
    if (m == WM_USER + 1) return 41;
    return chain.CallNext(h, m, w, l);
  };
  HWND hwnd = CreateWindowExA(0, "ChainTestClass", "chain", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);  // WM_NCCREATE went through the chain to DefWindowProcA
  trace.clear();
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 42);
  EXPECT_EQ(trace, (Trace{"A", "A"}));
  DestroyWindow(hwnd);
  g_windowChain = nullptr;
}

}  // namespace
