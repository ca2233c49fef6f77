// The automated player: a search over the figure's moves on the played map
// that drives the game's own player update and move rules with held arrow
// keys and SPACE, and the input script of the route it finds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameServices.h"
#include "game/Level.h"
#include "game/Player.h"

namespace Game {
class CPlaySession;
}

namespace Tools {

// Keys held during one logic step, as bits.
enum RouteKey : std::uint8_t { kRouteLeft = 1, kRouteRight = 2, kRouteUp = 4, kRouteDown = 8, kRouteSpace = 16 };
// The held keys of every logic step, from the first step of a new game.
using Route = std::vector<std::uint8_t>;

// One line per run of equal steps: the held keys (L, R, U, D and J for SPACE,
// or - for none) and the number of steps. Lines starting with '#' are comments.
std::string RouteText(const Route& route);
bool ParseRoute(std::string_view text, Route& route, std::string& error);

// Passes of the game executable's main loop in a scripted run on the headless
// host (platform/host/ScriptedRun.h), where each pass runs one logic step.
struct RouteRun {
  unsigned long spacePass = 0;      // SPACE pressed on the title menu
  unsigned long firstStepPass = 0;  // the play state's first logic step: the route's first
  unsigned long wonPass = 0;        // the route's last step: frame "won" shows the play state
  unsigned long donePass = 0;       // frame "done" shows the end screen
  unsigned long escapePass = 0;     // ESC pressed on the end screen ends the program
  std::string script;
};

// The route as such a run from the start of the program: SPACE pressed on the
// title menu, then the keys of each route step held during the logic step of
// the matching pass, every key up after the last, a frame of the last step
// and one of the end screen, and ESC to end the program (the step limit comes
// a while after it).
RouteRun RouteRunScript(const Route& route);

// Keys that report the held bits of the current step and nothing else.
class HeldKeys : public Game::IKeys {
 public:
  bool KeyPressed(int button) override;
  bool ReleasedKeyPressed(int) override { return false; }
  bool ShiftPressed() override { return false; }
  int MouseButtons() override { return 0; }
  int MouseX() override { return 0; }
  int MouseY() override { return 0; }
  std::uint8_t held = 0;
};

struct SearchLimits {
  // States one search from a pick-up to the next may visit.
  std::size_t maxStates = 4'000'000;
  // A line per search when set.
  std::FILE* progress = nullptr;
};

struct SearchStats {
  std::size_t segments = 0;      // searches, one per pick-up or opened tile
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
TrapCheck FindTraps(Game::CLevel& level, Game::CPlayer& player, const Route& route,
                    std::size_t maxStates = 16'000'000, std::size_t fromStep = 0);

// Plays the route through the play session, one logic step per entry; stops
// early when the player has every heart and gold heart. Returns the steps run.
std::size_t ReplayRoute(Game::CPlaySession& session, const Route& route);

}  // namespace Tools
