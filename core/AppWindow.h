// The application window as a service ("Window"): the services that attach to
// the application's window (input, sound) ask it for the window handle.
#pragma once

#include "core/Service.h"
#include "platform/Types.h"

namespace Ostra {

// What IAppWindow::Create reads to make a window of its own.
struct tAppWindowCreate {
  int Width = 0;  // client size
  int Height = 0;
  const char* Caption = "";
  std::uint32_t Reserved1 = 0;
  std::uint32_t Reserved2 = 0;
  bool FixedFrame = false;
  std::uint16_t IconId = 0;
};

class IAppWindow : public Vek::IService {
 public:
  ~IAppWindow() override = default;
  virtual bool Create(const tAppWindowCreate& create) = 0;
  virtual void Invalidate() = 0;
  virtual void Refresh() = 0;
  virtual HWND Handle() = 0;
};

}  // namespace Ostra
