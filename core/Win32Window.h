// The application window service: registered as "Window" and, with its
// handler chain, as "SubclassManager". It can make a window of its own class
// ("OsFrameAppClass") whose messages it reports to an owner. Both frameworks
// own one (the shell's frame and the Gamebase framework), so it sits here,
// below both, beside its interface.
#pragma once

#include "core/AppWindow.h"
#include "core/AppWindowOwner.h"
#include "core/Service.h"
#include "core/SubclassManager.h"
#include "platform/Windows.h"

namespace Ostra {

class Win32Window : public Vek::Service::ServiceImpl<IAppWindow> {
 public:
  // Registers the handler chain as "SubclassManager", then the window as
  // "Window".
  Win32Window();
  // Removes "Window" while it is this object (the owner of the object
  // removes "SubclassManager"; a chain still registered is removed here).
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  bool Create(const tAppWindowCreate& params) override;
  void Invalidate() override;
  void Refresh() override {}
  HWND Handle() override { return window_; }

  virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // The frame that owns the object writes its own window here.
  void SetHandle(HWND window) { window_ = window; }
  // Receives the window's notifications; without one they go nowhere.
  void SetOwner(IAppWindowOwner* owner) { owner_ = owner; }
  IAppWindowOwner* Owner() const { return owner_; }
  SubclassManager& Handlers() { return handlers_; }

 private:
  static LRESULT ChainProc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HINSTANCE module_ = nullptr;
  HCURSOR cursor_ = nullptr;
  SubclassManager handlers_;
  IAppWindowOwner* owner_ = nullptr;
};

}  // namespace Ostra
