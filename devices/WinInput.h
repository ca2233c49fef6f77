// CWinInput: the input service without DirectInput. The keyboard comes from
// the window messages its hook sees, the mouse buttons from
// GetAsyncKeyState, the mouse movement from the cursor and two joysticks
// from the multimedia joystick functions of "winmm.dll". Its virtual keys are
// the button numbers themselves.
#pragma once

#include "devices/OsBasicInput.h"
#include "platform/Joystick.h"
#include "platform/Module.h"

namespace Ostra {

class CWinInput : public OsBasicInput {
 public:
  CWinInput();
  ~CWinInput() override;

  void Stop() override;
  void Run(std::int32_t) override { Update(); }

  bool Initialize(Vek::IEnvironment* environment) override;
  bool Release() override;
  bool HasForceFeedback(std::uint32_t) override { return false; }
  std::uint32_t ForceFeedbackAxes(std::uint32_t) override { return 0; }
  bool SetDeviceForce(std::uint32_t, std::uint32_t, std::int32_t) override { return false; }
  void Update() override;
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateKeys();
  // False when a key it reported released or destroyed the service.
  bool PollJoystick(UINT joystick, std::uint32_t firstKey);
  std::uint32_t TranslateKey(std::uint32_t button, LPARAM lParam, bool down);

  std::int32_t lastX_ = 0;
  std::int32_t lastY_ = 0;
  std::int32_t moveX_ = 0;
  std::int32_t moveY_ = 0;
  HMODULE winmm_ = nullptr;
};

}  // namespace Ostra
