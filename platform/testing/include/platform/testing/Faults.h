// Fault injection for tests: a platform call of the layer's table of fault
// points (platform/internal/FaultPoints.h) made to fail with a chosen error,
// which the call then reports as the real one would (GetLastError, or the
// HRESULT of a COM method).
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace Platform::Faults {

inline constexpr int kAlways = -1;

// Makes the named call fail with `error` (non-zero): the next `times` calls
// fail (kAlways: every call until cleared), after `skip` calls that still
// succeed. Arming a call again replaces what was armed before. A name that is
// not a fault point throws std::invalid_argument.
void Fail(std::string_view call, DWORD error, int times = 1, int skip = 0);
void Clear(std::string_view call);
void ClearAll();

}  // namespace Platform::Faults

namespace Platform::Test {

// Counts how often a named call reached its check while this object lives.
class CallCounter {
 public:
  explicit CallCounter(std::string_view call);
  ~CallCounter();
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;

  unsigned Count() const;

 private:
  std::string call_;
  unsigned start_;
};

}  // namespace Platform::Test
