// Test control of message boxes: what MessageBoxA showed, and what the
// headless host answers.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
// The message boxes shown so far, oldest first (emptied by the layer's reset).
std::vector<MessageBoxRecord>& MessageBoxes();

// The next message box answers `answer` (IDOK, IDCANCEL, IDYES, IDNO, ...).
// Answers are given in the order they were scripted; once none remain, a box
// answers IDOK.
void AnswerMessageBox(int answer);
// The scripted answers not yet given.
std::size_t MessageBoxAnswersLeft();

}  // namespace Platform::Test
