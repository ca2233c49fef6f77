// Test control of the platform layer: fault injection by call name and a
// capture of the messages that reach window procedures.
//
// A platform call that can be made to fail starts with one line:
//   if (auto err = Platform::Faults::Check("CreateFileW")) { SetLastError(err); return INVALID_HANDLE_VALUE; }
// Check costs one test while no test has armed or counted anything.
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Faults {

inline constexpr int kAlways = -1;

// Makes the named call fail with `error` (non-zero): the next `times` calls
// fail (kAlways: every call until cleared), after `skip` calls that still
// succeed. Arming a call again replaces what was armed before.
void Fail(std::string_view call, DWORD error, int times = 1, int skip = 0);
void Clear(std::string_view call);
void ClearAll();

// 0 when the call should go ahead; otherwise the error it is to fail with.
DWORD Check(std::string_view call);

}  // namespace Platform::Faults

namespace Platform::Test {

// Counts how often a named call reached its Check while this object lives.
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

// One message as it reached a window procedure. For WM_COPYDATA the record the
// lParam points at is copied, bytes included, since it is gone after the send.
struct CapturedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  ULONG_PTR copyData = 0;       // COPYDATASTRUCT::dwData
  DWORD copyBytes = 0;          // COPYDATASTRUCT::cbData
  std::vector<BYTE> payload;    // the cbData bytes at lpData
};

// Records every message delivered to a window procedure while it lives
// (only those to `window` when one is given). Captures may overlap.
class MessageCapture {
 public:
  explicit MessageCapture(HWND window = nullptr);
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<CapturedMessage>& Messages() const { return messages_; }
  // The captured messages of one number, in order.
  std::vector<CapturedMessage> Of(UINT message) const;
  void Clear() { messages_.clear(); }

 private:
  friend void RecordMessage(HWND, UINT, WPARAM, LPARAM);
  HWND window_;
  std::vector<CapturedMessage> messages_;
};

// Called by the window table for each message it hands to a window procedure.
void RecordMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Platform::Test
