// The application window as a service ("Window"): the window handle that the
// input and sound services attach to. Implemented by the application shell.
#pragma once

#include <cstdint>

#include "core/Service.h"
#include "platform/Types.h"

namespace Ostra {

// What IAppWindow::Create reads to make a window of its own.
struct tAppWindowCreate {
  int Width = 0;
  int Height = 0;
  const char* Caption = nullptr;
  std::int32_t Unused1 = 0;
  std::int32_t Unused2 = 0;
  bool FixedFrame = false;
  std::uint16_t IconId = 0;
};

class IAppWindow : public Vek::IService {
 public:
  virtual bool Create(const tAppWindowCreate& settings) = 0;
  virtual void Invalidate() = 0;
  virtual void Update() = 0;
  virtual HWND Handle() = 0;
};

}  // namespace Ostra
