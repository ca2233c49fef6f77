// The automated player: searches over the figure's moves on the played map
// that drive the game's own player update and move rules with held arrow keys
// and SPACE. The route search finds a route that wins, the trap check looks
// along a route for states with no way on, and the replay plays a route
// through the play session.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Level.h"
#include "game/Player.h"
#include "tools/route/HeldKeys.h"
#include "tools/route/Route.h"

namespace Game {
class CPlaySession;
}

namespace Tools {

struct SearchLimits {
  // States one search from a pick-up to the next may visit.
  std::size_t maxStates = 4'000'000;
  // A line per search when set.
  std::FILE* progress = nullptr;
};

struct SearchStats {
  std::size_t segments = 0;       // searches, one per pick-up or opened tile
  std::size_t statesVisited = 0;  // over all searches
  std::size_t peakStates = 0;     // the largest single search
  std::size_t peakBytes = 0;      // its state table and queue
};

struct SearchResult {
  Route route;
  bool complete = false;  // every heart and gold heart collected
  std::string error;
  SearchStats stats;
};

// Searches from the player's state on the level (both are advanced along the
// route found) until the player holds every heart and gold heart the level
// had. Installs its own keys while it runs.
SearchResult SearchRoute(Game::CLevel& level, Game::CPlayer& player, const SearchLimits& limits = {});

struct TrapCheck {
  std::size_t places = 0;    // places of the route checked
  std::size_t cutShort = 0;  // of them, explored only up to the state limit
  // A line for each place from which the figure can reach a state that has no
  // way on: no keys lead from it to taking or opening a tile, nor to a death
  // (which sends the figure home).
  std::vector<std::string> traps;
  SearchStats stats;
};

// Plays the route from the player's state on the level (both are advanced
// along it) and, wherever the figure comes to rest (at the start and after
// each step that takes or opens a tile), looks for states it can reach from
// there that have no way on: no keys lead from them to a heart still there,
// to taking or opening anything else, or to a death. States reached over a
// heart count as well: taking a heart is no way out of what follows it. The
// places share one graph of the states, of at most maxStates of them; places
// before step fromStep are passed unchecked.
TrapCheck FindTraps(Game::CLevel& level, Game::CPlayer& player, const Route& route, std::size_t maxStates = 16'000'000,
                    std::size_t fromStep = 0);

// Plays the route through the play session, one logic step per entry; stops
// early when the player has every heart and gold heart. Returns the steps run.
std::size_t ReplayRoute(Game::CPlaySession& session, const Route& route);

}  // namespace Tools
