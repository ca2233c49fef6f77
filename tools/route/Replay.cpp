/*
 * Plays a route through a game session, one step per entry, until both heart totals are reached.
 */
#include "game/PlaySession.h"
#include "tools/route/RouteSearch.h"

namespace Tools {

std::size_t ReplayRoute(Game::CPlaySession& session, const Route& route) {
  HeldKeys keys;
  KeysInstalled installed(keys);
  std::size_t steps = 0;
  for (std::uint8_t move : route) {
    const Game::CPlayer* p = session.Player();
    // Tested before the step, so the count ends with the winning one.
    if (p != nullptr && p->hearts == session.totalHearts && p->goldHearts == session.totalGoldHearts) break;
    keys.held = move;
    session.Step();
    ++steps;
  }
  return steps;
}

}  // namespace Tools
