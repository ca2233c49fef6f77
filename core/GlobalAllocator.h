// An allocator that takes its memory from the Windows global heap (fixed
// blocks from GlobalAlloc, given back with GlobalFree).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>

#include "platform/Memory.h"

namespace Vek::STL {

template <class T>
class global_allocator {
 public:
  using value_type = T;

  global_allocator() noexcept = default;
  template <class U>
  global_allocator(const global_allocator<U>&) noexcept {}  // NOLINT: rebinding converts implicitly

  // The containers cannot go on without their memory, so a refused block
  // ends the process rather than handing them a null pointer.
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) std::abort();
    void* block = GlobalAlloc(GMEM_FIXED, n * sizeof(T));
    if (!block) std::abort();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t) noexcept {
    if (p) GlobalFree(p);
  }

  template <class U>
  bool operator==(const global_allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Vek::STL
