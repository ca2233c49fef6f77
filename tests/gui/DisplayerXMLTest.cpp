/*
 * Builds component trees from XML text through a displayer, writes them back, and watches the load
 * hooks while a tree is under construction. A test registers factories under class names, parses a
 * document and hands its first element to ComponentFromXML, which looks up the class, makes the
 * component and calls the hooks before going on to the children. The later half is table-driven: a
 * row of kHookCases names a caption and an action, Load runs that action from inside a hook, and
 * Shape turns what is left into a string to compare. The tree that comes back belongs to the
 * caller, unless a hook gave it a parent container or destroyed it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/XML.h"
#include "gui/GUI.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using GuiTest::LogViewer;
using GuiTest::RecordingDisplayer;
using Vek::Strings::XMLElement;

// The document is returned rather than its element, and callers keep it in scope while they use
// FirstElement(). A parse failure is reported without ending the test, since EXPECT_TRUE does not
// return.
std::unique_ptr<XML> Parse(const std::string& text) {
  auto doc = std::make_unique<XML>();
  EXPECT_TRUE(doc->Parse(text.c_str(), static_cast<unsigned>(text.size())));
  return doc;
}

// Keeps two parallel vectors, so entry i of both belongs to the same hook call. Captions are
// copied into std::string and outlive the element; the component pointers are borrowed and say
// nothing about whether the component still lives.
class HookRecorder {
 public:
  void Seen(XMLElement* element, Component* component) {
    names.push_back(element->Attribute("Caption").CStr());
    components.push_back(component);
  }
  std::vector<std::string> names;
  std::vector<Component*> components;
};

ICloneAble* MakePlain() { return new Component(0); }

TEST(ComponentTrees, ATreeIsBuiltWithItsSettingsAndTheHooksSeeEveryComponentParentsFirst) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &GUIComponent::Create, true);
  HookRecorder hooks;
  d.AddXMLLoadHook(XMLLoadHook(&hooks, &HookRecorder::Seen));
  auto doc = Parse(
      "<Window Class=\"Component\" Caption=\"top\" X=\"5\" Y=\"6\" Width=\"100\" Height=\"80\" ID=\"1\">"
      "<Button Class=\"Component\" Caption=\"a\" ID=\"2\"><Label Class=\"Component\" Caption=\"a1\" ID=\"3\"/></Button>"
      "<Broken Class=\"Nowhere\" Caption=\"b\" ID=\"4\"><Label Class=\"Component\" Caption=\"b1\"/></Broken>"
      "<Other Class=\"Component\" Caption=\"c\" ID=\"5\"/>"
      "</Window>");
  // The viewer has to exist before the load, because the line about the unregistered class is
  // written while the tree is being built.
  LogViewer viewer;
  std::unique_ptr<Component> top(d.ComponentFromXML(doc->FirstElement()));
  ASSERT_NE(top, nullptr);
  EXPECT_NE(dynamic_cast<GUIComponent*>(top.get()), nullptr);
  EXPECT_EQ(top->ClassName, Vek::string("Component"));
  EXPECT_EQ(top->GetParentContainer(), nullptr);
  EXPECT_EQ(top->GetPosition().x, 5);
  EXPECT_EQ(top->GetWidth(), 100);
  ASSERT_EQ(top->Children().size(), 2u);  // the second child element names no class
  EXPECT_EQ(top->Children()[0]->GetID(), 2);
  // ID 5 sits at index 1: the element with ID 4 could not be built and leaves no empty slot
  // between its siblings.
  EXPECT_EQ(top->Children()[1]->GetID(), 5);
  EXPECT_EQ(top->Children()[0]->Children().size(), 1u);
  // The order is depth first, a parent before its children and siblings as in the document, so
  // "a1" precedes "c". "b1" is absent although its class is registered, because nothing below an
  // element that could not be built is visited.
  EXPECT_EQ(hooks.names, (std::vector<std::string>{"top", "a", "a1", "c"}));
  EXPECT_EQ(hooks.components.front(), top.get());
  EXPECT_TRUE(viewer.Has("ComponentFromXML: Unregistered class Nowhere"));
}

TEST(ComponentTrees, ClassNamesMissingOrUnregistered) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &MakePlain, true);
  // A factory that is registered but yields null. The load treats it like an unknown name,
  // including the log line, so a null result must not reach the hooks or be given children.
  d.RegisterClass(
      "NotAComponent", [] { return static_cast<ICloneAble*>(nullptr); }, true);
  HookRecorder hooks;
  d.AddXMLLoadHook(XMLLoadHook(&hooks, &HookRecorder::Seen));
  LogViewer viewer;
  // CustomClass takes precedence over Class when both are present: the first row fails on "Fancy"
  // although "Component" is registered. Without a non-empty Class the element is passed over
  // silently, even when CustomClass alone names a registered class.
  const struct {
    const char* text;
    const char* logged;  // null: nothing logged
  } cases[] = {
      {"<C Class=\"Component\" CustomClass=\"Fancy\"/>", "ComponentFromXML: Unregistered class Fancy"},
      {"<C CustomClass=\"Component\"/>", nullptr},
      {"<C/>", nullptr},
      {"<C Class=\"\"/>", nullptr},
      {"<C Class=\"NotAComponent\"/>", "ComponentFromXML: Unregistered class NotAComponent"},
  };
  for (const auto& c : cases) {
    auto doc = Parse(c.text);
    EXPECT_EQ(d.ComponentFromXML(doc->FirstElement()), nullptr) << c.text;
    if (c.logged) {
      EXPECT_TRUE(viewer.Has(c.logged)) << c.text;
    }
  }
  // One viewer spans the whole loop, so the total of 2 (Fancy and NotAComponent) also shows that
  // the three rows with a null entry logged nothing.
  EXPECT_EQ(viewer.Lines().size(), 2u);
  EXPECT_TRUE(hooks.names.empty());
  EXPECT_EQ(d.ComponentFromXML(nullptr), nullptr);

  // The reverse of the first row: Class is unknown here but CustomClass is registered, so the
  // component is built and takes its ClassName from CustomClass.
  auto custom = Parse("<C Class=\"Nowhere\" CustomClass=\"Component\"/>");
  std::unique_ptr<Component> built(d.ComponentFromXML(custom->FirstElement()));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->ClassName, Vek::string("Component"));
}

TEST(ComponentTrees, WrittenBackAndReadAgainGivesTheSameTree) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &GUIComponent::Create, true);
  // Flags 128 on the button is what the CF_TabStop check at the end relies on, and 8192 marks the
  // component the writer leaves out. The missing attributes, such as Y on the button, exercise the
  // defaults on both passes.
  auto doc = Parse(
      "<Window Class=\"Component\" Caption=\"top\" X=\"5\" Y=\"6\" Width=\"100\" Height=\"80\" ID=\"1\" Edge=\"4\">"
      "<Button Class=\"Component\" Caption=\"a\" ID=\"2\" X=\"3\" Width=\"20\" Height=\"10\" Flags=\"128\"/>"
      "<Hidden Class=\"Component\" Caption=\"h\" ID=\"3\" Flags=\"8192\"><Deeper Class=\"Component\"/></Hidden>"
      "</Window>");
  std::unique_ptr<Component> top(d.ComponentFromXML(doc->FirstElement()));
  ASSERT_NE(top, nullptr);
  // ComponentToXML hands over a new element that the caller must free. It stands apart from the
  // source document and can be read back directly, as happens below.
  std::unique_ptr<XMLElement> written(d.ComponentToXML(top.get()));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->Type(), Vek::string("Component"));
  EXPECT_EQ(written->Attribute("Class"), Vek::string("Component"));
  ASSERT_EQ(written->ChildCount(), 1u);  // the component marked not saved is left out, with its children

  std::unique_ptr<Component> again(d.ComponentFromXML(written.get()));
  ASSERT_NE(again, nullptr);
  // The second writing is compared with the first and not with the source text, because the writer
  // uses its own element names: what was read as "Window" is written as "Component".
  std::unique_ptr<XMLElement> rewritten(d.ComponentToXML(again.get()));
  EXPECT_EQ(rewritten->ToString(0, false), written->ToString(0, false));
  EXPECT_EQ(again->GetCaption(), Vek::string("top"));
  EXPECT_EQ(again->GetEdge(), 4u);
  ASSERT_EQ(again->Children().size(), 1u);
  EXPECT_EQ(again->Children()[0]->GetPosition().x, 3);
  EXPECT_EQ(again->Children()[0]->GetFlags() & CF_TabStop, CF_TabStop);
  EXPECT_EQ(d.ComponentToXML(nullptr), nullptr);
}

TEST(ComponentTrees, TheClassAttributeIsTheComponentsClassName) {
  RecordingDisplayer d;
  Component c(1);
  c.ClassName = "GUI.Component";
  std::unique_ptr<XMLElement> e(d.ComponentToXML(&c));
  // The element's type and its Class attribute differ for a dotted name. Reading back goes by
  // Class, which is why the load fails until "GUI.Component" itself is registered.
  EXPECT_EQ(e->Type(), Vek::string("Component"));
  EXPECT_EQ(e->Attribute("Class"), Vek::string("GUI.Component"));
  LogViewer viewer;
  EXPECT_EQ(d.ComponentFromXML(e.get()), nullptr);  // nothing registered under that name here
  d.RegisterClass("GUI.Component", &MakePlain, true);
  std::unique_ptr<Component> back(d.ComponentFromXML(e.get()));
  EXPECT_NE(back, nullptr);
}

// A hook that removes itself and another one while the hooks run.
class SelfRemovingHandler {
 public:
  // Runs while the displayer is going through its hooks, so the list shrinks under the walk. The
  // call is counted first; removal then drops the entries that match this object and method, and
  // those of the other handler if one is set.
  void Hook(XMLElement*, Component*) {
    ++calls;
    displayer->RemoveXMLLoadHook(this, &SelfRemovingHandler::Hook);
    if (other) displayer->RemoveXMLLoadHook(other, &SelfRemovingHandler::Hook);
  }
  ComponentDisplayerBase* displayer = nullptr;
  SelfRemovingHandler* other = nullptr;
  int calls = 0;
};

TEST(ComponentTrees, HooksRemovedDuringTheWalkAreNotCalledAgain) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &MakePlain, true);
  SelfRemovingHandler first, second;
  // The list is first, second, first. At the outer component the first entry runs and removes all
  // three, so the second handler is never reached and the inner component finds no hooks left: the
  // counts are 1 and 0.
  first.displayer = second.displayer = &d;
  first.other = &second;
  d.AddXMLLoadHook(XMLLoadHook(&first, &SelfRemovingHandler::Hook));
  d.AddXMLLoadHook(XMLLoadHook(&second, &SelfRemovingHandler::Hook));
  d.AddXMLLoadHook(XMLLoadHook(&first, &SelfRemovingHandler::Hook));  // twice: both go at once
  auto doc = Parse("<C Class=\"Component\"><C Class=\"Component\"/></C>");
  std::unique_ptr<Component> built(d.ComponentFromXML(doc->FirstElement()));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
}

// The tree below a component as captions: "top(a(a1,a2),b(b1))".
std::string Shape(const Component* c) {
  // Recurses depth first and gives a leaf without brackets. The comma depends on the last
  // character written: after "top(" none is added, after "top(a" one is, so two leaves give
  // "top(a,b)".
  if (!c) return "null";
  std::string out = c->GetCaption().CStr();
  if (c->Children().empty()) return out;
  out += '(';
  for (const Component* child : c->Children()) {
    if (out.back() != '(') out += ',';
    out += Shape(child);
  }
  return out + ')';
}

// The displayer a load builds through, on the heap, and a hook that acts
// once, at the component of a caption, on what was built so far.
struct Load {
  // The member initialisers have already run when this body starts, so d points to a live
  // displayer here.
  Load() { d->RegisterClass("Component", &MakePlain, true); }
  // An action may have deleted the displayer already, as in "a leaf destroys the displayer". The
  // watch is asked first, since deleting d again would destroy it twice.
  ~Load() {
    if (displayerLives.Lives()) delete d;
  }
  // Caption and pointer are noted before the action runs, so a component that destroys itself
  // still appears in seen. After act returns the component must not be touched, as it may be gone.
  // Entries in built are not cleared on destruction either; an action may look up only captions
  // whose component still lives.
  void Hook(XMLElement* element, Component* component) {
    const std::string caption = element->Attribute("Caption").CStr();
    seen += (seen.empty() ? "" : " ") + caption;
    built[caption] = component;
    if (caption == at && !acted) {
      acted = true;
      act(*this, component);
    }
  }
  RecordingDisplayer* d = new RecordingDisplayer;
  // Must stay declared after d, because members are initialised in declaration order and the watch
  // is built from that pointer. It can be asked about the displayer after the displayer has been
  // destroyed.
  const ContainerWatch displayerLives{d};
  std::string at;
  std::function<void(Load&, Component*)> act;
  bool acted = false;
  std::string seen;
  std::map<std::string, Component*> built;
};

struct HookCase {
  const char* name;
  const char* at;
  std::function<void(Load&, Component*)> act;
  const char* shape;      // of the tree built, "null" for none
  const char* seen;       // the components the hooks saw, in order
  const char* displayer;  // the displayer's children afterwards, "" for none
};

// Undisturbed, the load gives "top(a(a1,a2),b(b1))" and the hooks see "top a a1 a2 b b1"; read a
// row as a difference from that. When "a" dies before its children are read, "a1" and "a2" are
// never built and drop out of seen, while "b" goes on as usual. A component moved to the displayer
// still gets its remaining children.
const HookCase kHookCases[] = {
    {"a leaf destroys itself", "a1", [](Load&, Component* c) { delete c; }, "top(a(a2),b(b1))", "top a a1 a2 b b1", ""},
    {"a component destroys itself before its children are read", "a", [](Load&, Component* c) { delete c; },
     "top(b(b1))", "top a b b1", ""},
    {"a leaf destroys its parent, still being built", "a1", [](Load& l, Component*) { delete l.built["a"]; },
     "top(b(b1))", "top a a1 b b1", ""},
    {"a leaf destroys the top", "a1", [](Load& l, Component*) { delete l.built["top"]; }, "null", "top a a1", ""},
    {"the top destroys itself", "top", [](Load&, Component* c) { delete c; }, "null", "top", ""},
    {"the last leaf destroys the top", "b1", [](Load& l, Component*) { delete l.built["top"]; }, "null",
     "top a a1 a2 b b1", ""},
    {"a component destroys a sibling already built", "b", [](Load& l, Component*) { delete l.built["a"]; },
     "top(b(b1))", "top a a1 a2 b b1", ""},
    {"a leaf destroys the displayer", "a2", [](Load& l, Component*) { delete l.d; }, "null", "top a a1 a2", "gone"},
    {"a leaf gives itself a parent", "a1", [](Load& l, Component* c) { l.d->AddComponent(c); }, "top(a(a2),b(b1))",
     "top a a1 a2 b b1", "a1"},
    {"a leaf gives its parent, still being built, a parent", "a1",
     [](Load& l, Component*) { l.d->AddComponent(l.built["a"]); }, "top(b(b1))", "top a a1 a2 b b1", "a(a1,a2)"},
    {"the last leaf gives the top a parent", "b1", [](Load& l, Component*) { l.d->AddComponent(l.built["top"]); },
     "top(a(a1,a2),b(b1))", "top a a1 a2 b b1", "top(a(a1,a2),b(b1))"},
    {"a component adds a child of its own", "a",
     [](Load&, Component* c) {
       // The extra child comes from the action and not from the document, so no hook sees it. It
       // stands before "a1" and "a2" because it is added before they are built.
       auto* extra = new Component(9);
       extra->SetCaption("extra");
       c->AddComponent(extra);
     },
     "top(a(extra,a1,a2),b(b1))", "top a a1 a2 b b1", ""},
    {"a leaf destroys its parent after giving it a parent", "a2",
     [](Load& l, Component*) {
       l.d->AddComponent(l.built["a"]);
       delete l.built["a"];
     },
     "top(b(b1))", "top a a1 a2 b b1", ""},
};

// The parameter is an index into kHookCases, which both the test body and the name function look
// up.
class LoadHooks : public ::testing::TestWithParam<int> {};

TEST_P(LoadHooks, TheLoadGoesOnWithWhatLivesAndBuildsNothingForWhatDied) {
  const HookCase& c = kHookCases[GetParam()];
  auto doc = Parse(
      "<C Class=\"Component\" Caption=\"top\">"
      "<C Class=\"Component\" Caption=\"a\"><C Class=\"Component\" Caption=\"a1\"/>"
      "<C Class=\"Component\" Caption=\"a2\"/></C>"
      "<C Class=\"Component\" Caption=\"b\"><C Class=\"Component\" Caption=\"b1\"/></C>"
      "</C>");
  Load load;
  load.at = c.at;
  load.act = c.act;
  load.d->AddXMLLoadHook(XMLLoadHook(&load, &Load::Hook));
  // Held as a raw pointer because ownership is open until the hooks have run: the tree may be
  // dead, placed in the displayer, or left to this test to delete.
  Component* built = load.d->ComponentFromXML(doc->FirstElement());
  EXPECT_TRUE(load.acted);
  EXPECT_EQ(Shape(built), c.shape);
  EXPECT_EQ(load.seen, c.seen);
  // Once the displayer is gone, load.d dangles and its children must not be read. The row has to
  // say "gone" for this path to pass.
  if (!load.displayerLives.Lives()) {
    EXPECT_STREQ(c.displayer, "gone");
    return;
  }
  // The shapes are joined without a separator, which stays unambiguous while the rows leave at
  // most one child in the displayer.
  std::string held;
  for (const Component* child : load.d->Children()) held += Shape(child);
  EXPECT_EQ(held, c.displayer);
  // What the load answers is the caller's, unless the hooks placed it.
  if (built && !built->GetParentContainer()) delete built;
}

// GoogleTest takes only letters, digits and underscores here, so "a leaf destroys itself" becomes
// "a_leaf_destroys_itself". Names must stay unique after the replacement. The cast is needed
// because isalnum is undefined for negative char values.
std::string HookCaseName(const ::testing::TestParamInfo<int>& info) {
  std::string name = kHookCases[info.param].name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// The range excludes its end, so the indices run from 0 to the table size minus one and a new row
// becomes a test without further changes.
INSTANTIATE_TEST_SUITE_P(Cases, LoadHooks, ::testing::Range(0, static_cast<int>(std::size(kHookCases))), HookCaseName);

}  // namespace
