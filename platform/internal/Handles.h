// The one source of handle values for every kind of handle the layer hands
// out (windows, files, GDI objects, icons, cursors, modules, devices): a value
// is never given twice in the life of the process, whatever its kind, so a
// stale handle or one of another kind is reliably invalid. Resets of the
// layer do not rewind it.
#pragma once

#include <cstdint>

namespace Platform::Internal {

// A new handle value: a multiple of 4, never 0 and never a value given before.
std::uintptr_t NewHandleValue();

template <typename Handle>
Handle NewHandle() {
  return reinterpret_cast<Handle>(NewHandleValue());
}

}  // namespace Platform::Internal
