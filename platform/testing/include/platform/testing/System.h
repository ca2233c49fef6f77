// Test control of the facts the system queries answer (platform/System.h),
// and the resources a test registers to make them answer.
#pragma once

#include <string>
#include <vector>

#include "platform/System.h"

namespace Platform::Test {

// The facts in force, for a test to change; the layer's reset brings back
// Platform::System::Default().
Platform::System::SystemFacts& Facts();
void ResetFacts();

// A string-table block (16 counted strings) of the texts given, empty ones
// for the rest, as LoadStringW reads it from an RT_STRING resource.
std::vector<BYTE> BuildStringTable(const std::vector<std::u16string>& texts);

}  // namespace Platform::Test
