// What an application window reports to the framework that owns it. It lives
// beside the window service's interface so any framework can own such a
// window without depending on the shell that makes it.
#pragma once

#include "platform/Types.h"

namespace Ostra {

// The operations a window of the service calls on its owner (a framework).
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

}  // namespace Ostra
