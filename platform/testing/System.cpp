/*
 * Gives tests the layer's system facts to change or reset, and builds string table blocks.
 */
#include "platform/testing/System.h"

#include "platform/internal/SystemFacts.h"

namespace Platform::Test {

Platform::System::SystemFacts& Facts() { return Platform::System::Facts(); }

void ResetFacts() { Facts() = Platform::System::Default(); }

std::vector<BYTE> BuildStringTable(const std::vector<std::u16string>& texts) {
  std::vector<BYTE> out;
  auto put = [&out](WORD w) {
    out.push_back(static_cast<BYTE>(w & 0xFF));
    out.push_back(static_cast<BYTE>(w >> 8));
  };
  // The block has 16 entries, each a length in UTF-16 units and then the text, low byte first:
  // "Hi" gives 02 00 48 00 69 00, an absent text 00 00.
  for (size_t i = 0; i < 16; ++i) {
    const std::u16string text = i < texts.size() ? texts[i] : std::u16string();
    put(static_cast<WORD>(text.size()));
    for (char16_t c : text) put(c);
  }
  return out;
}

}  // namespace Platform::Test
