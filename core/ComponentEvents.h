// The records that travel through the user-interface tree.
//
// ComponentEvent is what a component receives (routed input and the state
// changes a component asks of itself); OutputEvent is what a component tells
// the rest of the application. Both are declared here, below the user
// interface and the application shell, so that either can use them without
// depending on the other. The components themselves are only named.
//
// Fields that may carry an address are pointer-wide; the typed accessors
// read and write them as what they carry.
#pragma once

#include <cstdint>

#include "core/String.h"

namespace GUI {

class Component;

// ComponentEvent type numbers.
enum eComponentEventType : std::uint32_t {
  CE_MouseEnter = 1,
  CE_MouseLeave = 2,
  CE_MouseMove = 3,
  CE_MouseWheel = 4,
  CE_LeftDown = 5,
  CE_LeftUp = 6,
  CE_NonClientMouseMove = 7,
  CE_RightDown = 8,
  CE_RightUp = 9,
  CE_NonClientLeftDown = 10,
  CE_NonClientLeftUp = 11,
  CE_NonClientRightDown = 12,
  CE_NonClientRightUp = 13,
  CE_KeyDown = 32,
  CE_KeyUp = 33,
  CE_Char = 34,
  CE_FocusGained = 48,
  CE_FocusLost = 49,
  CE_SetSize = 256,
  CE_SetPosition = 257,
  CE_TearDown = 258,
  CE_Added = 259,
  CE_Removed = 260,
  CE_Enable = 261,
  CE_SetClientSize = 262,
  CE_SetCaption = 263,
  CE_StyleChanged = 264,
  CE_FlagsChanged = 265,
  CE_EdgeChanged = 266,
  CE_TextureSectionChanged = 267,
  CE_ChildAdded = 269,
  CE_ChildRemoved = 270,
  CE_DisplayerResized = 512,
  CE_DragQuery = 0x300,
  CE_Close = 0x10200,
};

// OutputEvent type numbers.
enum eOutputEventType : std::uint32_t {
  OE_MouseEnter = 0x1000,
  OE_MouseLeave = 0x1001,
  OE_LeftUp = 0x1002,
  OE_LeftDown = 0x1003,
  OE_MouseMove = 0x1004,
  OE_RightUp = 0x1005,
  OE_RightDown = 0x1006,
  OE_MouseWheel = 0x1007,
  OE_KeyDown = 0x1100,
  OE_KeyUp = 0x1101,
  OE_Char = 0x1102,
  OE_FocusLost = 0x2000,
  OE_FocusGained = 0x2001,
  OE_CaptureGained = 0x2010,
  OE_CaptureLost = 0x2011,
  OE_Added = 0x2020,
  OE_Removed = 0x2021,
  OE_ChildAdded = 0x2022,
  OE_DragStarted = 0x2030,
  OE_DroppedNowhere = 0x2031,
  OE_Dropped = 0x2032,
  // Two meanings: the drag-item request (param1 = the DragInfo) and the
  // child-removed notice (param1 = 0).
  OE_DragItemRequest = 0x2033,
  OE_ChildRemoved = 0x2033,
  OE_Moved = 0x9000,
  OE_Deleted = 0x9100,
  OE_Closed = 0x9101,
};

// The drag record. It lives on the stack of the operation that starts or ends
// a drag; events carry its address, valid only while they are delivered.
struct DragInfo {
  Component* source = nullptr;
  Component* item = nullptr;
  std::uint32_t value = 0;
  std::int32_t offsetX = 0;
  std::int32_t offsetY = 0;
};

struct ComponentEvent {
  std::uint32_t type = 0;
  std::uint32_t buttons = 0;  // bit 0 left, bit 1 right
  std::int32_t x = 0;
  std::int32_t y = 0;
  // A number (wheel step, modifiers, enable flag, piece index, close
  // parameter) or an address (a caption text, a DragInfo).
  std::uintptr_t param = 0;
  std::uint16_t key = 0;
  Component* component = nullptr;

  ComponentEvent() = default;
  ComponentEvent(std::uint32_t type_, Component* component_) : type(type_), component(component_) {}

  // param as a signed 32-bit number (the wheel step is -1 or +1).
  std::int32_t IntParam() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(param)); }
  void SetIntParam(std::int32_t value) { param = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value)); }

  const Vek::string* CaptionParam() const { return reinterpret_cast<const Vek::string*>(param); }
  void SetCaptionParam(const Vek::string* text) { param = reinterpret_cast<std::uintptr_t>(text); }
  DragInfo* DragInfoParam() const { return reinterpret_cast<DragInfo*>(param); }
  void SetDragInfoParam(DragInfo* info) { param = reinterpret_cast<std::uintptr_t>(info); }
};

struct OutputEvent {
  std::uint32_t type = 0;
  std::int32_t id = 0;  // the source's ID when the event was emitted
  std::intptr_t param1 = 0;
  std::intptr_t param2 = 0;
  std::intptr_t param3 = 0;
  std::intptr_t param4 = 0;
  Component* source = nullptr;

  // param1 as what it carries for the types that hold an address there.
  Component* ComponentParam() const { return reinterpret_cast<Component*>(param1); }
  DragInfo* DragInfoParam() const { return reinterpret_cast<DragInfo*>(param1); }

  static std::intptr_t FromPointer(const void* p) { return reinterpret_cast<std::intptr_t>(p); }
};

// Passed by reference to a component's query handlers, registered under the
// query type. Derived records carry what a particular query asks and answers.
struct QueryEvent {
  std::uint32_t type = 0;
  std::intptr_t param1 = 0;
  std::intptr_t param2 = 0;

  QueryEvent() = default;
  explicit QueryEvent(std::uint32_t type_) : type(type_) {}
};

}  // namespace GUI
