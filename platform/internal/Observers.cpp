/*
 * Holds the single observer table, created on first use.
 */
#include "platform/internal/Observers.h"

namespace Platform::Internal {

Observers& TheObservers() {
  static Observers observers;
  return observers;
}

}  // namespace Platform::Internal
