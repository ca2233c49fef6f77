// The "Window" service of a program that makes its window itself: the
// services that attach to the application's window (input, sound) ask it
// only for the handle, which the program sets.
#pragma once

#include "core/AppWindow.h"

namespace TestSupport {

class WindowHandleService : public Vek::Service::ServiceImpl<Ostra::IAppWindow> {
 public:
  bool Create(const Ostra::tAppWindowCreate&) override { return false; }
  void Invalidate() override {}
  void Refresh() override {}
  HWND Handle() override { return window; }
  HWND window = nullptr;
};

}  // namespace TestSupport
