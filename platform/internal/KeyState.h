// The key states the layer keeps (Keyboard.cpp): down and toggled, by
// virtual-key code.
#pragma once

#include <array>

#include "platform/Keyboard.h"

namespace Platform::Windows {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

class KeyTable {
 public:
  void Key(BYTE vk, BYTE scan, bool extended, bool down, bool repeat) {
    if (vk == VK_CAPITAL && down && !repeat) state_[vk] ^= kToggled;
    switch (vk) {
      case VK_SHIFT: Side(vk, scan == 0x36 ? VK_RSHIFT : VK_LSHIFT, VK_LSHIFT, VK_RSHIFT, down); return;
      case VK_CONTROL: Side(vk, extended ? VK_RCONTROL : VK_LCONTROL, VK_LCONTROL, VK_RCONTROL, down); return;
      case VK_MENU: Side(vk, extended ? VK_RMENU : VK_LMENU, VK_LMENU, VK_RMENU, down); return;
      default: Set(vk, down); return;
    }
  }
  void Set(BYTE vk, bool down) { state_[vk] = static_cast<BYTE>((state_[vk] & ~kDown) | (down ? kDown : 0)); }
  bool Down(BYTE vk) const { return (state_[vk] & kDown) != 0; }
  bool Toggled(BYTE vk) const { return (state_[vk] & kToggled) != 0; }

 private:
  // A key with a left and a right form: the plain code is down while either is.
  void Side(BYTE plain, BYTE side, BYTE left, BYTE right, bool down) {
    Set(side, down);
    Set(plain, Down(left) || Down(right));
  }
  std::array<BYTE, 256> state_{};
};

// The keys and mouse buttons as the machine reported them (GetAsyncKeyState).
KeyTable& Physical();
// The keys as the calling thread's messages took them (GetKeyState).
KeyTable& Queued();

}  // namespace Platform::Windows
