/*
 * Checks a store of named texts that can be read and written as numbers and that tells listeners
 * about each addition, change and removal. The recorder below is the shared tool: it registers a
 * delegate, logs what it hears and can act on the store from inside the call. Much of the file is
 * about such re-entrant calls, where a listener writes, unsubscribes or even deletes the store in
 * the middle of a walk. The last tests cover a variable object bound to one name, whose operators
 * write through to the store.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/Core.h"

namespace {

using Event = LocalRegistry::LocalRegistryEvent;

// Records what it hears; an optional action runs inside each call.
struct RegistryRecorder {
  explicit RegistryRecorder(LocalRegistry& r) : registry(r) {}
  // The event is logged and the store is asked before the action runs, because the action may
  // delete the store. Nothing after the action may touch the registry. Logging first also keeps
  // nested events behind the one that caused them.
  void OnChange(Event event, const Vek::string& name) {
    heard.emplace_back(event, std::string(name.CStr()));
    presentWhenTold.push_back(registry.HasVar(name));
    if (action) action(event, name);
  }
  // Each call builds a new delegate from the same object and method. The tests rely on two such
  // delegates comparing equal, since removal is done with a fresh one.
  LocalRegistry::Listener Delegate() { return LocalRegistry::Listener(this, &RegistryRecorder::OnChange); }

  LocalRegistry& registry;
  std::vector<std::pair<Event, std::string>> heard;
  // Runs parallel to heard: entry i says whether the name was in the store when event i was told.
  std::vector<bool> presentWhenTold;
  std::function<void(Event, const Vek::string&)> action;
};

using Heard = std::vector<std::pair<Event, std::string>>;

TEST(LocalRegistry, TypedReading) {
  LocalRegistry r;
  struct Case {
    const char* text;
    std::int32_t i;
    std::uint32_t u;
    std::int64_t i64;
    // Integers are read up to the first character that does not fit, so "2.5" gives 2 and " 1.5e2"
    // gives 1 while the float is 150. 4294967297 is 2^32 + 1: the 32-bit readings keep the low
    // bits, 1, and the 64-bit one keeps it all.
    float f;
  } cases[] = {{"12abc", 12, 12, 12, 12.0f}, {"0x10", 16, 16, 16, 16.0f},
               {"2.5", 2, 2, 2, 2.5f},       {"-5", -5, static_cast<std::uint32_t>(-5), -5, -5.0f},
               {"abc", 0, 0, 0, 0.0f},       {"4294967297", 1, 1, 4294967297LL, 4294967297.0f},
               {" 1.5e2", 1, 1, 1, 150.0f}};
  for (const Case& c : cases) {
    r.SetVar("v", c.text);
    EXPECT_EQ(r.GetVarI("v"), c.i) << c.text;
    EXPECT_EQ(r.GetVarU("v"), c.u) << c.text;
    EXPECT_EQ(r.GetVarI64("v"), c.i64) << c.text;
    EXPECT_FLOAT_EQ(r.GetVarF("v"), c.f) << c.text;
  }
  // Beyond a double's range the reading is the infinity of the sign, below
  // its smallest step it is 0.
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<const char*, float> extremes[] = {
      {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0.0f}, {"0x1p99999", inf}, {"0.0001e99999", inf}};
  for (const auto& [text, f] : extremes) {
    r.SetVar("v", text);
    EXPECT_EQ(r.GetVarF("v"), f) << text;
  }
  EXPECT_EQ(r.GetVar("missing"), Vek::string(""));
  EXPECT_EQ(r.GetVarI("missing"), 0);
  EXPECT_EQ(r.GetVarF("missing"), 0.0f);
  EXPECT_FALSE(r.HasVar("missing"));
  EXPECT_TRUE(r.HasVar("v"));
}

TEST(LocalRegistry, TypedWritingStoresTheseTexts) {
  LocalRegistry r;
  r.SetVarI("maxupdates", 20);
  r.SetVarI("neg", -5);
  r.SetVarU("u", 0xFFFFFFFFu);
  r.SetVarI64("big", -9000000000LL);
  r.SetVarF("frametime", 50000.0f);
  // SetVarF stores the number cut to its whole part, so 2.75 becomes "2". For -0.5 the sign
  // survives as "-0", which a conversion through an integer would lose.
  r.SetVarF("frac", 2.75f);
  r.SetVarF("half", -0.5f);
  const std::pair<const char*, const char*> expected[] = {{"maxupdates", "20"},   {"neg", "-5"},
                                                          {"u", "4294967295"},    {"big", "-9000000000"},
                                                          {"frametime", "50000"}, {"frac", "2"},
                                                          {"half", "-0"}};
  for (const auto& e : expected) EXPECT_EQ(r.GetVar(e.first), Vek::string(e.second)) << e.first;
  EXPECT_EQ(r.GetVarF("frametime"), 50000.0f);
  EXPECT_EQ(r.GetVarI("frametime"), 50000);
}

TEST(LocalRegistry, AdditionsCountMissingAsZeroAndWrap) {
  LocalRegistry r;
  RegistryRecorder rec(r);
  r.AddListener(rec.Delegate());
  // The missing name counts as 0, so the sum is 3, and the write is told as an addition, not as a
  // change.
  r.AddToVarI("n", 3);
  EXPECT_EQ(r.GetVar("n"), Vek::string("3"));
  EXPECT_EQ(rec.heard, (Heard{{LocalRegistry::VariableAdded, "n"}}));

  r.SetVarI("n", INT_MAX);
  r.AddToVarI("n", 1);
  EXPECT_EQ(r.GetVarI("n"), INT_MIN);
  // Unsigned sums are taken modulo 2^32: 4294967295 + 2 leaves 1.
  r.SetVarU("u", 0xFFFFFFFFu);
  r.AddToVarU("u", 2);
  EXPECT_EQ(r.GetVar("u"), Vek::string("1"));
  r.SetVarI64("w", INT64_MAX);
  r.AddToVarI64("w", 1);
  EXPECT_EQ(r.GetVarI64("w"), INT64_MIN);

  r.AddToVarF("f", 0.5f);  // the fraction is lost in the text
  EXPECT_EQ(r.GetVar("f"), Vek::string("0"));
  // The sum restarts from the stored "0", not from 0.5, so small steps never add up. Adding 2.75
  // then gives 2.75, stored as "2".
  r.AddToVarF("f", 0.5f);
  EXPECT_EQ(r.GetVar("f"), Vek::string("0"));
  r.AddToVarF("f", 2.75f);
  EXPECT_EQ(r.GetVar("f"), Vek::string("2"));
}

TEST(LocalRegistry, ListenersHearAddChangeAndRemove) {
  LocalRegistry r;
  RegistryRecorder rec(r);
  r.AddListener(rec.Delegate());
  r.AddListener(rec.Delegate());  // kept once
  r.SetVar("a", "1");
  // Writing the value it already has is still told as a change; the texts are not compared first.
  r.SetVar("a", "1");
  r.DeleteVar("a");
  r.DeleteVar("a");  // missing: nobody is told
  EXPECT_EQ(rec.heard, (Heard{{LocalRegistry::VariableAdded, "a"},
                              {LocalRegistry::VariableChanged, "a"},
                              {LocalRegistry::VariableRemoved, "a"}}));
  // DeleteVar tells after the name is gone, hence the last false. Clear does it the other way
  // round, as the next test shows.
  EXPECT_EQ(rec.presentWhenTold, (std::vector<bool>{true, true, false}));

  r.RemoveListener(rec.Delegate());
  // Removing a listener that is no longer registered has no effect.
  r.RemoveListener(rec.Delegate());
  r.SetVar("b", "2");
  EXPECT_EQ(rec.heard.size(), 3u);
}

TEST(LocalRegistry, ClearTellsInNameOrderWhileAllArePresent) {
  LocalRegistry r;
  r.SetVar("zeta", "1");
  r.SetVar("alpha", "2");
  RegistryRecorder rec(r);
  std::vector<bool> bothPresent;
  // Looks up both names in each call. When "zeta" is told, "alpha" has already been told but must
  // still be there, so nothing may be erased until the telling is over.
  rec.action = [&](Event, const Vek::string&) { bothPresent.push_back(r.HasVar("zeta") && r.HasVar("alpha")); };
  r.AddListener(rec.Delegate());
  r.Clear();
  EXPECT_EQ(rec.heard, (Heard{{LocalRegistry::VariableRemoved, "alpha"}, {LocalRegistry::VariableRemoved, "zeta"}}));
  EXPECT_EQ(bothPresent, (std::vector<bool>{true, true}));
  EXPECT_TRUE(r.IsEmpty());
}

TEST(LocalRegistry, ClearSurvivesListenersThatChangeTheStore) {
  LocalRegistry r;
  r.SetVar("a", "1");
  r.SetVar("b", "2");
  r.SetVar("c", "3");
  RegistryRecorder rec(r);
  rec.action = [&](Event event, const Vek::string& name) {
    if (event == LocalRegistry::VariableRemoved && name == Vek::string("a")) {
      r.DeleteVar("b");      // told once, by the deletion itself
      // "new" sorts after "c", so a walk over the live entries would reach it and tell its removal
      // too. The expected list shows that it does not.
      r.SetVar("new", "4");  // added during the walk: stays
    }
  };
  r.AddListener(rec.Delegate());
  r.Clear();
  EXPECT_EQ(rec.heard, (Heard{{LocalRegistry::VariableRemoved, "a"},
                              {LocalRegistry::VariableRemoved, "b"},
                              {LocalRegistry::VariableAdded, "new"},
                              {LocalRegistry::VariableRemoved, "c"}}));
  EXPECT_FALSE(r.HasVar("a"));
  EXPECT_FALSE(r.HasVar("c"));
  EXPECT_EQ(r.GetVar("new"), Vek::string("4"));
}

TEST(LocalRegistry, ListenersMayAddAndRemoveListenersDuringAWalk) {
  LocalRegistry r;
  RegistryRecorder first(r), second(r), third(r);
  // The running listener drops the next one and itself, then adds a third. A removed listener must
  // not be called even in the walk under way, and an added one has to wait for the next event.
  first.action = [&](Event, const Vek::string&) {
    r.RemoveListener(second.Delegate());
    r.RemoveListener(first.Delegate());
    r.AddListener(third.Delegate());
  };
  r.AddListener(first.Delegate());
  r.AddListener(second.Delegate());
  r.SetVar("x", "1");
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_TRUE(second.heard.empty());  // removed before its turn
  EXPECT_TRUE(third.heard.empty());   // added during the walk
  r.SetVar("x", "2");
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_EQ(third.heard.size(), 1u);
}

TEST(LocalRegistry, NestedWritesCompleteBeforeTheWalkGoesOn) {
  LocalRegistry r;
  RegistryRecorder a(r), b(r);
  a.action = [&](Event event, const Vek::string& name) {
    // The test for "x" also stops a recursion: writing "y" calls this action again, and without it
    // each call would write once more.
    if (event == LocalRegistry::VariableAdded && name == Vek::string("x")) r.SetVar("y", "1");
  };
  r.AddListener(a.Delegate());
  r.AddListener(b.Delegate());
  r.SetVar("x", "1");
  // b stands behind a in the walk. The write of "y" runs its whole walk inside a's call, so b
  // hears "y" before the "x" that caused it.
  EXPECT_EQ(b.heard, (Heard{{LocalRegistry::VariableAdded, "y"}, {LocalRegistry::VariableAdded, "x"}}));
}

// A listener may destroy the store that tells it: the walk ends with that
// call (the listener after it hears nothing) and the store is not touched.
TEST(LocalRegistry, AListenerMayDestroyTheStore) {
  struct Case {
    const char* what;
    std::function<void(LocalRegistry&)> act;
  };
  const Case cases[] = {
      {"SetVar", [](LocalRegistry& r) { r.SetVar("b", "3"); }},
      {"AddToVarI", [](LocalRegistry& r) { r.AddToVarI("c", 1); }},
      {"DeleteVar", [](LocalRegistry& r) { r.DeleteVar("a"); }},
      {"Clear", [](LocalRegistry& r) { r.Clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* r = new LocalRegistry();
    r->SetVar("a", "1");
    r->SetVar("b", "2");
    RegistryRecorder first(*r), second(*r);
    // The action captures the pointer r itself by reference, so setting it to null is seen below
    // and proves that the action ran. It is also the one place where the store is freed.
    first.action = [&](Event, const Vek::string&) {
      delete r;
      r = nullptr;
    };
    r->AddListener(first.Delegate());
    r->AddListener(second.Delegate());
    // After this call the reference passed in is dead; just the recorders and the pointer may be
    // looked at. For Clear, one event heard out of two variables shows that the walk stopped.
    c.act(*r);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(second.heard.empty());
  }
}

TEST(LocalRegistry, AssignCopiesWithoutTelling) {
  LocalRegistry a, b;
  a.SetVar("both", "mine");
  b.SetVar("both", "theirs");
  b.SetVar("only", "x");
  RegistryRecorder rec(a);
  a.AddListener(rec.Delegate());
  // With false, names that exist already keep their text and missing ones are added; with true,
  // the source's text wins.
  a.Assign(b, false);
  EXPECT_EQ(a.GetVar("both"), Vek::string("mine"));
  EXPECT_EQ(a.GetVar("only"), Vek::string("x"));
  a.Assign(b, true);
  EXPECT_EQ(a.GetVar("both"), Vek::string("theirs"));
  // Assigning a store to itself must also pass without an event.
  a.Assign(a, true);
  EXPECT_TRUE(rec.heard.empty());
}

TEST(LocalRegistry, IteratesInNameOrder) {
  LocalRegistry r;
  r.SetVar("b", "2");
  r.SetVar("", "empty");
  r.SetVar("a", "1");
  // The byte 0xE4 has to sort behind the ASCII letters, so names are compared as unsigned bytes.
  // As a signed char it would be negative and come before "a". The empty name is a valid key and
  // comes first.
  r.SetVar("\xE4", "high byte");
  std::vector<std::string> names;
  for (const auto& entry : r) names.push_back(entry.first.CStr());
  EXPECT_EQ(names, (std::vector<std::string>{"", "a", "b", "\xE4"}));
  EXPECT_EQ(r.Variables().size(), 4u);
}

TEST(LocalRegistryVariable, ConversionsAndAssignments) {
  LocalRegistry r;
  RegistryRecorder rec(r);
  r.AddListener(rec.Delegate());
  // Building the variable writes its starting text into the store, so listeners hear an addition.
  LocalRegistry::Variable v(&r, "v", "7");
  EXPECT_EQ(rec.heard, (Heard{{LocalRegistry::VariableAdded, "v"}}));
  EXPECT_EQ(static_cast<int>(v), 7);
  // A float assigned here keeps six decimals, whereas SetVarF would store "0".
  v = 0.5f;
  EXPECT_EQ(r.GetVar("v"), Vek::string("0.500000"));
  EXPECT_FLOAT_EQ(static_cast<float>(v), 0.5f);
  v = 42;
  EXPECT_EQ(r.GetVar("v"), Vek::string("42"));
  v = Vek::string("text");
  EXPECT_EQ(static_cast<Vek::string>(v), Vek::string("text"));
  EXPECT_EQ(static_cast<int>(v), 0);
  v += Vek::string("+more");
  EXPECT_EQ(r.GetVar("v"), Vek::string("text+more"));
}

TEST(LocalRegistryVariable, IntegerArithmeticWrapsAndGuardsDivision) {
  LocalRegistry r;
  LocalRegistry::Variable v(&r, "v", "10");
  // Traced: 10 + 5 = 15, minus 3 = 12, times 4 = 48. Then 48 / 5 is cut to 9, and dividing by 0
  // leaves the 9 in place.
  v += 5;
  v -= 3;
  v *= 4;
  EXPECT_EQ(r.GetVar("v"), Vek::string("48"));
  v /= 5;
  EXPECT_EQ(r.GetVar("v"), Vek::string("9"));
  v /= 0;
  EXPECT_EQ(r.GetVar("v"), Vek::string("9"));

  v = INT_MAX;
  v += 1;
  EXPECT_EQ(static_cast<int>(v), INT_MIN);
  // -2147483648 / -1 would be 2147483648, one above INT_MAX, and wraps back to INT_MIN. In C++ the
  // plain division is undefined, so this case has to be handled apart.
  v /= -1;  // the one quotient that does not fit
  EXPECT_EQ(static_cast<int>(v), INT_MIN);
  v -= 1;
  EXPECT_EQ(static_cast<int>(v), INT_MAX);
  // 2 * 2147483647 = 2^32 - 2, which is -2 in 32 bits.
  v *= 2;
  EXPECT_EQ(static_cast<int>(v), -2);

  v = 1.5f;
  // 1.5 * 3 = 4.5, less 0.25 = 4.25, halved 2.125. These values are exact in binary, so the texts
  // can be compared directly.
  v *= 3.0f;
  v -= 0.25f;
  EXPECT_EQ(r.GetVar("v"), Vek::string("4.250000"));
  v /= 2.0f;
  EXPECT_EQ(r.GetVar("v"), Vek::string("2.125000"));
}

TEST(LocalRegistryVariable, IncrementAndDecrement) {
  LocalRegistry r;
  LocalRegistry::Variable v(&r, "v", "7");
  // The result of v++ carries its own copy of the old text: it still reads 7 after the store holds
  // 8, and making it does not write 7 back.
  const LocalRegistry::Variable before = v++;
  EXPECT_EQ(r.GetVar("v"), Vek::string("8"));
  EXPECT_EQ(static_cast<int>(before), 7);
  EXPECT_EQ(static_cast<Vek::string>(before), Vek::string("7"));
  EXPECT_EQ(static_cast<int>(v), 8);
  ++v;
  --v;
  --v;
  // ++ and two -- take 8 to 9, 8 and 7; the postfix form answers that 7 and leaves 6 in the store.
  EXPECT_EQ(static_cast<int>(v--), 7);
  EXPECT_EQ(r.GetVar("v"), Vek::string("6"));
  v = INT_MAX;
  ++v;
  EXPECT_EQ(static_cast<int>(v), INT_MIN);
}

}  // namespace
