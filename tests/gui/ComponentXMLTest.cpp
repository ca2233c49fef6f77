/*
 * Checks how a component takes its state from XML attributes and writes it back. Most tests build
 * an element with the Element helper, pass it to LoadFromXML and compare the getters with literal
 * values. The saving tests go through SaveToXML, and one loads the result into a second component.
 * An absent attribute and one with unreadable text have different effects on a load, and separate
 * tests pin down the two cases.
 */
#include <gtest/gtest.h>

#include "core/Conversion.h"
#include "core/XML.h"
#include "gui/Component.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using Vek::Strings::XMLElement;

XMLElement Element(std::initializer_list<std::pair<const char*, const char*>> attributes) {
  XMLElement e("Component");
  for (const auto& [name, value] : attributes) e.SetAttribute(name, value);
  return e;
}

TEST(ComponentXML, AnElementWithoutAttributesResetsTheReadFields) {
  Component c(5, 6, 70, 80, "Cap", 12);
  // Starts from nonzero values, so that a field the load resets can be told from one it leaves
  // alone.
  c.SetHottipID(4);
  c.ModifyStyle(0x33, 0);
  c.SetColor(2, 0x123, false);
  c.SetDefaultEventScript("x");
  XMLElement e = Element({});
  c.LoadFromXML(&e, nullptr);
  EXPECT_EQ(c.GetPosition().x, 0);
  EXPECT_EQ(c.GetPosition().y, 0);
  EXPECT_EQ(c.GetWidth(), 0);
  EXPECT_EQ(c.GetID(), 0);
  EXPECT_EQ(c.GetHottipID(), 0);
  EXPECT_EQ(c.GetEdge(), 0u);
  EXPECT_EQ(c.GetFlags(), 0u);
  EXPECT_EQ(c.GetTextAlignment(), 0u);
  EXPECT_EQ(c.GetCaption(), Vek::string(""));
  EXPECT_EQ(c.GetDefaultEventScript(), Vek::string(""));
  // Style and colours are the exceptions: without an attribute they keep what was set before the
  // load.
  EXPECT_EQ(c.GetStyle(), 0x33u);
  EXPECT_EQ(c.GetColor(2), 0x123u);
  c.LoadFromXML(nullptr, nullptr);  // nothing
}

TEST(ComponentXML, SizeComesFromWAndHOrWidthAndHeight) {
  struct Case {
    // The array behind this list lives as long as cases only because Case is an aggregate
    // initialized with braces. A constructor taking the list would leave it dangling.
    std::initializer_list<std::pair<const char*, const char*>> attributes;
    int width, height;
  } cases[] = {
      {{{"W", "30"}, {"Width", "99"}, {"Height", "98"}}, 30, 0},
      {{{"W", "30"}, {"H", "40"}}, 30, 40},
      {{{"Width", "11"}, {"Height", "12"}}, 11, 12},
  };
  // W decides which pair is read. In the first case W is there without H, so the height is 0 and
  // not the 98 of Height.
  for (const Case& t : cases) {
    Component c(1);
    XMLElement e = Element(t.attributes);
    c.LoadFromXML(&e, nullptr);
    EXPECT_EQ(c.GetWidth(), t.width);
    EXPECT_EQ(c.GetHeight(), t.height);
  }
}

TEST(ComponentXML, EnabledAndVisibleOnlyDisableOrHide) {
  struct Case {
    const char* enabled;
    const char* flags;
    bool disabled;
  } cases[] = {
      {"no", "0", true},   {"N", "0", true},     {"False", "0", true}, {"true", "0", false},
      {"true", "2", true}, {"NOPE", "0", false}, {"", "0", false},
  };
  // The whole word counts, whatever its case: "N" and "False" disable, "NOPE" does not. "true"
  // does not clear the disabled bit that Flags "2" brings in.
  for (const Case& t : cases) {
    Component c(1);
    XMLElement e = Element({{"Enabled", t.enabled}, {"Flags", t.flags}});
    c.LoadFromXML(&e, nullptr);
    EXPECT_EQ((c.GetFlags() & CF_Disabled) != 0, t.disabled) << t.enabled << " " << t.flags;
  }
}

TEST(ComponentXML, HidingTheFocusHolderMovesTheFocus) {
  ComponentContainer root;
  Component* a = new Component(1);
  Component* b = new Component(2);
  for (Component* c : {a, b}) {
    // Both need the tab stop: a to hold the focus, b to be the one that receives it.
    c->ModifyFlags(CF_TabStop, 0);
    root.AddComponent(c);
  }
  a->RequestFocus();
  // The flags keep the focus and tab-stop bits so the load itself does not
  // take them away.
  XMLElement e = Element({{"Visible", "n"}, {"Flags", "132"}});
  a->LoadFromXML(&e, nullptr);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_EQ(root.GetFocus(), b);
}

TEST(ComponentXML, ColoursAreHexadecimalAndMarkedOverridden) {
  for (const char* value : {"FF000000", "#FF000000", "0xFF000000"}) {
    Component c(1);
    XMLElement e = Element({{"Color.Window", value}, {"Color.HotlightText", "12ab"}});
    c.LoadFromXML(&e, nullptr);
    EXPECT_EQ(c.GetColor(5), 0xFF000000u) << value;
    EXPECT_TRUE(c.IsColorOverridden(5));
    EXPECT_EQ(c.GetColor(33), 0x12ABu);
    // Index 4 had no attribute in this element, so the load must not mark it.
    EXPECT_FALSE(c.IsColorOverridden(4));
  }
  Component c(1);
  XMLElement e = Element({{"Color.Menu", "zz"}});
  c.SetColor(4, 7, true);
  c.ReadColorAttribute(4, "Color.Menu", &e);
  EXPECT_EQ(c.GetColor(4), 7u);  // no number: kept
  XMLElement f = Element({{"Color.Menu", "10"}});
  // Neither 36 nor -1 is a colour index that can be set. "10" would read as 0x10, yet index 36
  // still gives 0.
  c.ReadColorAttribute(36, "Color.Menu", &f);
  c.ReadColorAttribute(-1, "Color.Menu", &f);
  EXPECT_EQ(c.GetColor(36), 0u);
}

TEST(ComponentXML, NumbersStopAtBadTextAndKeepTheOldValueWithoutDigits) {
  Component c(0, 0, 0, 0, 3);
  XMLElement e = Element({{"X", "12px"}, {"Y", "abc"}, {"ID", "-7"}, {"Edge", "0x4"}, {"Width", "#10"}});
  // Y must keep this 9 because "abc" has no digits, whereas a missing Y would give 0. The 5 is
  // replaced by the 12 read from "12px".
  c.SetPosition(5, 9);
  c.LoadFromXML(&e, nullptr);
  EXPECT_EQ(c.GetPosition().x, 12);
  EXPECT_EQ(c.GetPosition().y, 9);
  EXPECT_EQ(c.GetID(), -7);
  EXPECT_EQ(c.GetEdge(), 4u);
  // The # prefix makes the number hexadecimal here too, so "#10" is 16.
  EXPECT_EQ(c.GetWidth(), 16);
}

TEST(ComponentXML, SavedAttributesLoadBackTheSameComponent) {
  ComponentContainer root;
  Component* src = new Component(-3, 4, 50, 60, "A & \"B\"", 21);
  root.AddComponent(src);
  src->SetHottipID(8);
  src->ModifyEdge(0x5, 0);
  src->ModifyStyle(0x80000001u, 0);
  src->ModifyFlags(0x80000000u | CF_TabStop | CF_MouseTracking, 0);
  src->RequestFocus();
  src->SetTextAlignment(0x13);
  XMLElement e("Component");
  src->SaveToXML(&e);
  EXPECT_EQ(e.Attribute("Class"), Vek::string("Component"));
  // The size is saved as Width and Height. A W here would make the load ignore that pair.
  EXPECT_FALSE(e.HasAttribute("W"));
  EXPECT_EQ(e.Attribute("Flags"), Vek::Conversion::ToDecimal(static_cast<std::int32_t>(src->GetFlags())));
  // Bit sets are written as signed decimals: 0x80000001 is 2147483649, less 2^32 gives
  // -2147483647. Loading must turn it back into the same bits.
  EXPECT_EQ(e.Attribute("Style"), Vek::string("-2147483647"));

  Component copy(0);
  copy.LoadFromXML(&e, nullptr);
  EXPECT_EQ(copy.GetID(), 21);
  EXPECT_EQ(copy.GetHottipID(), 8);
  EXPECT_EQ(copy.GetPosition().x, -3);
  EXPECT_EQ(copy.GetPosition().y, 4);
  EXPECT_EQ(copy.GetWidth(), 50);
  EXPECT_EQ(copy.GetHeight(), 60);
  EXPECT_EQ(copy.GetCaption(), Vek::string("A & \"B\""));
  EXPECT_EQ(copy.GetEdge(), 0x5u);
  EXPECT_EQ(copy.GetStyle(), 0x80000001u);
  // The copy never asked for the focus, so its focus bit can only come from the Flags attribute.
  EXPECT_EQ(copy.GetFlags(), src->GetFlags());  // focus and tracking bits included
  EXPECT_EQ(copy.GetTextAlignment(), 0x13u);
  EXPECT_EQ(copy.GetClientRectangle(), src->GetClientRectangle());
}

TEST(ComponentXML, SavingKeepsAClassNameThatIsThere) {
  Component c(1);
  XMLElement e = Element({{"Class", "GUI.Component"}});
  c.SaveToXML(&e);
  EXPECT_EQ(e.Attribute("Class"), Vek::string("GUI.Component"));
  // An empty class name counts as missing and is filled in.
  XMLElement empty = Element({{"Class", ""}});
  c.SaveToXML(&empty);
  EXPECT_EQ(empty.Attribute("Class"), Vek::string("Component"));
}

// A derived component sees the state changes of a load as events.
TEST(ComponentXML, LoadingSendsTheStateEvents) {
  GuiTest::Probe p(1);
  XMLElement e = Element({{"X", "1"}, {"Caption", "c"}, {"Style", "2"}, {"Enabled", "no"}});
  p.LoadFromXML(&e, nullptr);
  // The size and edge events are expected although the element has neither attribute, since a load
  // sets those fields anyway.
  for (std::uint32_t type :
       {CE_SetPosition, CE_SetSize, CE_SetCaption, CE_EdgeChanged, CE_FlagsChanged, CE_StyleChanged, CE_Enable})
    EXPECT_TRUE(p.Got(type)) << type;
}

}  // namespace
