/*
 * Decides at each checked platform call whether it fails, using up the point's skips first and
 * then its failures.
 */
#include "platform/internal/Faults.h"

namespace Platform::Faults {

ArmedPoints& Armed() {
  static auto* points = new ArmedPoints();
  return *points;
}

DWORD Check(FaultPoint call) {
  ArmedPoints& points = Armed();
  if (points.empty()) return 0;
  auto it = points.find(call.Name());
  if (it == points.end()) return 0;
  ArmedPoint& p = it->second;
  ++p.calls;
  if (p.error == 0) return 0;
  // With skip 1 and remaining 2, the first call succeeds and the next two fail.
  if (p.skip > 0) {
    --p.skip;
    return 0;
  }
  const DWORD error = p.error;
  if (p.remaining > 0 && --p.remaining == 0) {
    p.error = 0;
    if (p.watchers == 0) points.erase(it);
  }
  return error;
}

}  // namespace Platform::Faults
