#include "tools/route/HeldKeys.h"

#include <array>

namespace Tools {

namespace {

// The route's bit of each key code, 0 for keys a route never holds. The
// player asks for keys many times a step, so this is a table.
constexpr auto kKeyBits = [] {
  std::array<std::uint8_t, 256> bits{};
  bits[Game::Key::Left] = kRouteLeft;
  bits[Game::Key::Right] = kRouteRight;
  bits[Game::Key::Up] = kRouteUp;
  bits[Game::Key::Down] = kRouteDown;
  bits[Game::Key::Space] = kRouteSpace;
  return bits;
}();

}  // namespace

bool HeldKeys::KeyPressed(int button) {
  return button >= 0 && button < static_cast<int>(kKeyBits.size()) &&
         (held & kKeyBits[static_cast<size_t>(button)]) != 0;
}

}  // namespace Tools
