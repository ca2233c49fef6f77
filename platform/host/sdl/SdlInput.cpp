/*
 * Turns SDL's events and polled states into device lists and per-control values. Each pump pass
 * starts with BeginPump and feeds its events to Handle, which gathers presses, motion and wheel
 * steps and opens or closes joysticks; Read then merges the gathered presses with SDL's current
 * state and fills one value per control, in the order of the device's control list. Reads change
 * shared state: a mouse read empties the motion counters, and a keyboard or mouse read lets the
 * next BeginPump drop the presses it reported. Refresh has to run regularly while a force plays.
 */
#include "platform/host/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/CodePages.h"
#include "platform/Messages.h"
#include "platform/host/sdl/SdlError.h"
#include "platform/internal/InputDevices.h"
#include "platform/internal/KeyUsages.h"
#include "platform/internal/Log.h"

namespace Platform::Host {
namespace {

constexpr DeviceId kKeyboardId = 1;
constexpr DeviceId kMouseId = 2;
// SDL counts instances from 0, so the first joystick gets id 16 and cannot meet the keyboard's 1
// or the mouse's 2.
constexpr DeviceId kFirstJoystickId = 16;  // then SDL's instance number
constexpr Uint32 kRumbleMs = 15000;        // SDL's rumble stops after its duration:
constexpr Uint64 kRumbleRenewMs = 10000;   // it is asked again before then

// SDL's names are UTF-8, device names Windows-1252.
std::string NarrowName(const char* utf8) {
  if (!utf8 || !*utf8) return "Joystick";
  // The name goes through UTF-16, and each conversion is called twice, first for the size and then
  // for the text. If a size comes back as 0, the UTF-8 bytes are used as they are.
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (wide <= 0) return utf8;
  std::u16string text(static_cast<size_t>(wide), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), wide);
  const int narrow = WideCharToMultiByte(CP_ACP, 0, text.data(), -1, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return utf8;
  std::string out(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), -1, out.data(), narrow, nullptr, nullptr);
  // The -1 lengths count the terminating 0 too: "Pad" gives narrow = 4, and the string keeps 3.
  out.resize(static_cast<size_t>(narrow - 1));
  return out;
}

}  // namespace

// Has no destructor that closes the handle, so code that drops an entry from pads_ closes the
// joystick first.
struct SdlInput::Pad {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID instance = -1;
  InputDeviceInfo info;
  std::uint16_t rumble = 0;  // the strength playing
  Uint64 rumbleAsked = 0;    // SDL_GetTicks64 when it was last asked for
};

SdlInput::SdlInput() {
  keyboard_ = Platform::Input::StandardKeyboard();
  keyboard_.id = kKeyboardId;
  usages_.resize(keyboard_.controls.size());
  pressedKeys_.assign(SDL_NUM_SCANCODES, false);
  // SDL's scan codes follow the USB keyboard usages, so one number serves as both. A control may
  // collect several codes, and usages_ stays parallel to keyboard_.controls, which Read relies on.
  for (int usage = 0; usage < SDL_NUM_SCANCODES; ++usage) {
    const int number = KeyNumber(KeyFromUsage(usage));
    if (!number) continue;
    for (size_t i = 0; i < keyboard_.controls.size(); ++i)
      if (keyboard_.controls[i].key == number) usages_[i].push_back(usage);
  }
  mouse_ = Platform::Input::StandardMouse(5);
  mouse_.id = kMouseId;
  joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (!joysticks_) LogSdlError("SDL_InitSubSystem(SDL_INIT_JOYSTICK)");
}

SdlInput::~SdlInput() {
  for (auto& [id, pad] : pads_) SDL_JoystickClose(pad->joystick);
}

void SdlInput::BeginPump() {
  if (keysReported_) pressedKeys_.assign(pressedKeys_.size(), false);
  if (buttonsReported_) pressedButtons_ = 0;
  keysReported_ = buttonsReported_ = false;
}

void SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES)
        pressedKeys_[static_cast<size_t>(event.key.keysym.scancode)] = true;
      return;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button >= 1 && event.button.button <= 5) pressedButtons_ |= SDL_BUTTON(event.button.button);
      return;
    case SDL_MOUSEMOTION:
      motionX_ += event.motion.xrel;
      motionY_ += event.motion.yrel;
      return;
    case SDL_MOUSEWHEEL:
      wheel_ += (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * WHEEL_DELTA;
      return;
    case SDL_JOYDEVICEADDED: Open(event.jdevice.which); return;
    case SDL_JOYDEVICEREMOVED:
      // The removal event carries the instance number, while the added event above carries a
      // device index, which Open translates.
      for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (it->second->instance == event.jdevice.which) {
          SDL_JoystickClose(it->second->joystick);
          pads_.erase(it);
          return;
        }
      return;
    default: return;
  }
}

void SdlInput::Refresh() {
  const Uint64 now = SDL_GetTicks64();
  // Asking again after 10 s leaves 5 s before the 15 s run out, so the rumble does not pause if
  // Refresh comes within that margin.
  for (auto& [id, pad] : pads_)
    if (pad->rumble && now - pad->rumbleAsked >= kRumbleRenewMs) {
      SDL_JoystickRumble(pad->joystick, pad->rumble, pad->rumble, kRumbleMs);
      pad->rumbleAsked = now;
    }
}

void SdlInput::Open(int index) {
  if (!joysticks_) return;
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  if (instance < 0) return;
  // A joystick can arrive twice, through OpenJoysticks and through its added event; a second open
  // would raise SDL's reference count and replace the Pad without closing its handle.
  for (const auto& [id, pad] : pads_)
    if (pad->instance == instance) return;  // opened already
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) {
    LogSdlError("SDL_JoystickOpen");
    return;
  }
  auto pad = std::make_unique<Pad>();
  pad->joystick = joystick;
  pad->instance = instance;
  pad->info = Platform::Input::StandardJoystick(NarrowName(SDL_JoystickName(joystick)),
                                                std::max(0, SDL_JoystickNumAxes(joystick)),
                                                std::max(0, SDL_JoystickNumButtons(joystick)),
                                                std::max(0, SDL_JoystickNumHats(joystick)),
                                                SDL_JoystickHasRumble(joystick) == SDL_TRUE);
  pad->info.id = kFirstJoystickId + static_cast<DeviceId>(instance);
  for (InputControl& c : pad->info.controls)
    if (c.kind == InputControlKind::AbsoluteAxis) {
      // SDL_JoystickGetAxis gives signed 16-bit values, so the reported range has to match what
      // Read stores.
      c.low = -32768;
      c.high = 32767;
    }
  pads_[pad->info.id] = std::move(pad);
}

void SdlInput::OpenJoysticks() {
  if (!joysticks_) return;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) Open(i);
}

std::vector<InputDeviceInfo> SdlInput::Devices() {
  OpenJoysticks();  // the ones attached before their events were read
  std::vector<InputDeviceInfo> list{keyboard_, mouse_};
  // A device can be unplugged before its removal event is handled, so the list asks SDL as well.
  for (const auto& [id, pad] : pads_)
    if (SDL_JoystickGetAttached(pad->joystick)) list.push_back(pad->info);
  return list;
}

bool SdlInput::Attached(DeviceId id) {
  if (id == kKeyboardId || id == kMouseId) return true;
  auto it = pads_.find(id);
  return it != pads_.end() && SDL_JoystickGetAttached(it->second->joystick);
}

bool SdlInput::Read(DeviceId id, InputDeviceState& state) {
  if (id == kKeyboardId) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    state.assign(keyboard_.controls.size(), 0);
    for (size_t i = 0; i < usages_.size(); ++i)
      for (int usage : usages_[i])
        if ((usage < count && keys[usage]) || pressedKeys_[static_cast<size_t>(usage)]) state[i] = 1;
    keysReported_ = true;
    return true;
  }
  if (id == kMouseId) {
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr) | pressedButtons_;
    buttonsReported_ = true;
    // The order is left, right, middle, where SDL's own numbers put the middle button second. With
    // the right button held, buttons is 4; the second button control tests mask 4 and becomes 1.
    const Uint32 masks[] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK, SDL_BUTTON_X2MASK};
    state.assign(mouse_.controls.size(), 0);
    size_t button = 0;
    for (size_t i = 0; i < mouse_.controls.size(); ++i) {
      const InputControl& c = mouse_.controls[i];
      if (c.kind == InputControlKind::RelativeAxis)
        state[i] = c.axis == InputAxis::X ? motionX_ : c.axis == InputAxis::Y ? motionY_ : wheel_;
      else if (c.kind == InputControlKind::Button && button < std::size(masks))
        state[i] = (buttons & masks[button++]) ? 1 : 0;
    }
    motionX_ = motionY_ = wheel_ = 0;
    return true;
  }
  auto it = pads_.find(id);
  if (it == pads_.end() || !SDL_JoystickGetAttached(it->second->joystick)) return false;
  SDL_Joystick* joystick = it->second->joystick;
  const InputDeviceInfo& info = it->second->info;
  state.assign(info.controls.size(), 0);
  // SDL numbers axes, hats and buttons each from 0, while the control list runs through them
  // together, hence a counter for each kind.
  int axis = 0, hat = 0, button = 0;
  for (size_t i = 0; i < info.controls.size(); ++i) {
    switch (info.controls[i].kind) {
      case InputControlKind::AbsoluteAxis: state[i] = SDL_JoystickGetAxis(joystick, axis++); break;
      case InputControlKind::Pov: state[i] = HatAngle(SDL_JoystickGetHat(joystick, hat++)); break;
      case InputControlKind::Button: state[i] = SDL_JoystickGetButton(joystick, button++) ? 1 : 0; break;
      case InputControlKind::RelativeAxis: break;
    }
  }
  return true;
}

bool SdlInput::PlayForce(DeviceId id, LONG magnitude) {
  auto it = pads_.find(id);
  if (it == pads_.end() || !it->second->info.forceFeedback) return false;
  Pad& pad = *it->second;
  const std::uint16_t strength = RumbleStrength(magnitude);
  // Strength 0 stops the motors with a duration of 0, and storing it below makes Refresh skip the
  // device.
  if (SDL_JoystickRumble(pad.joystick, strength, strength, strength ? kRumbleMs : 0) != 0) {
    LogSdlError("SDL_JoystickRumble");
    return false;
  }
  pad.rumble = strength;
  pad.rumbleAsked = SDL_GetTicks64();
  return true;
}

}  // namespace Platform::Host
