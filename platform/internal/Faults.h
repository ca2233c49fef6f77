// The layer's side of fault injection and of the message trace: what the
// platform calls check, and what platform_testing arms and reads
// (platform/testing/Faults.h, platform/testing/MessageCapture.h).
#pragma once

#include "platform/Types.h"
#include "platform/internal/FaultPoints.h"

#include <string_view>

namespace Platform::Faults {

inline constexpr int kAlways = -1;

// 0 when the call should go ahead; otherwise the error it is to fail with.
// Costs one test while nothing is armed or counted. `call` is a name of the
// table in FaultPoints.h.
DWORD Check(std::string_view call);

// Arming, for platform_testing: the next `times` calls fail with `error`
// (kAlways: until disarmed) after `skip` calls that go ahead.
void Arm(std::string_view call, DWORD error, int times, int skip);
void Disarm(std::string_view call);
void DisarmAll();
// Counting: while watched, the checks a call reaches are counted.
void Watch(std::string_view call);
void Unwatch(std::string_view call);
unsigned Checks(std::string_view call);

}  // namespace Platform::Faults

namespace Platform::Internal {
// Sees every message handed to a window procedure (null: none).
using MessageObserver = void (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SetMessageObserver(MessageObserver observer);
// Called by the window table for each message it hands to a procedure.
void ObserveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace Platform::Internal
