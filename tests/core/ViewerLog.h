// Test helper: a window titled "Logwell V2" and the lines that reach it.
#pragma once

#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace TestViewer {

inline LRESULT ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ViewerLog {
 public:
  ViewerLog() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewerProc;
    wc.lpszClassName = "TestViewerLogClass";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "TestViewerLogClass", "Logwell V2", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  }
  ~ViewerLog() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  ViewerLog(const ViewerLog&) = delete;
  ViewerLog& operator=(const ViewerLog&) = delete;

  bool Open() const { return window_ != nullptr; }

  // The texts received so far, without the terminating zero byte.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& m : capture_.Of(WM_COPYDATA)) {
      std::string text(m.payload.begin(), m.payload.end());
      if (!text.empty() && text.back() == '\0') text.pop_back();
      lines.push_back(text);
    }
    return lines;
  }
  void Clear() { capture_.Clear(); }

 private:
  HWND window_ = nullptr;
  Platform::Test::MessageCapture capture_;
};

// A viewer for the duration of a test whose lines come without their line
// ends (and zero bytes after them), with a check for one line.
class LogLines {
 public:
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = viewer_.Lines();
    for (std::string& text : lines)
      while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return lines;
  }
  bool Has(const std::string& line) const {
    for (const auto& l : Lines())
      if (l == line) return true;
    return false;
  }

 private:
  ViewerLog viewer_;
};

}  // namespace TestViewer
