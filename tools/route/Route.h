// A route of the automated player: the keys held in each logic step, its
// text form, and the scripted run of the game executable that plays it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// host (platform/internal/ScriptedRun.h), where each pass runs one logic step.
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

}  // namespace Tools
