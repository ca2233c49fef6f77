/*
 * Sets the desktop's system colours and double-click time directly in the layer's state.
 */
#include "platform/testing/SystemColors.h"

#include "platform/internal/SystemColors.h"

namespace Platform::Test {

void SetSysColor(int index, DWORD color) {
  // An index outside the colour table is ignored.
  if (index >= 0 && index < Internal::kSysColorCount)
    Internal::TheDesktop().colors[static_cast<std::size_t>(index)] = color;
}

void SetDoubleClickTime(UINT milliseconds) { Internal::TheDesktop().doubleClickTime = milliseconds; }

}  // namespace Platform::Test
