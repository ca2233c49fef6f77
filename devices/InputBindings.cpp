// The input service's window hook and its key bindings.
#include "core/SubclassManager.h"
#include "devices/OsBasicInput.h"
#include "platform/Keyboard.h"
#include "platform/Messages.h"
#include "platform/WindowManager.h"

namespace Ostra {
namespace {

// Feeds window messages into the input service and keeps its key bindings in a stream.
// SubclassInputWindow registers HookProc with the subclass manager; each message then goes through
// WindowProc to HandleMessage, which turns it into input events and key states, and afterwards on
// to the next handler. SaveBindings writes a binding as device name and control index instead of
// key number, and LoadBindings looks these up among the present devices, so a binding still fits
// when keys are numbered differently. The hook is registered with a plain pointer to the service,
// so it must be removed before the service is destroyed.
LRESULT HookProc(void* userData, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<OsBasicInput*>(userData)->WindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool OsBasicInput::SubclassInputWindow() {
  LogFull("SubclassingInputWindow");
  // The name is the key by which UnsubclassInputWindow removes the handler, so both must use the
  // same one. Without a manager nothing is hooked and the answer is still true.
  if (ISubclassManager* chain = SubclassService()) return chain->AddHandler("OsInput", this, &HookProc);
  LogFull("SubclassingInputWindow done");
  return true;
}

bool OsBasicInput::UnsubclassInputWindow() {
  LogFull("UnSubclassingInputWindow");
  ISubclassManager* chain = SubclassService();
  LogFull("UnSubclassingInputWindow done");
  return chain ? chain->RemoveHandler("OsInput") : true;
}

// A plain window procedure gets no user data, so the service is found through Current(). With
// none, the message is answered with 0.
LRESULT OsBasicInput::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  OsBasicInput* input = Current();
  return input ? input->WindowProc(hwnd, message, wParam, lParam) : 0;
}

LRESULT OsBasicInput::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Set up before the message is handled, because handlers called from there may destroy this
  // object. No member may be used afterwards until Lives() has been asked.
  const Vek::Watch lives(life_);
  HandleMessage(message, wParam);
  // A service released meanwhile finds no chain any more; one destroyed
  // leaves the message where it is.
  if (!lives.Lives()) return 0;
  // The message is passed on even when it produced input, so the window still gets it. The
  // manager's chain comes before the saved window procedure.
  if (ISubclassManager* chain = SubclassService()) return chain->CallNext(hwnd, message, wParam, lParam);
  if (previousWindowProc_) return CallWindowProcA(previousWindowProc_, hwnd, message, wParam, lParam);
  return 0;
}

void OsBasicInput::HandleMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_ACTIVATE:
      active_ = wParam != 0;
      LogFull(active_ ? "OsBasicInput::Initialize main window active, set active"
                      : "OsBasicInput::Initialize main window inactive, set inactive");
      break;
    case WM_ACTIVATEAPP:
      active_ = wParam != 0;
      LogFull(active_ ? "OsBasicInput::Initialize app window active, set active"
                      : "OsBasicInput::Initialize app window inactive, set inactive");
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (active_) Send(IET_KEY_DOWN, static_cast<std::int32_t>(wParam), Modifiers());
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (active_) Send(IET_KEY_UP, static_cast<std::int32_t>(wParam), Modifiers());
      break;
    case WM_CHAR:
      if (active_)
        Send(IET_CHAR, static_cast<std::int32_t>(KeyForWindowsVK(static_cast<std::uint32_t>(wParam))),
             static_cast<std::int32_t>(wParam));
      break;
    case WM_MOUSEWHEEL:
      if (active_) {
        // The high word is signed; without the cast to SHORT a downward turn would read as a large
        // upward one. 0xFF10 is -240, which divided by 120 gives -2: two downward steps. A turn of
        // 60 gives 0 and sends nothing.
        const int notches = static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA;
        const std::uint32_t button = notches < 0 ? IDB_MOUSEWHEEL_DOWN : IDB_MOUSEWHEEL_UP;
        const std::int32_t type = notches < 0 ? IET_WHEEL_DOWN : IET_WHEEL_UP;
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
          // Each notch is its own event followed by a key press. A false answer leaves at once,
          // before another member is used.
          if (!Send(type, PackPosition(mouseX_, mouseY_), MouseButtons())) return;
          if (!CallHandler(MapKeyToVKey(button), IHS_PRESSED)) return;
        }
      }
      break;
    default:
      if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        // The button states come from the flags in each mouse message, so a release that went to
        // another window is caught up with on the next move. This happens even while inactive;
        // only the send below depends on active_.
        if (!SetVKeyState(MapKeyToVKey(IDB_MOUSE_BUTTON_LEFT), (wParam & MK_LBUTTON) != 0) ||
            !SetVKeyState(MapKeyToVKey(IDB_MOUSE_BUTTON_RIGHT), (wParam & MK_RBUTTON) != 0) ||
            !SetVKeyState(MapKeyToVKey(IDB_MOUSE_BUTTON_MIDDLE), (wParam & MK_MBUTTON) != 0))
          return;
        ReadCursor();
        if (active_) Send(IET_MOUSE, PackPosition(mouseX_, mouseY_), MouseButtons());
      }
      break;
  }
}

bool OsBasicInput::SaveBindings(IIOStream& stream) {
  if (!stream.IsOpen()) return false;
  struct Entry {
    std::uint32_t id;
    const Vek::string* device;
    std::uint32_t deviceControl;
  };
  // Collected first, because the count is written before the entries and must not include bindings
  // that are left out.
  std::vector<Entry> entries;
  for (const auto& [id, vkey] : bindings_) {
    // Each index is checked before it is used for the next lookup: binding to virtual key, key to
    // control, control to device. A binding that breaks this path is left out.
    if (!vkeys_ || vkey >= vkeyCount_) continue;
    const tVirtualKey& k = vkeys_[vkey];
    if (k.control < 0 || static_cast<std::size_t>(k.control) >= controls_.size()) continue;
    const std::int32_t device = controls_[static_cast<std::size_t>(k.control)].device;
    if (device < 0 || static_cast<std::size_t>(device) >= devices_.size()) continue;
    entries.push_back(
        {id, &devices_[static_cast<std::size_t>(device)].name, static_cast<std::uint32_t>(k.deviceControl)});
  }
  stream.WriteU32(static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    // LoadBindings reads in this same order: id, name as length and bytes, control index. A change
    // here has to be made there too.
    stream.WriteU32(e.id);
    stream.WriteString(*e.device);
    stream.WriteU32(e.deviceControl);
  }
  return true;
}

bool OsBasicInput::LoadBindings(IIOStream& stream) {
  // Comes before the check of the stream, so the old bindings are gone even when the stream is not
  // open.
  ClearBindings();
  if (!stream.IsOpen()) return false;
  bool skipped = false;
  // The count is only what the stream announces: entries are read while the
  // stream holds them, and nothing is reserved for it.
  const std::uint32_t count = stream.ReadU32();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t id = stream.ReadU32();
    const std::uint32_t length = stream.ReadU32();
    if (stream.IsEOF()) {
      skipped = true;
      break;
    }
    // Read the name in pieces so a huge announced length costs no memory.
    Vek::string name;
    std::uint32_t left = length;
    char chunk[256];
    bool complete = true;
    while (left > 0) {
      // A name of 600 bytes is read as 256, 256 and 88. A short read ends the loading, since the
      // start of the next entry can no longer be found.
      const std::uint32_t want = left < sizeof chunk ? left : static_cast<std::uint32_t>(sizeof chunk);
      const std::uint32_t got = stream.ReadBlock(chunk, want);
      name.AppendBytes(chunk, got);
      if (got < want) {
        complete = false;
        break;
      }
      left -= got;
    }
    if (!complete) {
      skipped = true;
      break;
    }
    const std::uint32_t deviceControl = stream.ReadU32();
    if (stream.IsEOF()) {
      skipped = true;
      break;
    }
    bool found = false;
    for (const tInputDevice& d : devices_) {
      // A device with the right name but too few controls is passed over, so a later one of the
      // same name can still match.
      if (!(d.name == name) || d.controls.size() <= deviceControl) continue;
      const std::int32_t first = d.controls[deviceControl].firstVKey;
      // A control the devices hold but that has no virtual key is skipped too.
      if (first < 0 || static_cast<std::uint32_t>(first) >= vkeyCount_) break;
      // When an id appears twice in the stream, the later entry wins.
      bindings_[id] = static_cast<std::uint32_t>(first);
      found = true;
      break;
    }
    // The entry has been read to its end by now, so loading goes on with the next one; only the
    // final answer turns false.
    if (!found) skipped = true;
  }
  // True when every announced entry was read and found its key.
  return !skipped;
}

}  // namespace Ostra
