/*
 * Converts routes between key bits, text and a script. RouteText packs runs of equal steps into
 * lines and ParseRoute expands them again, both through kLetters; RouteRunScript turns the steps
 * into timed key events.
 */
#include "tools/route/Route.h"

#include <cstring>

namespace Tools {

namespace {

// The letter at index b stands for bit 1 << b, so the order must follow RouteKey: J at index 4 is
// kRouteSpace, 16.
constexpr char kLetters[] = "LRUDJ";

}  // namespace

std::string RouteText(const Route& route) {
  std::string out;
  // Jumps from run to run: the steps 2, 2, 18 give "R 2" and "RJ 1".
  for (size_t i = 0; i < route.size();) {
    size_t j = i;
    while (j < route.size() && route[j] == route[i]) ++j;
    std::string keys;
    for (int b = 0; b < 5; ++b)
      if (route[i] & (1 << b)) keys += kLetters[b];
    out += (keys.empty() ? "-" : keys) + " " + std::to_string(j - i) + "\n";
    i = j;
  }
  return out;
}

RouteRun RouteRunScript(const Route& route) {
  // The menu takes a SPACE pressed during a pass's logic step at once; the
  // change to the play state comes with the next step, which is already the
  // play state's first.
  constexpr unsigned long kSpacePass = 30, kPassesToFirstStep = 1;
  constexpr unsigned long kDoneAfter = 10, kEscapeAfter = 20, kLimitAfter = 200;
  static const char* const kKeyNames[] = {"LEFT", "RIGHT", "UP", "DOWN", "SPACE"};
  RouteRun run;
  run.spacePass = kSpacePass;
  run.firstStepPass = kSpacePass + kPassesToFirstStep;
  std::string& s = run.script;
  s = "# A scripted run of the game: SPACE on the title menu, then the keys of\n"
      "# the route, held one logic step a pass, and the end screen.\n";
  s += std::to_string(kSpacePass) + " press SPACE\n";
  std::uint8_t held = 0;
  // Writes only the keys that differ from the pass before, so a key held over many steps gets one
  // down and one up line.
  auto change = [&](unsigned long pass, std::uint8_t keys) {
    for (int b = 0; b < 5; ++b) {
      const bool was = (held & (1 << b)) != 0, now = (keys & (1 << b)) != 0;
      if (was != now) s += std::to_string(pass) + (now ? " down " : " up ") + kKeyNames[b] + "\n";
    }
    held = keys;
  };
  for (size_t i = 0; i < route.size(); ++i) change(run.firstStepPass + i, route[i]);
  // The first pass after the route: 100 steps fill passes 31 to 130, so this is 131, wonPass 130,
  // donePass 141, escapePass 151 and the limit 331.
  const unsigned long after = run.firstStepPass + route.size();
  run.wonPass = after - 1;
  run.donePass = after + kDoneAfter;
  run.escapePass = after + kEscapeAfter;
  s += std::to_string(run.wonPass) + " frame won\n";
  // Releases what the last step still held; it follows the won line to keep the script in pass
  // order.
  change(after, 0);
  s += std::to_string(run.donePass) + " frame done\n";
  s += std::to_string(run.escapePass) + " press ESC\n";
  s += "limit " + std::to_string(after + kLimitAfter) + "\n";
  return run;
}

bool ParseRoute(std::string_view text, Route& route, std::string& error) {
  // Filled apart from route, which stays untouched when a line fails.
  Route result;
  size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    if (space == std::string_view::npos || space == 0) return fail("expected \"KEYS STEPS\"");
    std::uint8_t keys = 0;
    const std::string_view letters = line.substr(0, space);
    if (letters != "-") {
      for (char c : letters) {
        const char* at = std::strchr(kLetters, c);
        // strchr also finds the terminating zero, so a zero byte in the text needs its own test.
        if (c == 0 || at == nullptr) return fail(std::string("'") + c + "' is not one of L R U D J");
        keys |= static_cast<std::uint8_t>(1 << (at - kLetters));
      }
    }
    const std::string_view digits = line.substr(space + 1);
    // At most seven digits and nothing else, so stoul can neither throw nor overflow; a count of 0
    // passes and adds no steps.
    if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return fail("the step count is not a number below 10000000");
    result.insert(result.end(), static_cast<size_t>(std::stoul(std::string(digits))), keys);
  }
  route = std::move(result);
  return true;
}

}  // namespace Tools
