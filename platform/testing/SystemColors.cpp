#include "platform/testing/SystemColors.h"

#include "platform/internal/SystemColors.h"

namespace Platform::Test {

void SetSysColor(int index, DWORD color) { Internal::SetSysColor(index, color); }

void SetDoubleClickTime(UINT milliseconds) { Internal::SetDoubleClickTime(milliseconds); }

}  // namespace Platform::Test
