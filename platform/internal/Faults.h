// The layer's side of fault injection: what the platform calls check. The
// points armed or counted are kept here, and test control
// (platform/testing/Faults.h) arms and counts them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/internal/FaultPoints.h"

namespace Platform::Faults {

// A fault point armed (error not 0) or counted (watchers above 0).
struct ArmedPoint {
  DWORD error = 0;     // 0: not armed
  int remaining = 0;   // failures left; below 0 for no end
  int skip = 0;        // successful calls before the first failure
  unsigned calls = 0;  // checks reached while the point was kept
  int watchers = 0;
};
using ArmedPoints = std::map<std::string, ArmedPoint, std::less<>>;

// The points armed or counted, by name (a name of the table in
// FaultPoints.h). A point neither armed nor counted is not kept, so that a
// check costs one test while nothing is. Never destroyed: platform calls made
// during process exit still check it.
ArmedPoints& Armed();

// 0 when the call should go ahead; otherwise the error it is to fail with.
DWORD Check(FaultPoint call);

}  // namespace Platform::Faults
