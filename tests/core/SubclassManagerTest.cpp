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

// A handler that removes itself keeps its place until the outermost dispatch
// returns, so that its own CallNext goes on to the next one; its owner may
// destroy it once it has returned, so no call made meanwhile reaches it
// again, not even a message sent back into the chain.
TEST_F(SubclassManagerTest, SelfRemovalWaitsForTheOutermostDispatch) {
  Add("A");
  int depth = 0;
  Add("C").body = [&](Handler&, HWND h, UINT m, WPARAM w, LPARAM l) {
    chain.RemoveHandler("C");
    if (depth++ == 0) chain.Dispatch(h, m, w, l);  // a message sent back into the chain
    return chain.CallNext(h, m, w, l);
  };
  EXPECT_EQ(Send(), TRUE);
  EXPECT_FALSE(chain.IsEmpty());
  EXPECT_EQ(trace, (Trace{"C", "A", "A"}));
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

// The owner of a handler takes it out and destroys it while another handler
// runs: the chain passes over it from then on, also in nested dispatches.
TEST_F(SubclassManagerTest, AHandlerRemovedMeanwhileIsNotCalledAgain) {
  Add("A");
  Handler* b = &Add("B");
  Add("C").body = [&](Handler&, HWND h, UINT m, WPARAM w, LPARAM l) {
    if (b != nullptr) {
      chain.RemoveHandler("B");
      std::erase(handlers, b);
      delete b;
      b = nullptr;
      chain.Dispatch(h, m, w, l);
    }
    return chain.CallNext(h, m, w, l);
  };
  EXPECT_EQ(Send(), TRUE);
  EXPECT_EQ(trace, (Trace{"C", "C", "A", "A"}));
  trace.clear();
  Send();
  EXPECT_EQ(trace, (Trace{"C", "A"}));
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
  EXPECT_EQ(viewer.Lines(), (std::vector<std::string>{
                                "[Error]SubclassManager: Callnext - List is empty! This should never happen!\n",
                                "[Error]SubclassManager: Ran out of current handlers! This should never happen!\n"}));
  EXPECT_TRUE(trace.empty());
}

// A handler may destroy the chain that called it (the window's owner went):
// each dispatch and CallNext of it below returns the answer at once and
// touches the chain no more, not even to take out a removal that waits.
TEST(SubclassManagerDestroyed, TheCallsBelowReturnTheAnswer) {
  struct Case {
    const char* what;
    std::string destroyer;
    bool nested;  // C sends a message back into the chain first
    Trace expected;
  };
  const Case cases[] = {
      {"the first handler", "C", false, {"C"}},
      {"a handler reached by CallNext", "A", false, {"C", "B", "A"}},
      {"a handler of a nested dispatch", "B", true, {"C", "C", "B"}},
  };
  struct Run {
    SubclassManager* chain;
    std::string destroyer;
    bool nested;
    Trace trace;
  };
  struct Link {
    Run* run;
    std::string name;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run run{new SubclassManager(), c.destroyer, c.nested, {}};
    auto proc = [](void* userData, HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      Link& link = *static_cast<Link*>(userData);
      Run& r = *link.run;
      r.trace.push_back(link.name);
      if (link.name == "B") r.chain->RemoveHandler("B");  // waits for the outermost dispatch
      if (link.name == r.destroyer && (!r.nested || r.trace.size() > 1)) {
        delete r.chain;
        r.chain = nullptr;
        return 7;
      }
      if (r.nested && r.trace.size() == 1) {
        const LRESULT answer = r.chain->Dispatch(h, m, w, l);
        if (r.chain == nullptr) return answer;
      }
      return r.chain->CallNext(h, m, w, l);
    };
    Link a{&run, "A"}, b{&run, "B"}, cc{&run, "C"};
    run.chain->AddHandler("A", &a, proc);
    run.chain->AddHandler("B", &b, proc);
    run.chain->AddHandler("C", &cc, proc);
    EXPECT_EQ(run.chain->Dispatch(nullptr, kTestMessage, 0, 0), 7);
    EXPECT_EQ(run.chain, nullptr);
    EXPECT_EQ(run.trace, c.expected);
  }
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
