/*
 * Keeps two key tables and makes characters from key messages. Physical follows the machine's
 * events and answers GetAsyncKeyState. Queued follows the key messages given to NoteKeyMessage, so
 * TranslateMessage sees Shift, Ctrl and Caps Lock as the messages left them and not as the keys
 * are now. A Shift message therefore has to be noted before the key after it is translated.
 */
#include "platform/Keyboard.h"

#include <array>

#include "platform/WindowManager.h"
#include "platform/internal/KeyState.h"
#include "platform/internal/WindowTable.h"

namespace Platform::Windows {

KeyTable& Physical() {
  static KeyTable table;
  return table;
}

// One table for each thread, since each thread works through its own messages at its own pace.
KeyTable& Queued() {
  static thread_local KeyTable table;
  return table;
}

namespace {

struct Shifted {
  BYTE vk;
  char plain;
  char shifted;
};

// The punctuation keys of the US layout.
constexpr Shifted kPunctuation[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_OEM_102, '\\', '|'},
};

// The keypad's operators; its digits follow VK_NUMPAD0.
constexpr Shifted kKeypad[] = {
    {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'}, {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'}, {VK_DIVIDE, '/', '/'},
};

// With Ctrl held, letters give the control codes 1 to 26 and a few keys their
// own codes; other keys give no character.
int ControlCharacter(BYTE vk) {
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  switch (vk) {
    case VK_OEM_4: return 0x1B;
    case VK_OEM_5:
    case VK_OEM_102: return 0x1C;
    case VK_OEM_6: return 0x1D;
    case VK_RETURN: return 0x0A;
    case VK_BACK: return 0x7F;
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return ' ';
    default: return 0;
  }
}

// The character of a key on the US layout, 0 for none.
int Character(BYTE vk, bool shift, bool capsLock, bool ctrl) {
  if (ctrl) return ControlCharacter(vk);
  // Letter keys have the codes of the capitals. Shift and Caps Lock cancel each other out: with
  // both, or with neither, 'A' gives 65 - 65 + 97 = 97, which is 'a'.
  if (vk >= 'A' && vk <= 'Z') return shift != capsLock ? vk : vk - 'A' + 'a';
  // The string is indexed by the digit, so Shift with 2 gives '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
  if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) return vk;
  for (const Shifted& k : kPunctuation)
    if (k.vk == vk) return static_cast<unsigned char>(shift ? k.shifted : k.plain);
  for (const Shifted& k : kKeypad)
    if (k.vk == vk) return k.plain;
  return 0;
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

void NoteKey(BYTE virtualKey, BYTE scan, bool extended, bool down, bool repeat) {
  Physical().Key(virtualKey, scan, extended, down, repeat);
}

void NoteButton(BYTE button, bool down) { Physical().Set(button, down); }

void NoteKeyMessage(const MSG& msg) {
  if (!IsKeyMessage(msg.message)) return;
  const auto bits = static_cast<DWORD>(msg.lParam);
  const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  // In lParam, bits 16 to 23 hold the scan code, bit 24 the extended flag and bit 30 the key's
  // previous state. Bit 30 is set on releases too, so it means a repeat only together with a
  // press.
  Queued().Key(static_cast<BYTE>(msg.wParam), static_cast<BYTE>(bits >> 16), (bits & (1u << 24)) != 0, down,
               down && (bits & (1u << 30)) != 0);
}

}  // namespace Platform::Windows

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // Only the top bit is used, which makes the result negative while the key is down.
  return Platform::Windows::Physical().Down(static_cast<BYTE>(virtualKey)) ? static_cast<SHORT>(-0x8000) : 0;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  if (msg->hwnd && !IsWindow(msg->hwnd)) return FALSE;
  const auto& keys = Platform::Windows::Queued();
  const int c = Platform::Windows::Character(static_cast<BYTE>(msg->wParam), keys.Down(VK_SHIFT),
                                             keys.Toggled(VK_CAPITAL), keys.Down(VK_CONTROL));
  if (!c) return FALSE;
  const UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The character goes to the front of the queue, ahead of messages already waiting, so it is not
  // overtaken by the next key. It keeps the key message's lParam, time and point.
  Platform::Windows::ThreadQueue().push_front(
      {msg->hwnd, message, static_cast<WPARAM>(c), msg->lParam, msg->time, msg->pt});
  return TRUE;
}
