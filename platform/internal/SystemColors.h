// The desktop's colours and double-click time as the layer keeps them.
#pragma once

#include "platform/Types.h"

namespace Platform::Internal {

// GetSysColor answers the indexes 0 to kSysColorCount - 1.
inline constexpr int kSysColorCount = 31;

// An index outside the table is ignored.
void SetSysColor(int index, DWORD color);
void SetDoubleClickTime(UINT milliseconds);

}  // namespace Platform::Internal
