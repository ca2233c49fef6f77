/*
 * Turns Windows keyboard messages and polled mouse and joystick state into virtual key states.
 * Initialize loads the joystick functions and builds the key tables; after that WindowProc reports
 * keys as messages arrive and Update polls the rest, both through SetVKeyState. A key report may
 * release or destroy the service, so the code stops on a false answer or asks a watch before it
 * goes on. The joystick functions and Ctrl flags are shared by the whole process.
 */
#include "devices/WinInput.h"

#include "platform/Keyboard.h"
#include "platform/WindowManager.h"

namespace Ostra {
namespace {

// Null outside the time between Initialize and Release, which PollJoystick takes as nothing to
// poll.
JoyGetPosProc& JoyGetPosFn() {
  static JoyGetPosProc fn = nullptr;
  return fn;
}
JoyGetNumDevsProc& JoyGetNumDevsFn() {
  static JoyGetNumDevsProc fn = nullptr;
  return fn;
}

// The key translation belongs to one service at a time.
bool& ControlJustPressed() {
  // True from a left Ctrl press until the next recognised key press or any key release.
  static bool flag = false;
  return flag;
}
// Whether left Ctrl was down already when its latest press arrived. It keeps a Ctrl the user
// really holds from being released by right Alt.
bool& ControlWasDown() {
  static bool flag = false;
  return flag;
}

// The two tables are paired by position and must keep the same length and order: 199 becomes 71,
// 203 becomes 75.
constexpr std::uint32_t kEditingKeys[] = {199, 200, 201, 203, 205, 207, 208, 209, 210, 211};
constexpr std::uint32_t kNumpadKeys[] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};

}  // namespace

CWinInput::CWinInput() { active_ = false; }

// The qualified name spells out that no override in a derived class runs from a destructor.
CWinInput::~CWinInput() {
  if (initialised_) CWinInput::Release();
}

// Listeners go first, so nothing that happens during the release reaches them.
void CWinInput::Stop() {
  RemoveAllListeners();
  Release();
}

bool CWinInput::Initialize(Vek::IEnvironment* environment) {
  // A service that runs already stays as it is.
  if (initialised_) return true;
  if (!OsBasicInput::Initialize(environment)) return false;
  HMODULE winmm = LoadLibraryA("winmm.dll");
  FARPROC pos = winmm ? GetProcAddress(winmm, "joyGetPos") : nullptr;
  FARPROC num = winmm ? GetProcAddress(winmm, "joyGetNumDevs") : nullptr;
  // Both functions are required; without either one the library and the base setup are undone
  // again.
  if (!pos || !num) {
    if (winmm) FreeLibrary(winmm);
    initialised_ = true;
    OsBasicInput::Release();
    return false;
  }
  // The library stays loaded as long as the function pointers are in use; Release gives both up
  // together.
  winmm_ = winmm;
  JoyGetPosFn() = reinterpret_cast<JoyGetPosProc>(pos);
  JoyGetNumDevsFn() = reinterpret_cast<JoyGetNumDevsProc>(num);
  CreateKeys();
  if (JoyGetNumDevsFn()() >= 1) {
    JOYINFO info{};
    // Only an unplugged answer rules the joystick out; other errors still add the device.
    if (JoyGetPosFn()(JOYSTICKID1, &info) != JOYERR_UNPLUGGED) {
      tInputDevice d;
      d.name = Vek::string("Joystick 1");
      AddDevice(d);
    }
    if (JoyGetPosFn()(JOYSTICKID2, &info) != JOYERR_UNPLUGGED) {
      tInputDevice d;
      d.name = Vek::string("Joystick 2");
      AddDevice(d);
    }
  }
  initialised_ = true;
  return true;
}

void CWinInput::CreateKeys() {
  // The key table must exist before addKey writes into it by key number.
  AllocateVirtualKeys(IDB_COUNT);
  auto addKey = [&](std::int32_t device, std::uint32_t key) {
    tInputCtrl control(device, key ? DefaultButtonName(key) : Vek::string(), CK_NONE, 0);
    // The index is the list's size before the push at the end, hence the control's own position.
    control.globalIndex = static_cast<std::int32_t>(controls_.size());
    control.firstVKey = static_cast<std::int32_t>(key);
    tVirtualKey& k = vkeys_[key];
    k.name = key ? DefaultButtonName(key) : Vek::string("No Key");
    k.control = control.globalIndex;
    k.deviceControl = control.globalIndex;
    if (key) {
      k.button = static_cast<std::int32_t>(key);
      k.released = true;
      defaultMap_[key] = key;
    }
    controls_.push_back(control);
  };
  // Key 0 belongs to no device and has no button, which lets 0 stand for no key elsewhere.
  addKey(-1, 0);
  auto device = [&](const char* name) {
    tInputDevice d;
    d.name = Vek::string(name);
    return AddDevice(d);
  };
  const std::int32_t keyboard = device("Keyboard");
  for (std::uint32_t k = 1; k <= IDB_LAST_KEY; ++k) addKey(keyboard, k);
  const std::int32_t mouse = device("Mouse");
  for (std::uint32_t k = IDB_MOUSE_LEFT; k <= IDB_MOUSE_BUTTON_MIDDLE; ++k) addKey(mouse, k);
  // The wheel keys are numbered above the joystick keys but get their controls first, so a
  // control's index cannot be worked out from its key number.
  addKey(mouse, IDB_MOUSEWHEEL_UP);
  addKey(mouse, IDB_MOUSEWHEEL_DOWN);
  const std::int32_t joystick = device("Joystick");
  for (std::uint32_t k = IDB_JOY1_LEFT; k < IDB_MOUSEWHEEL_UP; ++k) addKey(joystick, k);
}

// Each key report may release or destroy the service: the polls stop at the
// first that does (SetVKeyState answers false).
bool CWinInput::PollJoystick(UINT joystick, std::uint32_t first) {
  JOYINFO info{};
  // An unreadable joystick counts as success so that the remaining polls still run; its keys keep
  // their last state.
  if (!JoyGetPosFn() || JoyGetPosFn()(joystick, &info) != JOYERR_NOERROR) return true;
  const auto z = static_cast<UINT>(deadZone_);
  // The six keys from first on must be numbered left, right, up, down, button 1, button 2. Axes
  // run from 0 to 65535 around 32768: with a dead zone of 10000, left means below 22768 and right
  // above 42768.
  return SetVKeyState(first, info.wXpos < 32768u - z) && SetVKeyState(first + 1, info.wXpos > 32768u + z) &&
         SetVKeyState(first + 2, info.wYpos < 32768u - z) && SetVKeyState(first + 3, info.wYpos > 32768u + z) &&
         SetVKeyState(first + 4, (info.wButtons & JOY_BUTTON1) != 0) &&
         SetVKeyState(first + 5, (info.wButtons & JOY_BUTTON2) != 0);
}

void CWinInput::Update() {
  if (!BeginUpdate()) return;
  if (!PollJoystick(JOYSTICKID1, IDB_JOY1_LEFT) || !PollJoystick(JOYSTICKID2, IDB_JOY2_LEFT)) return;
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(mainWindow_, &p);
  // The high bit says the button is down now; the low bit is of no use here.
  const bool left = GetAsyncKeyState(VK_LBUTTON) & 0x8000;
  const bool right = GetAsyncKeyState(VK_RBUTTON) & 0x8000;
  const bool middle = GetAsyncKeyState(VK_MBUTTON) & 0x8000;
  // GetAsyncKeyState reads the physical buttons, so a swapped mouse has to be crossed over here by
  // hand.
  if (!SetVKeyState(mouseButtonsSwapped_ ? IDB_MOUSE_BUTTON_RIGHT : IDB_MOUSE_BUTTON_LEFT, left) ||
      !SetVKeyState(mouseButtonsSwapped_ ? IDB_MOUSE_BUTTON_LEFT : IDB_MOUSE_BUTTON_RIGHT, right) ||
      !SetVKeyState(IDB_MOUSE_BUTTON_MIDDLE, middle))
    return;
  moveX_ = p.x - lastX_;
  moveY_ = p.y - lastY_;
  lastX_ = p.x;
  lastY_ = p.y;
  const std::int32_t t = mouseThreshold_;
  // Movement acts as four keys: with a threshold of 5, a move of -6 presses left and -5 does not.
  // Each one is also reported when false, so a resting mouse lets its keys go.
  if (SetVKeyState(IDB_MOUSE_LEFT, moveX_ < -t) && SetVKeyState(IDB_MOUSE_RIGHT, moveX_ > t) &&
      SetVKeyState(IDB_MOUSE_UP, moveY_ < -t))
    SetVKeyState(IDB_MOUSE_DOWN, moveY_ > t);
}

std::uint32_t CWinInput::TranslateKey(std::uint32_t b, LPARAM lParam, bool down) {
  const auto bits = static_cast<std::uint32_t>(lParam);
  const std::uint32_t scan = (bits >> 16) & 0xFF;
  const bool extended = (bits >> 24) & 1;
  // Windows sends one code for both Shift keys, so only the scan code tells the right one.
  if (b == IDB_LSHIFT && scan == IDB_RSHIFT) return IDB_RSHIFT;
  if (extended) {
    if (b == IDB_RETURN) return IDB_NUMPADENTER;
    if (b == IDB_LCONTROL) return IDB_RCONTROL;
    if (b == IDB_LALT) {
      // Right Alt arrives as a left Ctrl press followed by the Alt key.
      if (down && ControlJustPressed() && !ControlWasDown()) SetVKeyState(IDB_LCONTROL, false);
      return IDB_RALT;
    }
    return b;
  }
  // Without the extended flag these keys come from the numeric pad, which sends the same codes
  // when Num Lock is off.
  for (std::size_t i = 0; i < std::size(kEditingKeys); ++i)
    if (b == kEditingKeys[i]) return kNumpadKeys[i];
  return b;
}

LRESULT CWinInput::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Taken before any key report, since afterwards the members may be gone.
  const Vek::Watch lives(life_);
  const bool extended = (static_cast<std::uint32_t>(lParam) >> 24) & 1;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    const std::uint32_t b = wParam < 240 ? KeyForWindowsVK(static_cast<std::uint32_t>(wParam)) : 0;
    if (b) {
      if (!extended && b == IDB_LCONTROL) {
        // Must be read before the press is stored below; an auto-repeated Ctrl therefore counts as
        // held already.
        ControlWasDown() = vkeys_ && IDB_LCONTROL < vkeyCount_ && vkeys_[IDB_LCONTROL].pressed;
        ControlJustPressed() = true;
        SetVKeyState(IDB_LCONTROL, true);
      } else {
        const std::uint32_t key = TranslateKey(b, lParam, true);  // may report the left Control's release
        // Cleared only after TranslateKey, which still needs the flag to recognise right Alt.
        ControlJustPressed() = false;
        if (lives.Lives()) SetVKeyState(key, true);
      }
    }
  } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
    ControlJustPressed() = false;
    const std::uint32_t b = wParam < 240 ? KeyForWindowsVK(static_cast<std::uint32_t>(wParam)) : 0;
    if (b) SetVKeyState(TranslateKey(b, lParam, false), false);
  }
  // What the keys told may have destroyed the service.
  if (!lives.Lives()) return 0;
  return OsBasicInput::WindowProc(hwnd, message, wParam, lParam);
}

bool CWinInput::Release() {
  if (initialised_) {
    FreeVirtualKeys();
    if (winmm_) FreeLibrary(winmm_);
    winmm_ = nullptr;
    // Cleared along with the library, as a call through the old pointers would jump into unloaded
    // code.
    JoyGetPosFn() = nullptr;
    JoyGetNumDevsFn() = nullptr;
    controls_.clear();
    defaultMap_.clear();
    OsBasicInput::Release();
    // Lowered last; a second call then skips the whole block and still answers true.
    initialised_ = false;
  }
  return true;
}

}  // namespace Ostra
