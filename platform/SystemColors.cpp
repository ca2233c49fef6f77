/*
 * Answers desktop color and double-click time queries from one shared DesktopColors object, made
 * on first use.
 */
#include "platform/SystemColors.h"

#include "platform/internal/SystemColors.h"

namespace Platform::Internal {

DesktopColors& TheDesktop() {
  static DesktopColors desktop;
  return desktop;
}

}  // namespace Platform::Internal

DWORD GetSysColor(int index) {
  using namespace Platform::Internal;
  // An index outside the table gives 0.
  return index >= 0 && index < kSysColorCount ? TheDesktop().colors[static_cast<std::size_t>(index)] : 0;
}

UINT GetDoubleClickTime() { return Platform::Internal::TheDesktop().doubleClickTime; }
