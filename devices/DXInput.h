// CDXInput: the input service over DirectInput 8. Every attached keyboard,
// mouse and up to two further devices (joystick 1 and 2) become devices,
// controls and virtual keys; Update polls them and drives one constant-force
// effect per force-feedback device.
#pragma once

#include "devices/OsBasicInput.h"
#include "platform/DirectInput.h"

namespace Ostra {

class CDXInput : public OsBasicInput {
 public:
  // The back-end data of each device.
  struct tDXDevice {
    IDirectInputDevice8A* device = nullptr;
    IDirectInputEffect* effect = nullptr;
    std::vector<DWORD> ffAxes;
    DWORD ffAxisCount = 0;
    LONG directions[2] = {0, 0};
  };

  CDXInput();
  ~CDXInput() override;

  void Stop() override;
  void Run(std::int32_t value) override;

  bool Initialize(Vek::IEnvironment* environment) override;
  bool Release() override;
  bool HasForceFeedback(std::uint32_t device) override;
  std::uint32_t ForceFeedbackAxes(std::uint32_t device) override;
  bool SetDeviceForce(std::uint32_t device, std::uint32_t axis, std::int32_t percent) override;
  bool SaveBindings(IIOStream& stream) override { return OsBasicInput::SaveBindings(stream); }
  bool LoadBindings(IIOStream& stream) override { return OsBasicInput::LoadBindings(stream); }
  void Update() override;
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static BOOL EnumDeviceCallback(LPCDIDEVICEINSTANCEA instance, LPVOID context);
  static BOOL EnumObjectCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context);
  static BOOL CountActuatorsCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context);
  void DeviceStep(LPCDIDEVICEINSTANCEA instance);
  void ObjectStep(LPCDIDEVICEOBJECTINSTANCEA object);
  void SetDataFormat(std::int32_t device);
  void CreateEffect(std::int32_t device);
  void CreateVirtualKeys();
  // False when a key it reported released or destroyed the service.
  bool PollDevice(tInputDevice& device);
  tDXDevice* Backend(std::uint32_t device, bool logMissingEffect);

  std::int32_t currentDevice_ = 0;
  std::int32_t joystickCount_ = 0;
  std::int32_t currentDeviceType_ = 0;
  IDirectInput8A* directInput_ = nullptr;
};

}  // namespace Ostra
