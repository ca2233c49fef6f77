// The SDL host's input devices: the keyboard (SDL's key states by key
// number), the mouse (its buttons, the motion and wheel of its events) and
// the joysticks of SDL's joystick interface, which come and go with their
// SDL events. Only the SDL host uses it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/Host.h"

union SDL_Event;

namespace Platform::Host {

class SdlInput {
 public:
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Before a pass of the event pump: forgets the taps reported already.
  void BeginPump();
  // Keys and mouse buttons pressed, mouse motion and wheel, joysticks added
  // and removed.
  void Handle(const SDL_Event& event);
  // Renews the rumble of devices that play a force (SDL's rumble ends).
  void Refresh();

  std::vector<InputDeviceInfo> Devices();
  bool Attached(DeviceId id);
  bool Read(DeviceId id, InputDeviceState& state);
  bool PlayForce(DeviceId id, LONG magnitude);

 private:
  struct Pad;
  void OpenJoysticks();
  void Open(int index);

  bool joysticks_ = false;  // the joystick interface started
  InputDeviceInfo keyboard_;
  std::vector<std::vector<int>> usages_;  // per keyboard control: the SDL scan codes of its key
  // Pressed during the passes of the event pump since the taps were last
  // reported: a key or button let go again before a read still reads as
  // down, for every read until the next pass, so a quick tap is never lost.
  std::vector<bool> pressedKeys_;     // by SDL scan code
  std::uint32_t pressedButtons_ = 0;  // SDL's button mask
  bool keysReported_ = false;
  bool buttonsReported_ = false;
  InputDeviceInfo mouse_;
  LONG motionX_ = 0, motionY_ = 0, wheel_ = 0;
  std::map<DeviceId, std::unique_ptr<Pad>> pads_;
};

}  // namespace Platform::Host
