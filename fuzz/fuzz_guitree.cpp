// Reads arbitrary bytes as a user-interface tree: the first element of the
// document is built into components through the displayer's class registry,
// drawn on a small page, given input and a time step, written back into XML
// and built again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Grafik/GFXPage.h"
#include "core/XML.h"
#include "fuzz/FuzzDocument.h"
#include "fuzz/HeadlessStart.h"
#include "gui/GUI.h"

namespace {

class Page : public Vek::Graphic::GFXPage {
 public:
  Page() {
    SetSize(96, 64, 16);
    buffer_.assign(static_cast<std::size_t>(Pitch()) * 64, 0);
    pixels_ = buffer_.data();
  }

 private:
  std::vector<std::uint8_t> buffer_;
};

// Input events drawn from the document's own bytes.
void Feed(GUIComponentDisplayer& displayer, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    const std::int32_t type = data[i] % 9;
    const std::int32_t param1 = data[i + 1] | (data[i + 2] << 8) | (data[i + 3] << 16);
    displayer.HandleEvent(Ostra::tInputEvent(type, param1, data[i] >> 4));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  XML doc;
  if (!Fuzz::ParseDocument(doc, data, size)) return 0;

  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  Page page;
  displayer->SetTargetPage(&page);
  displayer->SetSize(page.Width(), page.Height());
  GUI::Component* tree = displayer->ComponentFromXML(doc.FirstElement());
  if (tree) {
    displayer->AddComponent(tree);
    displayer->Display();
    Feed(*displayer, data, size);
    displayer->Update(0.05f);
    displayer->Display();
    std::unique_ptr<Vek::Strings::XMLElement> written(displayer->ComponentToXML(tree));
    if (GUI::Component* again = displayer->ComponentFromXML(written.get())) {
      displayer->AddComponent(again);
      displayer->Display();
    }
  }
  displayer->DeleteAllComponents(false);
  displayer->DeletePendingComponents();
  displayer->SetFocus(nullptr);
  displayer->SetLastButtons(0);
  displayer->SetTargetPage(nullptr);
  return 0;
}
