// A check that every pixel allocation passes first, which tests of the
// failure paths set (not installed).
#pragma once

namespace Vek::Graphic::Internal {

// Answers false when the allocation asked for now is to fail.
using PixelAllocationCheck = bool (*)();
// The check in force; null (the start) lets every allocation through.
PixelAllocationCheck& PixelAllocationHook();

}  // namespace Vek::Graphic::Internal
