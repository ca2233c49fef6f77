// A component's settings read from and written to the attributes of one XML
// element.
#include "core/Conversion.h"
#include "core/XML.h"
#include "gui/Component.h"

namespace GUI {

namespace {

using Vek::Strings::XMLElement;

constexpr const char* kColorNames[] = {
    "Color.Scrollbar",
    "Color.Background",
    "Color.ActiveCaption",
    "Color.InactiveCaption",
    "Color.Menu",
    "Color.Window",
    "Color.WindowFrame",
    "Color.MenuText",
    "Color.WindowText",
    "Color.CaptionText",
    "Color.ActiveBorder",
    "Color.InactiveBorder",
    "Color.AppWorkspace",
    "Color.Highlight",
    "Color.HighlightText",
    "Color.ButtonFace",
    "Color.ButtonShadow",
    "Color.GrayText",
    "Color.ButtonText",
    "Color.InactiveCaptionText",
    "Color.ButtonHighlight",
    "Color.3dDarkShadow",
    "Color.3dLight",
    "Color.InfoText",
    "Color.InfoBack",
    "Color.Hotlight",
    "Color.GradientActiveCaption",
    "Color.GradientInactiveCaption",
    "Color.MenuHighlight",
    "Color.MenuBar",
    "Color.NCArea",
    "Color.ThinBorder",
    "Color.Cursor",
    "Color.HotlightText",
};
constexpr int kNamedColors = sizeof(kColorNames) / sizeof(kColorNames[0]);
static_assert(kNamedColors == 34);

// The names as strings, made once: most are too long to be held without a
// heap block, and every component read from XML looks all of them up.
const Vek::string* ColorAttributeNames() {
  static const auto* names = [] {
    auto* made = new Vek::string[kNamedColors];
    for (int i = 0; i < kNamedColors; ++i) made[i] = kColorNames[i];
    return made;
  }();
  return names;
}

bool IsDigitOf(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Whether the text starts with a number as the conversions read it: an
// optional "0x" or '#', blanks, a '-' in front of decimal text, a digit.
bool StartsWithNumber(const Vek::string& text, int base) {
  unsigned pos = 0;
  bool hex = base == 16;
  if (text.Length() >= 2 && text[0] == '0' && text[1] == 'x') {
    pos = 2;
    hex = true;
  } else if (text.Length() >= 1 && text[0] == '#') {
    pos = 1;
    hex = true;
  }
  while (pos < text.Length() && text[pos] == ' ') ++pos;
  if (!hex && pos == 0 && pos < text.Length() && text[pos] == '-') ++pos;
  return pos < text.Length() && IsDigitOf(text[pos], hex);
}

// A number attribute. A missing or empty attribute reads as 0; text that
// holds no number keeps the old value; reading stops at the first character
// that does not belong to the number.
std::int32_t SignedAttribute(const XMLElement* e, const char* name, std::int32_t old) {
  const Vek::string text = e->Attribute(name);
  if (text.Length() == 0) return 0;
  if (!StartsWithNumber(text, 10)) return old;
  return static_cast<std::int32_t>(Vek::Conversion::ToSigned(text, 10));
}

std::uint32_t UnsignedAttribute(const XMLElement* e, const char* name, std::uint32_t old, int base = 10) {
  const Vek::string text = e->Attribute(name);
  if (text.Length() == 0) return 0;
  if (!StartsWithNumber(text, base)) return old;
  return static_cast<std::uint32_t>(Vek::Conversion::ToUnsigned(text, base));
}

// "FALSE", "NO" and "N", in any case, disable or hide.
bool IsNoWord(const Vek::string& value) {
  return CompareNoCase(value, "FALSE") == 0 || CompareNoCase(value, "NO") == 0 || CompareNoCase(value, "N") == 0;
}

Vek::string Decimal(std::uint32_t value) { return Vek::Conversion::ToDecimal(static_cast<std::int32_t>(value)); }

}  // namespace

void Component::ReadColorAttribute(int index, const Vek::string& name, XMLElement* element) {
  if (!element || !element->HasAttribute(name)) return;
  const Vek::string text = element->Attribute(name);
  if (!StartsWithNumber(text, 16)) return;
  if (index < 0 || index >= kColorCount) return;
  colors_[index] = static_cast<std::uint32_t>(Vek::Conversion::ToUnsigned(text, 16));
  overridden_[index] = true;
}

// Every setting is applied as an event the component handles, and a
// handler (or an override the handling calls) may destroy the component:
// the reading stops there.
void Component::LoadFromXML(XMLElement* e, Vek::IEnvironment*) {
  if (!e) return;
  const ContainerWatch lives(this);

  ComponentEvent move(CE_SetPosition, nullptr);
  move.y = SignedAttribute(e, "Y", y_);
  move.x = SignedAttribute(e, "X", x_);
  HandleEvent(move);
  if (!lives.Lives()) return;

  // Sizes are unsigned; those beyond the largest coordinate are cut to it.
  auto size = [&](const char* name, int old) {
    const std::uint32_t value = UnsignedAttribute(e, name, static_cast<std::uint32_t>(old));
    return value == static_cast<std::uint32_t>(old) ? old : ClampCoordinate(value);
  };
  const bool shortNames = e->HasAttribute("W");
  const int width = size(shortNames ? "W" : "Width", width_);
  const int height = size(shortNames ? "H" : "Height", height_);
  SetSize(width, height);
  if (!lives.Lives()) return;

  defaultEventScript_ = e->Attribute("DefaultEventScript");
  SetCaption(e->Attribute("Caption"));
  if (!lives.Lives()) return;
  id_ = SignedAttribute(e, "ID", id_);
  hottipId_ = SignedAttribute(e, "HottipID", hottipId_);

  edge_ = UnsignedAttribute(e, "Edge", edge_);
  HandleEvent(ComponentEvent(CE_EdgeChanged, this));
  if (!lives.Lives()) return;
  SetSize(width_, height_);
  if (!lives.Lives()) return;

  ModifyFlags(UnsignedAttribute(e, "Flags", flags_), 0xFFFFFFFFu);
  if (!lives.Lives()) return;
  if (e->HasAttribute("Style")) ModifyStyle(UnsignedAttribute(e, "Style", style_), 0xFFFFFFFFu);
  if (!lives.Lives()) return;
  SetTextAlignment(UnsignedAttribute(e, "TextAlignment", textAlignment_));
  if (!lives.Lives()) return;

  if (IsNoWord(e->Attribute("Enabled"))) {
    ComponentEvent disable(CE_Enable, nullptr);
    disable.param = 0;
    HandleEvent(disable);
    if (!lives.Lives()) return;
  }
  if (IsNoWord(e->Attribute("Visible"))) {
    flags_ |= CF_Hidden;
    MoveFocusOutOfSubtree();
    if (!lives.Lives()) return;
  }
  SetSize(width_, height_);
  if (!lives.Lives()) return;

  const Vek::string* colorNames = ColorAttributeNames();
  for (int i = 0; i < kNamedColors; ++i) ReadColorAttribute(i, colorNames[i], e);
}

// The caption may be overridden, and may destroy the component: what it
// wrote before stays, and nothing more is written.
void Component::SaveToXML(XMLElement* e) {
  if (!e) return;
  e->SetAttribute("ID", Decimal(static_cast<std::uint32_t>(id_)));
  e->SetAttribute("HottipID", Decimal(static_cast<std::uint32_t>(hottipId_)));
  if (e->Attribute("Class").Length() == 0) e->SetAttribute("Class", "Component");
  e->SetAttribute("X", Decimal(static_cast<std::uint32_t>(x_)));
  e->SetAttribute("Y", Decimal(static_cast<std::uint32_t>(y_)));
  e->SetAttribute("Width", Decimal(static_cast<std::uint32_t>(width_)));
  e->SetAttribute("Height", Decimal(static_cast<std::uint32_t>(height_)));
  const ContainerWatch lives(this);
  e->SetAttribute("Caption", GetCaption());
  if (!lives.Lives()) return;
  e->SetAttribute("Edge", Decimal(edge_));
  e->SetAttribute("Style", Decimal(style_));
  e->SetAttribute("Flags", Decimal(flags_));
  e->SetAttribute("TextAlignment", Decimal(textAlignment_));
}

}  // namespace GUI
