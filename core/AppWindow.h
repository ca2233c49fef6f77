// The application window as a service ("Window"): the window handle the
// device services attach to, and a window of its own for a framework.
#pragma once

#include <cstdint>

#include "core/Service.h"
#include "platform/Types.h"

namespace Ostra {

// What a window of the service is made with.
struct tAppWindowCreate {
  int Width = 0;  // client size
  int Height = 0;
  const char* Caption = nullptr;
  std::uint32_t PositionX = 0;  // kept for the owner; not read by Create
  std::uint32_t PositionY = 0;
  bool FixedFrame = false;  // no thick frame and no maximise box
  std::uint16_t IconId = 0;
};

// The operations a window calls on its owner.
class IAppWindowOwner {
 public:
  virtual ~IAppWindowOwner() = default;
  virtual void SetActive(bool active) = 0;
  virtual void RequestExit(int code) = 0;
  virtual bool IsCursorVisible() = 0;
  virtual void OnSize() = 0;
  virtual void OnPaint() = 0;
  virtual void OnKeyDown(WPARAM virtualKey) = 0;
  virtual void OnChar(WPARAM character) = 0;
};

class IAppWindow : public Vek::IService {
 public:
  virtual bool Create(const tAppWindowCreate& params) = 0;
  virtual void Invalidate() = 0;
  virtual void Refresh() = 0;
  virtual HWND Handle() = 0;
};

}  // namespace Ostra
