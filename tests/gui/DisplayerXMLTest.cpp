#include <gtest/gtest.h>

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

std::unique_ptr<XML> Parse(const std::string& text) {
  auto doc = std::make_unique<XML>();
  EXPECT_TRUE(doc->Parse(text.c_str(), static_cast<unsigned>(text.size())));
  return doc;
}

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
  EXPECT_EQ(top->Children()[1]->GetID(), 5);
  EXPECT_EQ(top->Children()[0]->Children().size(), 1u);
  EXPECT_EQ(hooks.names, (std::vector<std::string>{"top", "a", "a1", "c"}));
  EXPECT_EQ(hooks.components.front(), top.get());
  EXPECT_TRUE(viewer.Has("ComponentFromXML: Unregistered class Nowhere"));
}

TEST(ComponentTrees, ClassNamesMissingOrUnregistered) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &MakePlain, true);
  d.RegisterClass("NotAComponent", [] { return static_cast<ICloneAble*>(nullptr); }, true);
  HookRecorder hooks;
  d.AddXMLLoadHook(XMLLoadHook(&hooks, &HookRecorder::Seen));
  LogViewer viewer;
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
  EXPECT_EQ(viewer.Lines().size(), 2u);
  EXPECT_TRUE(hooks.names.empty());
  EXPECT_EQ(d.ComponentFromXML(nullptr), nullptr);

  auto custom = Parse("<C Class=\"Nowhere\" CustomClass=\"Component\"/>");
  std::unique_ptr<Component> built(d.ComponentFromXML(custom->FirstElement()));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->ClassName, Vek::string("Component"));
}

TEST(ComponentTrees, WrittenBackAndReadAgainGivesTheSameTree) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &GUIComponent::Create, true);
  auto doc = Parse(
      "<Window Class=\"Component\" Caption=\"top\" X=\"5\" Y=\"6\" Width=\"100\" Height=\"80\" ID=\"1\" Edge=\"4\">"
      "<Button Class=\"Component\" Caption=\"a\" ID=\"2\" X=\"3\" Width=\"20\" Height=\"10\" Flags=\"128\"/>"
      "<Hidden Class=\"Component\" Caption=\"h\" ID=\"3\" Flags=\"8192\"><Deeper Class=\"Component\"/></Hidden>"
      "</Window>");
  std::unique_ptr<Component> top(d.ComponentFromXML(doc->FirstElement()));
  ASSERT_NE(top, nullptr);
  std::unique_ptr<XMLElement> written(d.ComponentToXML(top.get()));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->Type(), Vek::string("Component"));
  EXPECT_EQ(written->Attribute("Class"), Vek::string("Component"));
  ASSERT_EQ(written->ChildCount(), 1u);  // the component marked not saved is left out, with its children

  std::unique_ptr<Component> again(d.ComponentFromXML(written.get()));
  ASSERT_NE(again, nullptr);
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

}  // namespace
