// The input service interface ("Input"): polling of keys, buttons and the
// mouse by button number, virtual keys, commands, key handlers, bindings and
// the producer of input events.
#pragma once

#include <cstdint>
#include <utility>

#include "core/EventProducer.h"
#include "core/FastDelegate.h"
#include "core/IOStream.h"
#include "core/Service.h"
#include "core/String.h"
#include "core/Task.h"
#include "devices/InputEvent.h"
#include "platform/Types.h"

namespace Ostra {

// Command types: active while the key is held, while it is not held, once
// per press.
enum eInputCommandType : std::int32_t { ICT_HELD = 1, ICT_NOT_HELD = 2, ICT_PRESSED = 3 };

// Key-handler states.
enum eInputHandlerState : std::int32_t { IHS_HELD = 1, IHS_RELEASED = 2, IHS_PRESSED = 3 };

// The type defaults to 0, which is none of the eInputCommandType values (they start at 1), so a
// default-built command has no mode until one is set.
struct tInputCommand {
  std::int32_t type = 0;
  std::int32_t vkey = 0;
  Vek::string name;
};

// The input service is a service, an event producer and a task at once, so one object can be
// looked up, listened to and run.
class OsInput : public Vek::IService, public IEventProducer<tInputEvent>, public Vek::ITask {
 public:
  using Handler = fastdelegate::FastDelegate0<>;

  ~OsInput() override = default;

  // False means the service is not usable. The Windows service answers true without any new setup
  // when it runs already.
  virtual bool Initialize(Vek::IEnvironment* environment) = 0;
  // The Windows service also answers true when there is nothing to release, so a repeated call
  // does no harm there.
  virtual bool Release() = 0;
  virtual bool IsInitialized() = 0;
  virtual void SetInputWindow(HWND window) = 0;
  virtual bool SetMouseParameters(std::int32_t speed, std::int32_t threshold, std::int32_t deadZone) = 0;
  virtual bool SetMouseAcceleration() = 0;
  virtual bool SetMouseExclusive() = 0;
  // The type is one of the eInputCommandType values; the name is the handle by which the command
  // is later queried and removed.
  virtual void AddCommand(const char* name, std::uint32_t vkey, std::int32_t type) = 0;
  virtual void RemoveCommand(const char* name) = 0;
  virtual bool IsCommandActive(const char* name, bool keep) = 0;
  virtual bool FindCommandForVKey(std::uint32_t vkey, Vek::string& name) = 0;
  // The delegate takes no arguments, so a handler registered for several keys cannot tell from the
  // call which one fired.
  virtual bool AddVKeyHandler(Handler handler, std::uint32_t vkey, std::int32_t state) = 0;
  // Only the delegate identifies the registration, so the caller must pass one bound to the same
  // object and method; key and state cannot be singled out.
  virtual bool RemoveVKeyHandler(Handler handler) = 0;
  virtual std::uint32_t FirstPressedVKey() = 0;
  // The Windows service takes an answer of 0 as no key and drops the message's key report.
  virtual std::uint32_t KeyForWindowsVK(std::uint32_t code) = 0;
  virtual bool KeyPressed(std::uint32_t button) = 0;
  virtual bool KeyReleased(std::uint32_t button) = 0;
  virtual bool ReleasedKeyPressed(std::uint32_t button) = 0;
  // Buttons are the physical numbers and virtual keys the remappable ones; this leads from the
  // first to the second, so the two kinds must not be mixed in the polls.
  virtual std::uint32_t MapKeyToVKey(std::uint32_t button) = 0;
  virtual bool VKeyPressed(std::uint32_t vkey) = 0;
  virtual bool ReleasedVKeyPressed(std::uint32_t vkey) = 0;
  virtual bool VKeyReleased(std::uint32_t vkey) = 0;
  virtual bool VKeySetReleaseFlag(std::uint32_t vkey) = 0;
  virtual bool VKeyRepeated(std::uint32_t vkey) = 0;
  virtual void ReleaseMouseButtons() = 0;
  virtual bool ShiftPressed() = 0;
  virtual bool CtrlPressed() = 0;
  virtual bool AltPressed() = 0;
  virtual std::int32_t MouseX() = 0;
  virtual std::int32_t MouseY() = 0;
  virtual std::pair<std::int32_t, std::int32_t> MousePosition() = 0;
  virtual std::int32_t MouseButtons() = 0;
  virtual const char* VKeyName(std::uint32_t vkey) = 0;
  virtual const char* AnalogControlName(std::uint32_t index) = 0;
  virtual std::int32_t AnalogControlType(std::uint32_t index) = 0;
  virtual std::int32_t AnalogControlDevice(std::uint32_t index) = 0;
  virtual std::int32_t AnalogControlValue(std::uint32_t index) = 0;
  virtual std::int32_t AnalogControlRangeLow(std::uint32_t index) = 0;
  virtual std::int32_t AnalogControlRangeHigh(std::uint32_t index) = 0;
  virtual std::uint32_t AnalogControlCount() = 0;
  virtual const char* ControlName(std::uint32_t index) = 0;
  virtual std::int32_t ControlType(std::uint32_t index) = 0;
  virtual std::int32_t VKeyDevice(std::uint32_t vkey) = 0;
  virtual std::uint32_t VKeyCount() = 0;
  virtual const char* DeviceName(std::uint32_t index) = 0;
  virtual bool HasForceFeedback(std::uint32_t device) = 0;
  virtual std::uint32_t ForceFeedbackAxes(std::uint32_t device) = 0;
  virtual bool SetDeviceForce(std::uint32_t device, std::uint32_t axis, std::int32_t percent) = 0;
  virtual void SetBinding(std::uint32_t id, std::uint32_t vkey) = 0;
  virtual void RemoveBinding(std::uint32_t id) = 0;
  virtual bool SaveBindings(IIOStream& stream) = 0;
  virtual bool LoadBindings(IIOStream& stream) = 0;
  virtual void ClearBindings() = 0;
  virtual std::uint32_t Binding(std::uint32_t id) = 0;
  // The Windows service polls mouse and joysticks here but gets the keyboard through WindowProc,
  // so a host has to drive both.
  virtual void Update() = 0;
  // Key reports made from here may destroy the service; the Windows service then returns 0 without
  // touching its members again.
  virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

}  // namespace Ostra
