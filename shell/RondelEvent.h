// The record of the application frame's event bus.
#pragma once

#include <cstdint>

#include "core/String.h"

struct RondelEvent {
  // Type codes.
  static constexpr std::uint32_t Default = 0x80000000u;
  // Sent at once after the pages were made again; p1 the page depth (0 after
  // a window resize).
  static constexpr std::uint32_t DisplayChanged = 0x80000001u;
  // Queued for every message of the frame window; p1 message, p2 WPARAM,
  // p3 LPARAM.
  static constexpr std::uint32_t WindowMessage = 0x80000100u;
  // Queued for every input event; p1 its type, p2 and p3 its parameters.
  static constexpr std::uint32_t InputEvent = 0x80000101u;
  // Queued for a console line no frame command takes; the text is the line.
  static constexpr std::uint32_t ConsoleCommand = 0x80000200u;
  // Sent at once; p1 1 when the console is now open, 0 when closed.
  static constexpr std::uint32_t ConsoleToggled = 0x80000201u;
  // Queued by a state manager with a producer; p1 the state to push after
  // popping, 0 to pop only.
  static constexpr std::uint32_t StateChange = 0x80000300u;

  Vek::string text;
  std::uint32_t type = Default;
  // Pointer-wide: they carry window-message parameters and state pointers.
  std::intptr_t p1 = 0;
  std::intptr_t p2 = 0;
  std::intptr_t p3 = 0;
  std::intptr_t p4 = 0;
};
