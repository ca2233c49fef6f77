// Reads arbitrary bytes as a user-interface description: every element of
// the document is applied to a component inside a small tree (attributes as
// they come, focus moves included), written back and applied again; the
// caption is laid out with the text helpers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/Grafik/Font.h"
#include "core/XML.h"
#include "fuzz/FuzzDocument.h"
#include "gui/Component.h"
#include "gui/TextLayout.h"

namespace {

class FixedFont : public Vek::Font {
 public:
  using Vek::Font::TextHeight;
  using Vek::Font::TextLength;
  int TextLength(const Vek::string& text) const override { return 7 * static_cast<int>(text.Length()); }
  int TextHeight(const Vek::string&) const override { return 9; }
};

// The tree is built level by level as the document nests, down to this many
// levels (each a call of its own here).
constexpr int kMaxLevels = 1000;

void Apply(Vek::Strings::XMLElement* element, GUI::ComponentContainer& root, FixedFont& font, int level = 0) {
  for (; element; element = element->Parent() ? element->Parent()->NextSibling(element) : nullptr) {
    auto* c = new GUI::Component(1);
    root.AddComponent(c);
    c->ModifyFlags(GUI::CF_TabStop, 0);
    c->RequestFocus();
    c->LoadFromXML(element, nullptr);
    Vek::Strings::XMLElement saved("Component");
    c->SaveToXML(&saved);
    c->LoadFromXML(&saved, nullptr);
    std::vector<Vek::string> lines;
    math::tRect<int> rect(0, 0, c->GetWidth() % 500, 0);
    GUI::WrapText(&font, c->GetCaption(), &rect, &lines, 0);
    GUI::WrapTextLines(&font, c->GetCaption(), &rect, &lines, true);
    GUI::SplitTextLines(&font, c->GetCaption(), &rect, &lines, true);
    GUI::GetAlignedTextPosition(&font, c->GetCaption().CStr(), c->GetTextAlignment(), rect);
    if (element->FirstChild() && level < kMaxLevels) Apply(element->FirstChild(), *c, font, level + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  XML doc;
  if (!Fuzz::ParseDocument(doc, data, size)) return 0;
  FixedFont font;
  GUI::ComponentContainer root;
  Apply(doc.FirstElement(), root, font);
  root.DeletePendingComponents(true);
  return 0;
}
