/*
 * Sends window messages to a hooked Ostra::CWinInput and checks what comes out on three sides:
 * events at the listener, calls to key handlers, and the result passed back from the rest of the
 * message chain. The last tests store and load key bindings through memory streams, including
 * closed, truncated and misleading ones. Each test starts with the service initialised and the
 * listener attached.
 */
#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "tests/devices/InputFixture.h"

namespace {

using namespace InputTest;

class WindowHook : public InputFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because Initialize needs the environment it prepares.
    InputFixture::SetUp();
    ASSERT_TRUE(input.Initialize(&env));
    input.AddListener(&recorder);
    input.AddVKeyHandler(Ostra::OsInput::Handler(this, &WindowHook::WheelUp), 291, Ostra::IHS_PRESSED);
    input.AddVKeyHandler(Ostra::OsInput::Handler(this, &WindowHook::WheelDown), 292, Ostra::IHS_PRESSED);
  }
  void WheelUp() { ++ups; }
  void WheelDown() { ++downs; }

  Ostra::CWinInput input;
  Recorder recorder;
  int ups = 0, downs = 0;
};

// One notch is 120 units in the high word of wParam, signed: -120 is one step down, and 360 gives
// three separate events and three handler calls. A turn of 100 stays below a notch and reports
// nothing.
TEST_F(WindowHook, WheelNotches) {
  SetCursorPos(10, 20);
  Message(WM_MOUSEMOVE, 0);
  recorder.events.clear();
  Message(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
  EXPECT_EQ(recorder.Of(Ostra::IET_WHEEL_DOWN).size(), 1u);
  EXPECT_EQ(downs, 1);
  Message(WM_MOUSEWHEEL, MAKEWPARAM(0, 360));
  const auto ups3 = recorder.Of(Ostra::IET_WHEEL_UP);
  ASSERT_EQ(ups3.size(), 3u);
  EXPECT_EQ(ups, 3);
  // Notches from one message share one position, packed into param1.
  for (const auto& e : ups3) EXPECT_EQ(e.param1, ups3[0].param1);
  EXPECT_EQ(ups3[0].param1, Ostra::PackPosition(input.MouseX(), input.MouseY()));
  recorder.events.clear();
  Message(WM_MOUSEWHEEL, MAKEWPARAM(0, 100));
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(input.VKeyPressed(291));  // the wheel only calls handlers
}

// A character event carries the key number and the character: 'A' is key 30 (scan code 0x1E) with
// 65. For 300 no key is found, and param1 is 0.
TEST_F(WindowHook, KeyAndCharacterMessages) {
  Message(WM_CHAR, 0x41);
  Message(WM_CHAR, 300);
  const auto chars = recorder.Of(Ostra::IET_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].param1, 30);
  EXPECT_EQ(chars[0].param2, 65);
  EXPECT_EQ(chars[1].param1, 0);
  // Shift goes down first, so that the event for 'A' carries it as a modifier.
  Message(WM_KEYDOWN, VK_SHIFT, 0x2A << 16);  // left Shift
  Message(WM_KEYDOWN, 'A', 0x1E << 16);
  const auto downs = recorder.Of(Ostra::IET_KEY_DOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[1].param1, 'A');
  EXPECT_EQ(downs[1].param2, Ostra::IMOD_SHIFT);
}

// While the window is inactive the key state still follows the button, but no event goes out. Once
// the application is active again only the release is reported, hence one mouse event.
TEST_F(WindowHook, ActivationAndMouseButtons) {
  Message(WM_ACTIVATE, WA_INACTIVE);
  recorder.events.clear();
  Message(WM_LBUTTONDOWN, MK_LBUTTON);
  EXPECT_TRUE(input.KeyPressed(216));  // even while inactive
  EXPECT_TRUE(recorder.events.empty());
  Message(WM_ACTIVATEAPP, 1);
  Message(WM_LBUTTONUP, 0);
  EXPECT_FALSE(input.KeyPressed(216));
  EXPECT_EQ(recorder.Of(Ostra::IET_MOUSE).size(), 1u);
}

TEST_F(WindowHook, MessagesGoOnDownTheChain) {
  struct Next {
    static LRESULT Proc(void*, HWND, UINT, WPARAM, LPARAM) { return 77; }
  };
  // The service is released and initialised again so that it hooks in after Frame has joined the
  // chain. The 77 shows that it hands the key on and returns the next handler's answer.
  input.Release();
  chain.AddHandler("Frame", nullptr, &Next::Proc);
  ASSERT_TRUE(input.Initialize(&env));
  EXPECT_EQ(Message(WM_KEYDOWN, 'A'), 77);
  env.RemoveService("SubclassManager");
  EXPECT_EQ(input.WindowProc(window.window, WM_KEYDOWN, 'A', 0), 0);  // no chain, no previous procedure
}

// Bindings stream: count, then id, name length, name, device control.
ByteBuffer Stream(std::uint32_t count, const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  out.WriteU32(count);
  // Ids count up from 1 in the order of the entries.
  std::uint32_t id = 1;
  for (const auto& [name, control] : entries) {
    out.WriteU32(id++);
    out.WriteString(Vek::string(name.c_str()));
    out.WriteU32(control);
  }
  return bytes;
}

TEST_F(WindowHook, BindingsStream) {
  EXPECT_EQ(input.Binding(5), 0u);
  input.SetBinding(5, 12);
  input.SetBinding(5, 14);
  EXPECT_EQ(input.Binding(5), 14u);
  input.RemoveBinding(5);
  EXPECT_EQ(input.Binding(5), 0u);

  // Two keyboard bindings: 44 bytes; a service whose devices lack the
  // name binds nothing.
  const ByteBuffer two = Stream(2, {{"Keyboard", 4}, {"Keyboard", 7}});
  // 4 bytes of count and two entries of 4 + 4 + 8 + 4 = 20 bytes.
  EXPECT_EQ(two.Size(), 44u);
  MemoryStream in(two, 1);
  EXPECT_FALSE(input.LoadBindings(in));  // this back-end's devices list no controls
  EXPECT_EQ(input.Binding(1), 0u);

  // The binding is accepted but not saved: the 4 bytes written are the count alone.
  input.SetBinding(3, 400);  // beyond the keys
  ByteBuffer saved;
  MemoryStream out(saved, 2);
  EXPECT_TRUE(input.SaveBindings(out));
  EXPECT_EQ(saved.Size(), 4u);

  MemoryStream closed;
  EXPECT_FALSE(input.SaveBindings(closed));
  // A valid binding is set first, to show that a load clears the old bindings before it reads and
  // does not restore them when it fails.
  input.SetBinding(3, 30);
  EXPECT_FALSE(input.LoadBindings(closed));
  EXPECT_EQ(input.Binding(3), 0u);  // cleared first
}

TEST_F(WindowHook, LoadBindingsStopsAtTheEndOfTheStream) {
  // Announces four billion entries and a name of four billion bytes.
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  out.WriteU32(0xFFFFFFFFu);
  out.WriteU32(1);
  // Only 4 bytes of the name follow, in a stream of 16 bytes altogether. The load has to fail when
  // the data ends, whatever the count and the length announce.
  out.WriteU32(0xFFFFFFF0u);
  out.WriteBlock("Keyb", 4);
  MemoryStream in(static_cast<const ByteBuffer&>(bytes), 1);
  EXPECT_FALSE(input.LoadBindings(in));
  EXPECT_EQ(input.Binding(1), 0u);
}

}  // namespace
