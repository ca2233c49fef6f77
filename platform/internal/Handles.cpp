#include "platform/internal/Handles.h"

#include <atomic>

namespace Platform::Internal {

std::uintptr_t NewHandleValue() {
  // Starts above the small values (pseudo handles and atoms live apart from
  // handles; small numbers are easy to mistake for counts).
  static std::atomic<std::uintptr_t> next{0x1000};
  return next.fetch_add(4, std::memory_order_relaxed);
}

}  // namespace Platform::Internal
