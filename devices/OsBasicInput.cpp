/*
 * Keeps the state of the virtual keys and turns each poll's plain up or down reports into presses,
 * repeats, releases, handler calls and events. An update starts with BeginUpdate, which fixes the
 * time and clears the edge marks; SetVKeyState is then called per key and changes the flags that
 * the queries read later. Button queries reach those flags through the layout and default maps,
 * and commands reach them by virtual key. Listeners may destroy the object during a call, so a
 * false answer from a telling helper means that no member may be touched any more.
 */
#include "devices/OsBasicInput.h"

#include <cstdarg>
#include <cstdio>

#include "core/AppWindow.h"
#include "core/Debug.h"
#include "core/SubclassManager.h"
#include "platform/DesktopSettings.h"
#include "platform/Time.h"
#include "platform/WindowManager.h"

namespace Ostra {
namespace {

// Holds the service constructed last. An older service that is destroyed later leaves this pointer
// alone, because the destructor compares before clearing.
OsBasicInput*& CurrentInput() {
  static OsBasicInput* current = nullptr;
  return current;
}

constexpr int kLogBuffer = 5000;

}  // namespace

OsBasicInput::OsBasicInput() : vkTable_(BuildVirtualKeyTable()) { CurrentInput() = this; }

OsBasicInput::~OsBasicInput() {
  // The static window procedure must not reach a service that is gone.
  if (CurrentInput() == this) CurrentInput() = nullptr;
}

OsBasicInput* OsBasicInput::Current() { return CurrentInput(); }

// Listeners go first, so nothing that Release does can reach them through an event.
void OsBasicInput::Stop() {
  RemoveAllListeners();
  Release();
}

// Does nothing without a logger. Text beyond 4999 characters is cut by vsnprintf. The argument
// list is used up here, and the callers end it.
void OsBasicInput::LogTo(const char* category, const char* format, va_list args) {
  if (!logger_) return;
  char text[kLogBuffer];
  std::vsnprintf(text, sizeof text, format, args);
  logger_->Log(Vek::string(category), Vek::string(text));
}

void OsBasicInput::LogFull(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogTo("Input.Full", format, args);
  va_end(args);
}

void OsBasicInput::LogGeneral(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogTo("Input.General", format, args);
  va_end(args);
}

HWND OsBasicInput::WindowFromEnvironment() {
  Vek::IEnvironment* env = GetEnvironment();
  // The cast gives null both for a missing service and for one of another type, so the two cases
  // share one path.
  auto* window = env ? dynamic_cast<IAppWindow*>(env->GetService("Window")) : nullptr;
  if (!window) {
    LogToViewer("%s", "No Window service found in environment");
    return nullptr;
  }
  return window->Handle();
}

ISubclassManager* OsBasicInput::SubclassService() {
  Vek::IEnvironment* env = GetEnvironment();
  return env ? dynamic_cast<ISubclassManager*>(env->GetService("SubclassManager")) : nullptr;
}

// Reads the window and the system's keyboard and mouse settings, then hooks the window. This body
// does not raise initialised_ itself, and most queries answer false or 0 while that flag is down.
bool OsBasicInput::Initialize(Vek::IEnvironment* environment) {
  if (initialised_) return true;
  SetEnvironment(environment);
  logger_ = environment ? dynamic_cast<IDebugService*>(environment->GetService("Logger")) : nullptr;
  LogFull("OsBasicInput::Initialize");
  HWND window = WindowFromEnvironment();
  // Walks still running over the old devices must learn that they are lost before the lists are
  // emptied.
  KeysChanged();
  controls_.clear();
  devices_.clear();
  bindings_.clear();
  mouseButtonsSwapped_ = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  vkeyCount_ = 1;
  mainWindow_ = window;
  inputWindow_ = window;
  int delay = 0;
  DWORD speed = 0;
  SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
  SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  // The system setting runs from 0 to 3, which gives 250 to 1000 milliseconds before the first
  // repeat.
  repeatDelay_ = static_cast<std::uint32_t>(delay + 1) * 250u;
  // Speed 0 gives 400 milliseconds between repeats and speed 31 gives 33. Multiplying before
  // dividing keeps the integer result from collapsing to a few coarse steps.
  repeatInterval_ = 400u - speed * 367u / 31u;
  if (GetActiveWindow() == mainWindow_) {
    active_ = true;
    LogFull("OsBasicInput::Initialize active window is input window, set active");
  } else {
    LogFull("OsBasicInput::Initialize active window is not input window, set inactive");
  }
  LogFull("Subclassing Window");
  SubclassInputWindow();
  LogFull("OsBasicInput::Initialize done");
  return true;
}

bool OsBasicInput::Release() {
  if (initialised_) {
    LogFull("OsBasicInput::Release");
    // Also when the window has gone: the chain outlives it and must not keep
    // a hook to this service.
    UnsubclassInputWindow();
    LogFull("OsBasicInput::Release done");
    // The environment is let go only after unhooking, since SubclassService looks the manager up
    // through it.
    SetEnvironment(nullptr);
    initialised_ = false;
  }
  return true;
}

// The speed is ignored. For the other two, -1 means "leave as it is", so -1 cannot be set as a
// value.
bool OsBasicInput::SetMouseParameters(std::int32_t, std::int32_t threshold, std::int32_t deadZone) {
  if (!initialised_) return false;
  if (threshold != -1) mouseThreshold_ = threshold;
  if (deadZone != -1) deadZone_ = deadZone;
  return true;
}

// Old keys are replaced, not extended: names, flags and pending presses are lost, and pointers
// from QueriedVKey or VKeyName become invalid.
void OsBasicInput::AllocateVirtualKeys(std::uint32_t count) {
  KeysChanged();
  vkeys_ = std::make_unique<tVirtualKey[]>(count);
  vkeyCount_ = count;
}

// The count keeps its old value, so code that indexes the keys must test vkeys_ as well as the
// range.
void OsBasicInput::FreeVirtualKeys() {
  KeysChanged();
  vkeys_.reset();
}

// Commands

void OsBasicInput::AddCommand(const char* name, std::uint32_t vkey, std::int32_t type) {
  tInputCommand command;
  command.type = type;
  command.vkey = static_cast<std::int32_t>(vkey);
  command.name = Vek::string(name ? name : "");
  // One name may have several entries, for instance to put a command on two keys; RemoveCommand
  // takes them all away together.
  commands_.emplace(command.name, command);
}

void OsBasicInput::RemoveCommand(const char* name) { commands_.erase(Vek::string(name ? name : "")); }

// True as soon as one entry of the name holds. With keep false, a pressed command uses up the
// key's one-shot; with keep true it only looks, and does not see a tap that has already ended.
bool OsBasicInput::IsCommandActive(const char* name, bool keep) {
  if (!initialised_) return false;
  auto range = commands_.equal_range(Vek::string(name ? name : ""));
  for (auto it = range.first; it != range.second; ++it) {
    const tInputCommand& c = it->second;
    const auto k = static_cast<std::uint32_t>(c.vkey);
    switch (c.type) {
      case ICT_HELD:
        if (VKeyPressed(k)) return true;
        break;
      case ICT_NOT_HELD:
        // VKeyPressed also answers false for a key out of range, so such an entry counts as
        // active.
        if (!VKeyPressed(k)) return true;
        break;
      case ICT_PRESSED:
        if (!keep) {
          if (ReleasedVKeyPressed(k)) return true;
        } else if (k < vkeyCount_ && vkeys_ && vkeys_[k].pressed && vkeys_[k].released) {
          return true;
        }
        break;
      default: break;
    }
  }
  return false;
}

// The reverse lookup: the first active command in name order wins, no one-shot is used up, and
// name is left untouched when nothing matches.
bool OsBasicInput::FindCommandForVKey(std::uint32_t vkey, Vek::string& name) {
  if (!initialised_) return false;
  const bool inRange = vkeys_ && vkey < vkeyCount_;
  const bool pressed = inRange && vkeys_[vkey].pressed;
  for (const auto& [commandName, c] : commands_) {
    if (static_cast<std::uint32_t>(c.vkey) != vkey) continue;
    bool active = false;
    switch (c.type) {
      case ICT_HELD: active = pressed; break;
      case ICT_NOT_HELD: active = !pressed; break;
      // The index is valid here because pressed can only be true for a key in range.
      case ICT_PRESSED: active = pressed && vkeys_[vkey].released; break;
      default: break;
    }
    if (active) {
      name = commandName;
      return true;
    }
  }
  return false;
}

// Handlers

bool OsBasicInput::AddVKeyHandler(Handler handler, std::uint32_t vkey, std::int32_t state) {
  // There is one handler per key and state; adding another for the same pair replaces it.
  keyHandlers_[{vkey, state}] = handler;
  return true;
}

// Removes one registration per call, so a handler added for several keys needs one call for each.
// The answer is true even when nothing matched.
bool OsBasicInput::RemoveVKeyHandler(Handler handler) {
  for (auto it = keyHandlers_.begin(); it != keyHandlers_.end(); ++it)
    if (it->second == handler) {
      keyHandlers_.erase(it);
      break;
    }
  return true;
}

// True without a handler, since nothing ran that could have taken the keys away. After the handler
// only the local watch is read, because the object itself may be gone.
bool OsBasicInput::CallHandler(std::uint32_t vkey, std::int32_t state) {
  auto it = keyHandlers_.find({vkey, state});
  if (it == keyHandlers_.end()) return true;
  const Vek::Watch lives(keys_);
  Handler handler = it->second;  // the handler may remove itself
  handler();
  return lives.Lives();
}

// Queries

std::uint32_t OsBasicInput::FirstPressedVKey() {
  if (!initialised_ || !vkeys_) return 0;
  // Starts at 1 because 0 is the answer for "no key".
  for (std::uint32_t k = 1; k < vkeyCount_; ++k)
    if (vkeys_[k].pressed) return k;
  return 0;
}

// Answers a button number, not a virtual key: 'A' (65) gives 30. Codes from 240 up give 0.
std::uint32_t OsBasicInput::KeyForWindowsVK(std::uint32_t code) { return code < vkTable_.size() ? vkTable_[code] : 0; }

// Stopping at the first true answer matters for ReleasedVKeyPressed, which uses up the press it
// reports; asking further keys would swallow theirs as well.
bool OsBasicInput::AskButton(std::uint32_t button, bool (OsBasicInput::*ask)(std::uint32_t)) {
  if (!initialised_ || button >= IDB_COUNT) return false;
  // The layout map first, in the order its entries were added, then the
  // default map; only the key that answers true is asked.
  auto range = layoutMap_.equal_range(button);
  for (auto it = range.first; it != range.second; ++it)
    if ((this->*ask)(it->second)) return true;
  auto d = defaultMap_.find(button);
  return d != defaultMap_.end() && (this->*ask)(d->second);
}

bool OsBasicInput::KeyPressed(std::uint32_t button) { return AskButton(button, &OsBasicInput::VKeyPressed); }
bool OsBasicInput::KeyReleased(std::uint32_t button) { return AskButton(button, &OsBasicInput::VKeyReleased); }
bool OsBasicInput::ReleasedKeyPressed(std::uint32_t button) {
  return AskButton(button, &OsBasicInput::ReleasedVKeyPressed);
}

// Answers a single key even if the layout map has several for the button, whereas AskButton tries
// them all. A result of 0 means failure.
std::uint32_t OsBasicInput::MapKeyToVKey(std::uint32_t button) {
  if (!initialised_) {
    LogToViewer("%s", "OsBasicInput::MapKeyToVKey not initialized");
    return 0;
  }
  if (button >= IDB_COUNT) {
    LogToViewer("%s", "OsBasicInput::MapKeyToVKey out of bounds");
    return 0;
  }
  auto layout = layoutMap_.find(button);
  if (layout != layoutMap_.end()) return layout->second;
  auto d = defaultMap_.find(button);
  if (d != defaultMap_.end()) return d->second;
  LogToViewer("%s", "OsBasicInput::MapKeyToVKey no mapping found");
  return 0;
}

// The pointer leads into the key array and is good only until the keys are allocated again or
// freed.
OsBasicInput::tVirtualKey* OsBasicInput::QueriedVKey(std::uint32_t vkey, const char* query) {
  if (!initialised_) return nullptr;
  if (!vkeys_ || vkey >= vkeyCount_) {
    LogToViewer("CDXInput::%s VKey Index out of bounds %d >= %d!", query, vkey, vkeyCount_);
    return nullptr;
  }
  return &vkeys_[vkey];
}

bool OsBasicInput::VKeyPressed(std::uint32_t vkey) {
  const tVirtualKey* k = QueriedVKey(vkey, "VKeyPressed");
  return k != nullptr && k->pressed;
}

// Reports each press once. The released flag means "let go since the last claim"; claiming clears
// it, so holding the key gives no second answer. If the key went down and up between two queries,
// the tap flags still deliver that press afterwards.
bool OsBasicInput::ReleasedVKeyPressed(std::uint32_t vkey) {
  tVirtualKey* k = QueriedVKey(vkey, "ReleasedVKeyPressed");
  if (k == nullptr) return false;
  if (k->pressed && k->released) {
    k->released = false;
    return true;
  }
  if (k->tapSeen && k->tapUnclaimed) {
    k->tapSeen = false;
    k->tapUnclaimed = false;
    return true;
  }
  return false;
}

bool OsBasicInput::VKeyReleased(std::uint32_t vkey) {
  const tVirtualKey* k = QueriedVKey(vkey, "VKeyReleased");
  // The flag stays set from the key going up until a press is claimed, so this can be true while
  // the key is down again.
  return k != nullptr && k->released;
}

bool OsBasicInput::VKeySetReleaseFlag(std::uint32_t vkey) {
  tVirtualKey* k = QueriedVKey(vkey, "VKeySetReleaseFlag");
  if (k == nullptr) return false;
  // Clears the flag, which marks the current press as claimed: ReleasedVKeyPressed stays silent
  // for it, also after the key is let go. A key that is up is not changed.
  if (k->pressed) k->released = false;
  return true;
}

bool OsBasicInput::VKeyRepeated(std::uint32_t vkey) {
  if (!initialised_ || !vkeys_ || vkey >= vkeyCount_) return false;
  // True in the update of the first press as well as at each repeat, until BeginUpdate clears the
  // mark.
  return vkeys_[vkey].edge;
}

// Changes the flags silently, with no handler or event. A button that is still down is therefore
// taken as a new press at its next report, and one that is up sends no release.
void OsBasicInput::ReleaseMouseButtons() {
  if (!vkeys_) return;
  // The virtual keys the mouse buttons map to (in the Win32 back-end they
  // are 216 to 218 themselves).
  for (std::uint32_t button = IDB_MOUSE_BUTTON_LEFT; button <= IDB_MOUSE_BUTTON_MIDDLE; ++button) {
    auto d = defaultMap_.find(button);
    if (d != defaultMap_.end() && d->second < vkeyCount_) vkeys_[d->second].pressed = false;
  }
}

bool OsBasicInput::ShiftPressed() {
  const bool right = KeyPressed(IDB_RSHIFT);
  const bool left = KeyPressed(IDB_LSHIFT);
  return right || left;
}

bool OsBasicInput::CtrlPressed() {
  const bool right = KeyPressed(IDB_RCONTROL);
  const bool left = KeyPressed(IDB_LCONTROL);
  return right || left;
}

bool OsBasicInput::AltPressed() {
  const bool right = KeyPressed(IDB_RALT);
  const bool left = KeyPressed(IDB_LALT);
  return right || left;
}

// The position is the one read at the last update, not the cursor's place at this moment.
std::pair<std::int32_t, std::int32_t> OsBasicInput::MousePosition() {
  if (!initialised_) return {0, 0};
  return {mouseX_, mouseY_};
}

// Bits add up: left and middle together give 1 + 4 = 5.
std::int32_t OsBasicInput::MouseButtons() {
  std::int32_t buttons = 0;
  if (KeyPressed(IDB_MOUSE_BUTTON_LEFT)) buttons |= IMB_LEFT;
  if (KeyPressed(IDB_MOUSE_BUTTON_RIGHT)) buttons |= IMB_RIGHT;
  if (KeyPressed(IDB_MOUSE_BUTTON_MIDDLE)) buttons |= IMB_MIDDLE;
  return buttons;
}

const char* OsBasicInput::VKeyName(std::uint32_t vkey) {
  if (!vkeys_ || vkey >= vkeyCount_) return "";
  return vkeys_[vkey].name.CStr();
}

const char* OsBasicInput::AnalogControlName(std::uint32_t index) {
  return index < analogs_.size() ? analogs_[index].name.CStr() : "Invalid Index";
}
std::int32_t OsBasicInput::AnalogControlType(std::uint32_t index) {
  return index < analogs_.size() ? analogs_[index].kind : 0;
}
std::int32_t OsBasicInput::AnalogControlDevice(std::uint32_t index) {
  // Here -1 marks a bad index, because 0 is the number of the first device.
  return index < analogs_.size() ? analogs_[index].device : -1;
}
std::int32_t OsBasicInput::AnalogControlValue(std::uint32_t index) {
  return index < analogs_.size() ? analogs_[index].value : 0;
}
std::int32_t OsBasicInput::AnalogControlRangeLow(std::uint32_t index) {
  return index < analogs_.size() ? analogs_[index].rangeLow : 0;
}
std::int32_t OsBasicInput::AnalogControlRangeHigh(std::uint32_t index) {
  return index < analogs_.size() ? analogs_[index].rangeHigh : 0;
}
const char* OsBasicInput::ControlName(std::uint32_t index) {
  return index < controls_.size() ? controls_[index].name.CStr() : "";
}
std::int32_t OsBasicInput::ControlType(std::uint32_t index) {
  return index < controls_.size() ? controls_[index].kind : 0;
}
std::int32_t OsBasicInput::VKeyDevice(std::uint32_t vkey) {
  if (!vkeys_ || vkey >= vkeyCount_) return 0;
  // A negative control number becomes a huge unsigned one, so the single range test below catches
  // it too.
  const auto control = static_cast<std::size_t>(vkeys_[vkey].control);
  return control < controls_.size() ? controls_[control].device : 0;
}
const char* OsBasicInput::DeviceName(std::uint32_t index) {
  return index < devices_.size() ? devices_[index].name.CStr() : "";
}

std::uint32_t OsBasicInput::Binding(std::uint32_t id) {
  // Looking up with find keeps a query from adding an empty binding, which operator[] would do.
  auto it = bindings_.find(id);
  return it == bindings_.end() ? 0 : it->second;
}

// Helpers of the back-ends

std::int32_t OsBasicInput::AddDevice(const tInputDevice& device) {
  // Growing the list may move the devices in memory, so running walks are ended first.
  KeysChanged();
  devices_.push_back(device);
  return static_cast<std::int32_t>(devices_.size() - 1);
}

// The member pointers choose between the control lists and the analog lists, so both kinds share
// these steps. The two lists hold separate copies; a later change to one does not show in the
// other.
std::int32_t OsBasicInput::AddControlTo(std::int32_t device, const tInputCtrl& control, const char* operation,
                                        std::vector<tInputCtrl> OsBasicInput::*all,
                                        std::vector<tInputCtrl> tInputDevice::*own) {
  LogFull("%s %d", operation, device);
  if (device < 0 || static_cast<std::size_t>(device) >= devices_.size()) {
    LogGeneral("%s invalid device index %d", operation, device);
    return -1;
  }
  // Comes after the index test, so a refused call does not end walks.
  KeysChanged();
  std::vector<tInputCtrl>& deviceList = devices_[static_cast<std::size_t>(device)].*own;
  tInputCtrl copy = control;
  // Both numbers are taken before the append. With five controls in the service and none on this
  // device, the copy gets global index 5 and device index 0, and 0 is returned.
  copy.globalIndex = static_cast<std::int32_t>((this->*all).size());
  copy.deviceIndex = static_cast<std::int32_t>(deviceList.size());
  (this->*all).push_back(copy);
  deviceList.push_back(copy);
  LogFull("%s done", operation);
  return copy.deviceIndex;
}

std::int32_t OsBasicInput::AddDeviceControl(std::int32_t device, const tInputCtrl& control) {
  return AddControlTo(device, control, "AddDeviceControl", &OsBasicInput::controls_, &tInputDevice::controls);
}

std::int32_t OsBasicInput::AddDeviceAnalogControl(std::int32_t device, const tInputCtrl& control) {
  return AddControlTo(device, control, "AddDeviceAnalogControl", &OsBasicInput::analogs_, &tInputDevice::analogs);
}

std::int32_t OsBasicInput::Modifiers() {
  std::int32_t m = 0;
  if (ShiftPressed()) m |= IMOD_SHIFT;
  if (CtrlPressed()) m |= IMOD_CTRL;
  if (AltPressed()) m |= IMOD_ALT;
  return m;
}

// The watch lives on the stack and is set up before the event goes out, so the answer can be given
// even if a listener destroyed the service.
bool OsBasicInput::Send(std::int32_t type, std::int32_t param1, std::int32_t param2) {
  const Vek::Watch lives(keys_);
  SendEvent(tInputEvent(type, param1, param2));
  return lives.Lives();
}

bool OsBasicInput::SendCommandFor(std::uint32_t vkey) {
  Vek::string name;
  if (!FindCommandForVKey(vkey, name)) return true;
  tInputEvent event(IET_COMMAND, 0, 0);
  // The event carries its own copy of the name, so a listener may remove the command while
  // handling it.
  event.text = name;
  const Vek::Watch lives(keys_);
  SendEvent(event);
  return lives.Lives();
}

// Expects the key's present level at each poll, not only its changes. An unknown key is ignored
// with true, as the keys still live. After any false answer k refers to freed memory, hence the
// immediate returns.
bool OsBasicInput::SetVKeyState(std::uint32_t vkey, bool down) {
  if (!vkeys_ || vkey >= vkeyCount_) return true;
  tVirtualKey& k = vkeys_[vkey];  // stays while the keys live
  const auto id = static_cast<std::int32_t>(vkey);
  if (down && !k.pressed) {
    // Set before anyone is told, so handlers see the key as down and the event for Ctrl itself
    // already carries IMOD_CTRL.
    k.pressed = true;
    k.lastChange = currentTick_;
    k.inInitialDelay = true;
    k.edge = true;
    if (active_) {
      if (!CallHandler(vkey, IHS_PRESSED)) return false;
      // A button number of 0 means the key has none, and then only the virtual-key event is sent.
      if (k.button && !Send(IET_BUTTON_DOWN, k.button, Modifiers())) return false;
      if (!Send(IET_VKEY_DOWN, id, Modifiers())) return false;
      // Commands are found by virtual key.
      if (!SendCommandFor(vkey)) return false;
    }
  } else if (down) {
    // The held handler runs at every further report, not just when a repeat is due.
    if (active_ && !CallHandler(vkey, IHS_HELD)) return false;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // milliseconds.
    const std::uint32_t elapsed = currentTick_ - k.lastChange;
    const std::uint32_t wait = k.inInitialDelay ? repeatDelay_ : repeatInterval_;
    if (elapsed >= wait) {
      k.inInitialDelay = false;
      k.edge = true;
      // Counting starts again from now, so a slow poll gives one repeat at most and missed ones do
      // not pile up. With a delay of 500 and an interval of 33, a key pressed at 1000 repeats at
      // 1500, then 1533, if polled at those times.
      k.lastChange = currentTick_;
      if (active_) {
        if (k.button && !Send(IET_BUTTON_DOWN, k.button, Modifiers())) return false;
        if (!Send(IET_VKEY_DOWN, id, Modifiers())) return false;
      }
    }
  } else if (k.pressed) {
    k.tapSeen = true;
    // Must be read before the released flag is set below: it is still true only if nobody claimed
    // this press. A later release overwrites it, so one tap at most is remembered.
    k.tapUnclaimed = k.released;
    if (active_) {
      if (!CallHandler(vkey, IHS_RELEASED)) return false;
      if (k.button && !Send(IET_BUTTON_UP, k.button, Modifiers())) return false;
      if (!Send(IET_VKEY_UP, id, Modifiers())) return false;
    }
    // Cleared only after the release events, so their modifiers still include this key, but before
    // the command lookup, which can then find commands for a key that is not held.
    k.pressed = false;
    if (active_ && !SendCommandFor(vkey)) return false;
  }
  // Runs for each report of a key that is up, which readies fresh keys for their first press. A
  // key already down when the keys were made is not reported by the one-shot query until it has
  // been let go.
  if (!down) k.released = true;
  return true;
}

void OsBasicInput::ReadCursor() {
  POINT p{};
  GetCursorPos(&p);
  // Without a valid window the position stays in screen coordinates. In client coordinates it is
  // negative when the cursor is left of or above the client area.
  if (IsWindow(inputWindow_)) ScreenToClient(inputWindow_, &p);
  mouseX_ = p.x;
  mouseY_ = p.y;
}

bool OsBasicInput::BeginUpdate() {
  if (!initialised_) return false;
  // Read once, so all keys of one update are timed against the same moment.
  currentTick_ = GetTickCount();
  for (std::uint32_t k = 0; vkeys_ && k < vkeyCount_; ++k) vkeys_[k].edge = false;
  ReadCursor();
  // While active, a mouse event goes out at every update, moved or not. Its buttons are those
  // known before the devices are polled this time.
  return !active_ || Send(IET_MOUSE, PackPosition(mouseX_, mouseY_), MouseButtons());
}

}  // namespace Ostra
