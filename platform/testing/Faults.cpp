/*
 * Arms fault points so that calls fail on demand, and counts calls to them. Both uses share one
 * table entry per point: an entry is kept while it has an error set or a CallCounter watching, and
 * is erased once neither holds.
 */
#include "platform/testing/Faults.h"

#include <stdexcept>

#include "platform/internal/Faults.h"

namespace Platform::Faults {
namespace {

void Require(std::string_view call) {
  if (!IsFaultPoint(call))
    throw std::invalid_argument("\"" + std::string(call) + "\" is not a fault point (platform/internal/FaultPoints.h)");
}

ArmedPoint& Point(std::string_view call) {
  ArmedPoints& points = Armed();
  auto it = points.find(call);
  if (it == points.end()) it = points.emplace(std::string(call), ArmedPoint{}).first;
  return it->second;
}

// A point neither armed nor counted is not kept.
void DropIfIdle(std::string_view call) {
  ArmedPoints& points = Armed();
  auto it = points.find(call);
  if (it != points.end() && it->second.error == 0 && it->second.watchers == 0) points.erase(it);
}

}  // namespace

void Fail(std::string_view call, DWORD error, int times, int skip) {
  Require(call);
  ArmedPoint& p = Point(call);
  // Zero times means disarmed: the error becomes 0, so DropIfIdle below erases the entry unless a
  // counter watches it.
  p.error = times == 0 ? 0 : error;
  p.remaining = times;
  p.skip = skip;
  DropIfIdle(call);
}

void Clear(std::string_view call) {
  Require(call);
  ArmedPoints& points = Armed();
  auto it = points.find(call);
  if (it == points.end()) return;
  it->second.error = 0;
  DropIfIdle(call);
}

void ClearAll() {
  ArmedPoints& points = Armed();
  for (auto it = points.begin(); it != points.end();) {
    // Watched entries stay with their call count, so a live CallCounter keeps its baseline across
    // a reset.
    it->second.error = 0;
    it = it->second.watchers == 0 ? points.erase(it) : std::next(it);
  }
}

}  // namespace Platform::Faults

namespace Platform::Test {

CallCounter::CallCounter(std::string_view call) : call_(call) {
  if (!Faults::IsFaultPoint(call)) throw std::invalid_argument("\"" + call_ + "\" is not a fault point");
  ++Faults::Point(call_).watchers;
  // The count is taken as a difference: with 3 calls here and 5 later, Count gives 2.
  start_ = Faults::Point(call_).calls;
}

CallCounter::~CallCounter() {
  --Faults::Point(call_).watchers;
  Faults::DropIfIdle(call_);
}

unsigned CallCounter::Count() const { return Faults::Point(call_).calls - start_; }

}  // namespace Platform::Test
