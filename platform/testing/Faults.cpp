#include "platform/testing/Faults.h"

#include <stdexcept>

namespace Platform::Faults {
namespace {
void Require(std::string_view call) {
  if (!IsFaultPoint(call))
    throw std::invalid_argument("\"" + std::string(call) + "\" is not a fault point (platform/internal/FaultPoints.h)");
}
}  // namespace

void Fail(std::string_view call, DWORD error, int times, int skip) {
  Require(call);
  Arm(call, error, times, skip);
}

void Clear(std::string_view call) {
  Require(call);
  Disarm(call);
}

void ClearAll() { DisarmAll(); }

}  // namespace Platform::Faults

namespace Platform::Test {

CallCounter::CallCounter(std::string_view call) : call_(call) {
  if (!Faults::IsFaultPoint(call)) throw std::invalid_argument("\"" + call_ + "\" is not a fault point");
  Faults::Watch(call_);
  start_ = Faults::Checks(call_);
}

CallCounter::~CallCounter() { Faults::Unwatch(call_); }

unsigned CallCounter::Count() const { return Faults::Checks(call_) - start_; }

}  // namespace Platform::Test
