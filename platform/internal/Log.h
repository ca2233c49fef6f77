// Writes a line to the layer's log (platform/Log.h).
#pragma once

#include <string_view>

namespace Platform::Internal {
void Log(std::string_view line);
// Forgets the kept lines.
void ClearLog();
}  // namespace Platform::Internal
