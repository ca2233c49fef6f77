// Test control of the desktop's colours and double-click time. The layer's
// reset after each test brings back the defaults.
#pragma once

#include "platform/Types.h"

namespace Platform::Test {

// Changes what GetSysColor answers for an index 0 to 30 (0x00BBGGRR);
// other indexes are ignored.
void SetSysColor(int index, DWORD color);
// Changes what GetDoubleClickTime answers.
void SetDoubleClickTime(UINT milliseconds);

}  // namespace Platform::Test
