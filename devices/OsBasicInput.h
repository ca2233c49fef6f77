// OsBasicInput: everything of the input service that does not depend on the
// device interface. The back-ends (CDXInput over DirectInput, CWinInput over
// window messages and the multimedia joystick calls) create the devices,
// controls and virtual keys and report every key to SetVKeyState.
//
// The listeners and key handlers the service tells, and the handlers of the
// window chain its hook passes messages to, may release the service (its
// devices and keys go) or destroy it. Each walk that tells them watches
// (core/Watch.h) what it holds: the service itself (life_), and its devices
// and keys (keys_, lost also when they are released or made again). The
// helpers that tell answer whether the keys still live; the walks stop when
// they do not.
#pragma once

#include <cstdarg>
#include <map>
#include <memory>
#include <vector>

#include "core/DebugService.h"
#include "core/SubclassManager.h"
#include "core/Watch.h"
#include "devices/OsInput.h"
#include "platform/Window.h"

namespace Ostra {

class OsBasicInput : public EventProducerImpl<tInputEvent, Vek::Service::ServiceImpl<OsInput>> {
 public:
  // Control kinds.
  enum eControlKind : std::int32_t { CK_NONE = 0, CK_BUTTON = 1, CK_ABSAXIS = 2, CK_RELAXIS = 3, CK_POV = 4 };
  // Device kinds (with the axis marks).
  enum eDeviceKind : std::int32_t {
    DK_KEYBOARD = 1,
    DK_MOUSE = 2,
    DK_JOYSTICK1 = 4,
    DK_JOYSTICK2 = 8,
    DK_XAXIS = 0x10000,
    DK_YAXIS = 0x20000
  };

  struct tVirtualKey {
    Vek::string name;
    std::int32_t control = 0;
    std::int32_t deviceControl = -1;
    std::int32_t button = 0;
    bool pressed = false;
    bool released = false;
    bool tapSeen = false;
    bool tapUnclaimed = false;
    std::uint32_t lastChange = 0;
    bool inInitialDelay = false;
    bool edge = false;
  };

  struct tInputCtrl {
    Vek::string name;
    std::int32_t kind = 0;
    std::int32_t dataOffset = 0;
    std::int32_t objectType = 0;
    std::int32_t device = -1;
    std::int32_t globalIndex = -1;
    std::int32_t firstVKey = -1;
    std::int32_t analogIndex = -1;
    std::int32_t deviceIndex = -1;
    std::int32_t deviceKind = 0;
    std::int32_t windowsKeyCode = 0;
    std::int32_t rangeLow = 0;
    std::int32_t rangeHigh = 65535;
    std::int32_t value = 0;

    tInputCtrl() = default;
    tInputCtrl(std::int32_t dev, const Vek::string& n, std::int32_t k, std::int32_t offset)
        : name(n), kind(k), dataOffset(offset), device(dev) {}
  };

  struct tInputDevice {
    Vek::string name;
    void* backend = nullptr;           // owned by the back-end
    std::vector<std::uint32_t> state;  // one word per control, filled by each poll
    std::vector<tInputCtrl> controls;
    std::vector<tInputCtrl> analogs;
  };

  OsBasicInput();
  ~OsBasicInput() override;
  OsBasicInput(const OsBasicInput&) = delete;
  OsBasicInput& operator=(const OsBasicInput&) = delete;

  // Vek::ITask
  void Start() override {}
  void Stop() override;
  void Run(std::int32_t) override {}
  void Resume() override { TaskReady = 1; }
  void Wake() override { TaskReady = 1; }

  bool Initialize(Vek::IEnvironment* environment) override;
  bool Release() override;
  bool IsInitialized() override { return initialised_; }
  void SetInputWindow(HWND window) override { inputWindow_ = window; }
  bool SetMouseParameters(std::int32_t speed, std::int32_t threshold, std::int32_t deadZone) override;
  bool SetMouseAcceleration() override { return false; }
  bool SetMouseExclusive() override { return false; }
  void AddCommand(const char* name, std::uint32_t vkey, std::int32_t type) override;
  void RemoveCommand(const char* name) override;
  bool IsCommandActive(const char* name, bool keep) override;
  bool FindCommandForVKey(std::uint32_t vkey, Vek::string& name) override;
  bool AddVKeyHandler(Handler handler, std::uint32_t vkey, std::int32_t state) override;
  bool RemoveVKeyHandler(Handler handler) override;
  std::uint32_t FirstPressedVKey() override;
  std::uint32_t KeyForWindowsVK(std::uint32_t code) override;
  bool KeyPressed(std::uint32_t button) override;
  bool KeyReleased(std::uint32_t button) override;
  bool ReleasedKeyPressed(std::uint32_t button) override;
  std::uint32_t MapKeyToVKey(std::uint32_t button) override;
  bool VKeyPressed(std::uint32_t vkey) override;
  bool ReleasedVKeyPressed(std::uint32_t vkey) override;
  bool VKeyReleased(std::uint32_t vkey) override;
  bool VKeySetReleaseFlag(std::uint32_t vkey) override;
  bool VKeyRepeated(std::uint32_t vkey) override;
  void ReleaseMouseButtons() override;
  bool ShiftPressed() override;
  bool CtrlPressed() override;
  bool AltPressed() override;
  std::int32_t MouseX() override { return initialised_ ? mouseX_ : 0; }
  std::int32_t MouseY() override { return initialised_ ? mouseY_ : 0; }
  std::pair<std::int32_t, std::int32_t> MousePosition() override;
  std::int32_t MouseButtons() override;
  const char* VKeyName(std::uint32_t vkey) override;
  const char* AnalogControlName(std::uint32_t index) override;
  std::int32_t AnalogControlType(std::uint32_t index) override;
  std::int32_t AnalogControlDevice(std::uint32_t index) override;
  std::int32_t AnalogControlValue(std::uint32_t index) override;
  std::int32_t AnalogControlRangeLow(std::uint32_t index) override;
  std::int32_t AnalogControlRangeHigh(std::uint32_t index) override;
  std::uint32_t AnalogControlCount() override { return static_cast<std::uint32_t>(analogs_.size()); }
  const char* ControlName(std::uint32_t index) override;
  std::int32_t ControlType(std::uint32_t index) override;
  std::int32_t VKeyDevice(std::uint32_t vkey) override;
  std::uint32_t VKeyCount() override { return vkeyCount_; }
  const char* DeviceName(std::uint32_t index) override;
  void SetBinding(std::uint32_t id, std::uint32_t vkey) override { bindings_[id] = vkey; }
  void RemoveBinding(std::uint32_t id) override { bindings_.erase(id); }
  bool SaveBindings(IIOStream& stream) override;
  bool LoadBindings(IIOStream& stream) override;
  void ClearBindings() override { bindings_.clear(); }
  std::uint32_t Binding(std::uint32_t id) override;
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool SubclassInputWindow();
  bool UnsubclassInputWindow();

  // Helpers of the back-ends.
  std::int32_t AddDevice(const tInputDevice& device);
  std::int32_t AddDeviceControl(std::int32_t device, const tInputCtrl& control);
  std::int32_t AddDeviceAnalogControl(std::int32_t device, const tInputCtrl& control);
  // Reports a key (its handlers, events and commands); false when what they
  // did released or destroyed the service's keys.
  bool SetVKeyState(std::uint32_t vkey, bool down);

  // The window procedure form of the hook, for a window whose procedure is
  // replaced directly: forwards to the current input service.
  static LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The service the static window procedure forwards to (null for none).
  static OsBasicInput* Current();

  bool IsActive() const { return active_; }
  std::uint32_t RepeatDelay() const { return repeatDelay_; }
  std::uint32_t RepeatInterval() const { return repeatInterval_; }
  std::int32_t DeadZone() const { return deadZone_; }
  std::int32_t MouseThreshold() const { return mouseThreshold_; }
  bool MouseButtonsSwapped() const { return mouseButtonsSwapped_; }

 protected:
  // Logging through the "Logger" service: progress and errors.
  void LogFull(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogGeneral(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogTo(const char* category, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
  // A button query: the layout-map keys, then the default-map key.
  bool AskButton(std::uint32_t button, bool (OsBasicInput::*ask)(std::uint32_t));
  // The virtual key a query asks about; null before the service is
  // initialised and, logged under the query's name, for a key past the keys.
  tVirtualKey* QueriedVKey(std::uint32_t vkey, const char* query);
  // Adds a control to the service's list and to the device's own, logged
  // under the operation; answers its number on the device, -1 for a device
  // that does not exist.
  std::int32_t AddControlTo(std::int32_t device, const tInputCtrl& control, const char* operation,
                            std::vector<tInputCtrl> OsBasicInput::*all, std::vector<tInputCtrl> tInputDevice::*own);

  // The common steps of Update before the back-end polls its devices; false
  // when the service is not initialised, or its keys went meanwhile.
  bool BeginUpdate();
  // The window handle of the "Window" service (null, logged, without one).
  HWND WindowFromEnvironment();
  // Makes `count` fresh virtual keys.
  void AllocateVirtualKeys(std::uint32_t count);
  void FreeVirtualKeys();
  // The devices, controls or keys are made again or go: walks over them end.
  void KeysChanged() { keys_.MarkLost(); }
  std::int32_t Modifiers();
  // Each tells listeners or a key handler; false when the keys went meanwhile.
  bool Send(std::int32_t type, std::int32_t param1, std::int32_t param2);
  bool CallHandler(std::uint32_t vkey, std::int32_t state);
  bool SendCommandFor(std::uint32_t vkey);
  // The hook's own handling of a message, before it goes down the chain.
  void HandleMessage(UINT message, WPARAM wParam);
  // Reads the cursor in client coordinates of the input window.
  void ReadCursor();

  ISubclassManager* SubclassService();

  WNDPROC previousWindowProc_ = nullptr;
  std::multimap<Vek::string, tInputCommand> commands_;
  std::map<std::uint32_t, std::uint32_t> defaultMap_;
  std::multimap<std::uint32_t, std::uint32_t> layoutMap_;
  std::map<std::uint32_t, std::uint32_t> bindings_;
  std::vector<tInputCtrl> controls_;
  std::vector<tInputCtrl> analogs_;
  std::vector<tInputDevice> devices_;
  std::map<std::pair<std::uint32_t, std::int32_t>, Handler> keyHandlers_;
  HWND mainWindow_ = nullptr;
  HWND inputWindow_ = nullptr;
  IDebugService* logger_ = nullptr;
  bool initialised_ = false;
  bool mouseButtonsSwapped_ = false;
  std::unique_ptr<tVirtualKey[]> vkeys_;
  std::uint32_t vkeyCount_ = 1;
  std::uint32_t currentTick_ = 0;
  std::uint32_t repeatDelay_ = 0;
  std::uint32_t repeatInterval_ = 0;
  bool active_ = false;
  std::int32_t deadZone_ = 16000;
  std::int32_t mouseX_ = 0;
  std::int32_t mouseY_ = 0;
  std::int32_t mouseThreshold_ = 5;
  tVirtualKeyTable vkTable_;
  Vek::Watched life_;
  Vek::Watched keys_;
};

}  // namespace Ostra
