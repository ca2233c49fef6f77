// The state key: everything of a figure's state that decides the moves to
// come while nothing is picked up (position, movement state, size, the switch
// and, near timed tiles, the phase), packed into one word. The fields'
// layout is below, in one place, and the key is built and read back by it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tools/route/Figure.h"

namespace Tools {

// The key's fields from its top bit down.
enum class KeyField {
  X,
  Y,
  JumpStepsLeft,
  Jumping,
  Standing,
  Climbing,
  OnRope,
  PipeDown,
  PipeUp,
  PipeLeft,
  PipeRight,
  PipeLeaving,
  Uplift,
  Small,
  SwitchState,
  PipeStartRow,
  PipeTargetColumn,
  Phase,
  Count
};

// Bits of each field, in the order above.
inline constexpr int kKeyFieldBits[] = {11, 10, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 6};
static_assert(std::size(kKeyFieldBits) == static_cast<std::size_t>(KeyField::Count));

// The lowest bit of the field: the bits of the fields below it.
constexpr int LowestBit(KeyField field) {
  int bit = 0;
  for (int f = static_cast<int>(field) + 1; f < static_cast<int>(KeyField::Count); ++f) bit += kKeyFieldBits[f];
  return bit;
}

inline constexpr int kStateKeyBits = LowestBit(KeyField::X) + kKeyFieldBits[0];
static_assert(kStateKeyBits < 64, "the all-ones word is no key");

// The field's bits at the bottom of a word, and how far up the key they lie.
template <KeyField F>
inline constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kKeyFieldBits[static_cast<int>(F)]) - 1;
template <KeyField F>
inline constexpr int kFieldShift = LowestBit(F);

// The value's low bits in the field's place.
template <KeyField F>
constexpr std::uint64_t Put(int value) {
  return (static_cast<std::uint64_t>(value) & kFieldMask<F>) << kFieldShift<F>;
}

template <KeyField F>
constexpr int Get(std::uint64_t key) {
  return static_cast<int>((key >> kFieldShift<F>)&kFieldMask<F>);
}

inline std::uint64_t StateKey(const Game::CPlayer& p, int counter, bool switchState,
                              const std::vector<bool>& timedNear) {
  using enum KeyField;
  const int column = std::clamp(p.x / 4, 0, kWide - 1), row = std::clamp(p.y / 2, 0, kHigh - 1);
  // The pipe fields count only during a travel (each travel sets its own
  // afresh): left from an earlier one they would split states that move alike.
  const bool vertical = p.pipeDown || p.pipeUp, sideways = p.pipeLeft || p.pipeRight;
  return Put<X>(p.x) | Put<Y>(p.y) | Put<JumpStepsLeft>(p.jumpStepsLeft) | Put<Jumping>(p.jumping) |
         Put<Standing>(p.standing) | Put<Climbing>(p.climbing) | Put<OnRope>(p.onRope) | Put<PipeDown>(p.pipeDown) |
         Put<PipeUp>(p.pipeUp) | Put<PipeLeft>(p.pipeLeft) | Put<PipeRight>(p.pipeRight) |
         Put<PipeLeaving>(vertical && p.pipeLeaving) | Put<Uplift>(p.uplift) | Put<Small>(p.height == 2) |
         Put<SwitchState>(switchState) | Put<PipeStartRow>(vertical ? p.pipeStartRow : 0) |
         Put<PipeTargetColumn>(sideways ? p.pipeTargetColumn : 0) |
         Put<Phase>(timedNear[column + kWide * row] ? counter % 64 : 0);
}

// The map index of the tile of the figure's cell in a state key.
inline std::size_t KeyTile(std::uint64_t key) {
  const int x = Get<KeyField::X>(key), y = Get<KeyField::Y>(key);
  return static_cast<std::size_t>(std::clamp(x / 4, 0, kWide - 1) + kWide * std::clamp(y / 2, 0, kHigh - 1));
}

// The figure's state back from its state key, on a player that brings what
// the key leaves out (keys held, power-ups); the node keeps the phase whole.
inline Node FromKey(std::uint64_t key, int phase, const Game::CPlayer& inventory) {
  using enum KeyField;
  Node node{inventory, phase, Get<SwitchState>(key) != 0, -1, 0};
  Game::CPlayer& p = node.player;
  p.x = Get<X>(key);
  p.y = Get<Y>(key);
  p.jumpStepsLeft = Get<JumpStepsLeft>(key);
  p.jumping = Get<Jumping>(key) != 0;
  p.standing = Get<Standing>(key) != 0;
  p.climbing = Get<Climbing>(key) != 0;
  p.onRope = Get<OnRope>(key) != 0;
  p.pipeDown = Get<PipeDown>(key) != 0;
  p.pipeUp = Get<PipeUp>(key) != 0;
  p.pipeLeft = Get<PipeLeft>(key) != 0;
  p.pipeRight = Get<PipeRight>(key) != 0;
  p.pipeLeaving = Get<PipeLeaving>(key) != 0;
  p.uplift = Get<Uplift>(key) != 0;
  p.height = Get<Small>(key) != 0 ? 2 : 4;
  p.pipeStartRow = Get<PipeStartRow>(key);
  p.pipeTargetColumn = Get<PipeTargetColumn>(key);
  p.dead = false;
  return node;
}

}  // namespace Tools
