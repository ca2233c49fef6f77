// A capture of the messages that reach window procedures.
#pragma once

#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

// One message as it reached a window procedure. For WM_COPYDATA the record the
// lParam points at is copied, bytes included, since it is gone after the send.
struct CapturedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  ULONG_PTR copyData = 0;     // COPYDATASTRUCT::dwData
  DWORD copyBytes = 0;        // COPYDATASTRUCT::cbData
  std::vector<BYTE> payload;  // the cbData bytes at lpData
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

// What the window table reports for each message it hands to a procedure,
// while a capture lives.
void RecordMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Platform::Test
