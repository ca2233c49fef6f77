#include "tools/route/RouteSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <queue>
#include <unordered_set>

#include "game/PlaySession.h"

namespace Tools {

namespace {

constexpr std::uint8_t kMoves[] = {0,           kRouteLeft,  kRouteRight, kRouteUp, kRouteDown, kRouteSpace,
                                   kRouteSpace | kRouteLeft, kRouteSpace | kRouteRight};
constexpr char kLetters[] = "LRUDJ";

constexpr int kWide = Game::CLevel::MapWidth, kHigh = Game::CLevel::MapHeight;

// Keys installed for as long as the object lives.
class KeysInstalled {
 public:
  explicit KeysInstalled(HeldKeys& keys) { Game::SetKeys(&keys); }
  ~KeysInstalled() { Game::SetKeys(nullptr); }
  KeysInstalled(const KeysInstalled&) = delete;
  KeysInstalled& operator=(const KeysInstalled&) = delete;
};

// The tiles one logic step can change lie within a few tiles of the figure
// (its probes reach one cell around the body and it moves at most a few
// cells); a grey door, which opens a whole column, also costs a grey key.
struct Window {
  int x0, y0, x1, y1;
  int saved[8 * 10];
  Window(const Game::CLevel& level, const Game::CPlayer& p)
      : x0(std::max(p.x / 4 - 2, 0)), y0(std::max(p.y / 2 - 3, 0)), x1(std::min(p.x / 4 + 3, kWide - 1)),
        y1(std::min(p.y / 2 + 4, kHigh - 1)) {
    int* out = saved;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) *out++ = level.Cells()[x + kWide * y];
  }
  bool Differs(const Game::CLevel& level) const {
    const int* in = saved;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x, ++in)
        if (level.Cells()[x + kWide * y] != *in) return true;
    return false;
  }
  // True when a tile differs; puts every tile back.
  bool Restore(Game::CLevel& level) const {
    bool changed = false;
    const int* in = saved;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x, ++in) {
        int& cell = level.Cells()[x + kWide * y];
        changed = changed || cell != *in;
        cell = *in;
      }
    return changed;
  }
};

bool Timed(int code) { return code >= 24 && code <= 33; }

// Tiles near a timed block or platform, where the phase belongs to the state.
std::vector<bool> TimedNearby(const Game::CLevel& level) {
  std::vector<bool> near(static_cast<size_t>(kWide) * kHigh, false);
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) {
      if (!Timed(level.Cells()[x + kWide * y])) continue;
      for (int j = std::max(y - 5, 0); j <= std::min(y + 5, kHigh - 1); ++j)
        for (int i = std::max(x - 4, 0); i <= std::min(x + 4, kWide - 1); ++i) near[i + kWide * j] = true;
    }
  return near;
}

struct Node {
  Game::CPlayer player;
  int counter;
  bool switchState;
  std::int32_t parent;
  std::uint8_t keys;
};

// Everything of the state that decides the moves to come while nothing is
// picked up: position, movement state, size, the switch and, near timed
// tiles, the phase.
std::uint64_t StateKey(const Game::CPlayer& p, int counter, bool switchState, const std::vector<bool>& timedNear) {
  const int column = std::clamp(p.x / 4, 0, kWide - 1), row = std::clamp(p.y / 2, 0, kHigh - 1);
  std::uint64_t k = static_cast<std::uint64_t>(p.x & 0x7FF);
  k = k << 10 | static_cast<std::uint64_t>(p.y & 0x3FF);
  k = k << 4 | static_cast<std::uint64_t>(p.jumpStepsLeft & 0xF);
  const bool flags[] = {p.jumping,   p.standing, p.climbing,    p.onRope, p.pipeDown,   p.pipeUp,
                        p.pipeLeft,  p.pipeRight, p.pipeLeaving, p.uplift, p.height == 2, switchState};
  for (bool f : flags) k = k << 1 | (f ? 1u : 0u);
  k = k << 9 | static_cast<std::uint64_t>(p.pipeStartRow & 0x1FF);
  k = k << 9 | static_cast<std::uint64_t>(p.pipeTargetColumn & 0x1FF);
  k = k << 6 | static_cast<std::uint64_t>(timedNear[column + kWide * row] ? counter % 64 : 0);
  return k;
}

std::string Where(const Game::CPlayer& p) { return "cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

}  // namespace

bool HeldKeys::KeyPressed(int button) {
  switch (button) {
    case Game::Key::Left: return (held & kRouteLeft) != 0;
    case Game::Key::Right: return (held & kRouteRight) != 0;
    case Game::Key::Up: return (held & kRouteUp) != 0;
    case Game::Key::Down: return (held & kRouteDown) != 0;
    case Game::Key::Space: return (held & kRouteSpace) != 0;
    default: return false;
  }
}

std::string RouteText(const Route& route) {
  std::string out;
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
  auto change = [&](unsigned long pass, std::uint8_t keys) {
    for (int b = 0; b < 5; ++b) {
      const bool was = (held & (1 << b)) != 0, now = (keys & (1 << b)) != 0;
      if (was != now) s += std::to_string(pass) + (now ? " down " : " up ") + kKeyNames[b] + "\n";
    }
    held = keys;
  };
  for (size_t i = 0; i < route.size(); ++i) change(run.firstStepPass + i, route[i]);
  const unsigned long after = run.firstStepPass + route.size();
  run.wonPass = after - 1;
  run.donePass = after + kDoneAfter;
  run.escapePass = after + kEscapeAfter;
  s += std::to_string(run.wonPass) + " frame won\n";
  change(after, 0);
  s += std::to_string(run.donePass) + " frame done\n";
  s += std::to_string(run.escapePass) + " press ESC\n";
  s += "limit " + std::to_string(after + kLimitAfter) + "\n";
  return run;
}

bool ParseRoute(std::string_view text, Route& route, std::string& error) {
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
        if (c == 0 || at == nullptr) return fail(std::string("'") + c + "' is not one of L R U D J");
        keys |= static_cast<std::uint8_t>(1 << (at - kLetters));
      }
    }
    const std::string_view digits = line.substr(space + 1);
    if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return fail("the step count is not a number below 10000000");
    result.insert(result.end(), static_cast<size_t>(std::stoul(std::string(digits))), keys);
  }
  route = std::move(result);
  return true;
}

namespace {

enum class Verdict { Expand, Accept, Drop };

// A tile the search heads for, with the steps to it from every tile over
// the tiles a figure may pass (the walls, belts, switches and size changers
// stop it), four a tile sideways and two up or down: a guess that ignores
// gravity but knows the rock.
struct Guide {
  int column = 0, row = 0;
  std::vector<std::uint32_t> steps;

  static bool Passable(int code) {
    switch (code) {
      case 1: case 6: case 7: case 9: case 20: case 28: case 29: return false;
      default: return true;
    }
  }
  Guide(const Game::CLevel& level, int targetColumn, int targetRow) : column(targetColumn), row(targetRow) {
    constexpr std::uint32_t kFar = 0xFFFFFFFFu;
    steps.assign(static_cast<size_t>(kWide) * kHigh, kFar);
    using Entry = std::pair<std::uint32_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    steps[static_cast<size_t>(column + kWide * row)] = 0;
    open.push({0, column + kWide * row});
    while (!open.empty()) {
      const auto [d, at] = open.top();
      open.pop();
      if (d != steps[static_cast<size_t>(at)]) continue;
      const int x = at % kWide, y = at / kWide;
      const int next[4][3] = {{x - 1, y, 4}, {x + 1, y, 4}, {x, y - 1, 2}, {x, y + 1, 2}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= kWide || n[1] >= kHigh) continue;
        const int to = n[0] + kWide * n[1];
        if (!Passable(level.Cells()[to]) || d + static_cast<std::uint32_t>(n[2]) >= steps[static_cast<size_t>(to)]) continue;
        steps[static_cast<size_t>(to)] = d + static_cast<std::uint32_t>(n[2]);
        open.push({steps[static_cast<size_t>(to)], to});
      }
    }
  }
  // The guessed steps from the figure's feet to the tile.
  std::uint64_t StepsFrom(const Game::CPlayer& p) const {
    const int x = std::clamp((p.x + 1) / 4, 0, kWide - 1), y = std::clamp((p.y + p.height - 1) / 2, 0, kHigh - 1);
    const std::uint32_t d = steps[static_cast<size_t>(x + kWide * y)];
    return d == 0xFFFFFFFFu ? 1u << 20 : d;
  }
};

// The pick-up tile nearest the figure as the crow flies, or none.
bool NearestPickUp(const Game::CLevel& level, const Game::CPlayer& p, int& column, int& row) {
  long best = -1;
  for (int i = 0; i < kWide * kHigh; ++i) {
    const int code = level.Cells()[i];
    if (code != 2 && code != 39) continue;
    const long d = std::max(std::abs(4 * (i % kWide) + 1 - p.x), std::abs(2 * (i / kWide) - p.y));
    if (best < 0 || d < best) {
      best = d;
      column = i % kWide;
      row = i / kWide;
    }
  }
  return best >= 0;
}

// A breadth-first search over the held keys from one state. Each step is
// played on the level and its tiles put back afterwards, so every state
// sees the level as it was at the start; judge decides what becomes of a
// state reached (changed: the step took or opened a tile).
class Search {
 public:
  Search(Game::CLevel& level, HeldKeys& keys, const std::vector<bool>& timedNear, const std::vector<int>& pristine,
         SearchStats& stats)
      : level_(level), keys_(keys), timedNear_(timedNear), pristine_(pristine), stats_(stats) {}

  // Without a guide the states are visited in the order of their step
  // counts, so the pick-up found is the nearest; with one, the states nearer
  // the guide's tile come first (steps so far plus twice the guessed steps
  // still to go), which reaches a far pick-up through far fewer states.
  template <typename Judge>
  bool Run(const Node& start, std::size_t limit, Judge judge, std::vector<std::uint8_t>& path,
           const Guide* guide = nullptr) {
    nodes_.clear();
    seen_.clear();
    steps_.clear();
    nodes_.push_back(start);
    steps_.push_back(0);
    seen_.insert(Key(start));
    using Entry = std::pair<std::uint64_t, std::int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto push = [&](std::int32_t n) {
      if (guide != nullptr)
        open.push({steps_[static_cast<size_t>(n)] + 2 * guide->StepsFrom(nodes_[static_cast<size_t>(n)].player), n});
    };
    push(0);
    std::int32_t goal = judge(start, false) == Verdict::Accept ? 0 : -1;
    size_t fifo = 0;
    cutShort_ = false;
    while (goal < 0) {
      if (nodes_.size() > limit) {
        cutShort_ = true;
        break;
      }
      size_t at = 0;
      if (guide == nullptr) {
        if (fifo == nodes_.size()) break;
        at = fifo++;
      } else {
        if (open.empty()) break;
        at = static_cast<size_t>(open.top().second);
        open.pop();
      }
      for (std::uint8_t move : kMoves) {
        Node next = nodes_[at];
        next.parent = static_cast<std::int32_t>(at);
        next.keys = move;
        const bool changed = Play(next);
        if (next.player.dead) continue;
        if (!seen_.insert(Key(next)).second && !changed) continue;
        const Verdict verdict = judge(next, changed);
        if (verdict == Verdict::Drop) continue;
        nodes_.push_back(next);
        steps_.push_back(steps_[at] + 1);
        if (verdict == Verdict::Accept) {
          goal = static_cast<std::int32_t>(nodes_.size() - 1);
          break;
        }
        push(static_cast<std::int32_t>(nodes_.size() - 1));
      }
    }
    stats_.statesVisited += nodes_.size();
    stats_.peakStates = std::max(stats_.peakStates, nodes_.size());
    stats_.peakBytes = std::max(stats_.peakBytes, nodes_.capacity() * sizeof(Node) +
                                                      seen_.size() * (sizeof(std::uint64_t) + 2 * sizeof(void*)) +
                                                      seen_.bucket_count() * sizeof(void*));
    if (goal < 0) return false;
    path.clear();
    for (std::int32_t n = goal; nodes_[static_cast<size_t>(n)].parent >= 0; n = nodes_[static_cast<size_t>(n)].parent)
      path.push_back(nodes_[static_cast<size_t>(n)].keys);
    std::reverse(path.begin(), path.end());
    return true;
  }
  // One logic step from the node with its keys held, on the level as it was
  // at the start, which it is again afterwards; true when the step took or
  // opened a tile.
  bool Play(Node& node) {
    const int greyKeys = node.player.greyKeys;
    level_.SetCounter(node.counter);
    level_.SetSwitchState(node.switchState);
    const Window window(level_, node.player);
    keys_.held = node.keys;
    level_.Tick();
    node.player.Update(level_);
    node.counter = level_.Counter();
    node.switchState = level_.SwitchState();
    bool changed = window.Restore(level_);
    if (node.player.greyKeys != greyKeys) {
      std::memcpy(level_.Cells(), pristine_.data(), pristine_.size() * sizeof(int));
      changed = true;
    }
    return changed;
  }
  // True when the last run stopped at its state limit.
  bool CutShort() const { return cutShort_; }
  std::uint64_t Key(const Node& node) const {
    return StateKey(node.player, node.counter, node.switchState, timedNear_);
  }

  // Every state reachable from the start while nothing is taken or opened
  // (at most limit of them), and those of them from which no keys lead to a
  // step that takes or opens a tile or to a death, which sends the figure
  // home. A state the limit left unexplored counts as having a way on.
  void FindDeadEnds(const Node& start, std::size_t limit, std::vector<Node>& deadEnds, bool& cutShort) {
    std::vector<Node> nodes{start};
    std::unordered_map<std::uint64_t, std::int32_t> index{{Key(start), 0}};
    std::vector<std::int32_t> edges;  // 8 a state: the state reached, or -1 for a way on
    std::vector<std::uint8_t> wayOn;
    cutShort = false;
    for (size_t at = 0; at < nodes.size(); ++at) {
      bool on = false;
      for (std::uint8_t move : kMoves) {
        Node next = nodes[at];
        next.keys = move;
        const bool changed = Play(next);
        std::int32_t to = -1;
        if (!changed && !next.player.dead) {
          auto [it, added] = index.try_emplace(Key(next), static_cast<std::int32_t>(nodes.size()));
          if (added && nodes.size() >= limit) {
            index.erase(it);
            cutShort = true;
          } else {
            if (added) nodes.push_back(next);
            to = it->second;
          }
        }
        on = on || to < 0;
        edges.push_back(to);
      }
      wayOn.push_back(on ? 1 : 0);
    }
    stats_.statesVisited += nodes.size();
    stats_.peakStates = std::max(stats_.peakStates, nodes.size());
    stats_.peakBytes = std::max(stats_.peakBytes, nodes.capacity() * sizeof(Node) +
                                                      edges.capacity() * sizeof(std::int32_t) +
                                                      index.size() * (sizeof(std::uint64_t) + 3 * sizeof(void*)) +
                                                      index.bucket_count() * sizeof(void*));
    // Back from the states with a way on through the steps that lead to them.
    std::vector<std::int32_t> firstFrom(nodes.size() + 1, 0), from(edges.size());
    for (std::int32_t to : edges)
      if (to >= 0) ++firstFrom[static_cast<size_t>(to) + 1];
    for (size_t i = 1; i < firstFrom.size(); ++i) firstFrom[i] += firstFrom[i - 1];
    std::vector<std::int32_t> fill(firstFrom.begin(), firstFrom.end() - 1);
    for (size_t e = 0; e < edges.size(); ++e)
      if (edges[e] >= 0) from[static_cast<size_t>(fill[static_cast<size_t>(edges[e])]++)] = static_cast<std::int32_t>(e / 8);
    std::vector<std::int32_t> queue;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (wayOn[i] != 0) queue.push_back(static_cast<std::int32_t>(i));
    for (size_t q = 0; q < queue.size(); ++q) {
      const size_t to = static_cast<size_t>(queue[q]);
      for (std::int32_t f = firstFrom[to]; f < firstFrom[to + 1]; ++f) {
        const size_t n = static_cast<size_t>(from[static_cast<size_t>(f)]);
        if (wayOn[n] != 0) continue;
        wayOn[n] = 1;
        queue.push_back(static_cast<std::int32_t>(n));
      }
    }
    deadEnds.clear();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (wayOn[i] == 0) deadEnds.push_back(nodes[i]);
  }

  // The path of the state just judged, which is not stored yet.
  std::vector<std::uint8_t> PathTo(const Node& node) const {
    std::vector<std::uint8_t> path{node.keys};
    for (std::int32_t n = node.parent; n >= 0 && nodes_[static_cast<size_t>(n)].parent >= 0;
         n = nodes_[static_cast<size_t>(n)].parent)
      path.push_back(nodes_[static_cast<size_t>(n)].keys);
    std::reverse(path.begin(), path.end());
    return path;
  }

 private:
  Game::CLevel& level_;
  HeldKeys& keys_;
  const std::vector<bool>& timedNear_;
  const std::vector<int>& pristine_;
  SearchStats& stats_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> steps_;  // of each node from the start
  std::unordered_set<std::uint64_t> seen_;
  bool cutShort_ = false;
};

// Where the route may pause between pick-ups: on the ground, in no travel,
// away from timed tiles (a platform may drop it, a block may close on it).
bool Settled(const Node& n, const std::vector<bool>& timedNear) {
  const Game::CPlayer& p = n.player;
  const int column = std::clamp(p.x / 4, 0, kWide - 1), row = std::clamp(p.y / 2, 0, kHigh - 1);
  return p.standing && !p.InPipe() && !p.jumping && !p.climbing && !p.onRope && !p.uplift &&
         !timedNear[column + kWide * row];
}

}  // namespace

SearchResult SearchRoute(Game::CLevel& level, Game::CPlayer& player, const SearchLimits& limits) {
  SearchResult result;
  HeldKeys keys;
  KeysInstalled installed(keys);
  const int totalHearts = player.hearts + level.Count(2), totalGold = player.goldHearts + level.Count(39);
  const std::vector<bool> timedNear = TimedNearby(level);
  std::vector<int> pristine(level.Cells(), level.Cells() + level.CellCount());
  Search outer(level, keys, timedNear, pristine, result.stats);
  Search inner(level, keys, timedNear, pristine, result.stats);
  auto play = [&](const std::vector<std::uint8_t>& path) {
    for (std::uint8_t move : path) {
      keys.held = move;
      level.Tick();
      player.Update(level);
    }
  };

  while (player.hearts < totalHearts || player.goldHearts < totalGold) {
    std::memcpy(pristine.data(), level.Cells(), pristine.size() * sizeof(int));
    const Game::CPlayer before = player;
    const int counter = level.Counter();
    const bool switchState = level.SwitchState();
    std::vector<std::uint8_t> path, settle;
    // The nearest pick-up after which the figure can come to rest without
    // taking or opening anything more.
    auto judge = [&](const Node& n, bool changed) {
      if (!changed) return Verdict::Expand;
      path = outer.PathTo(n);
      level.SetCounter(counter);
      level.SetSwitchState(switchState);
      play(path);
      const Node from{player, level.Counter(), level.SwitchState(), -1, 0};
      std::memcpy(pristine.data(), level.Cells(), pristine.size() * sizeof(int));
      const bool rests = inner.Run(
          from, limits.maxStates / 8,
          [&](const Node& m, bool again) {
            return again ? Verdict::Drop : Settled(m, timedNear) ? Verdict::Accept : Verdict::Expand;
          },
          settle);
      level.SetCounter(from.counter);
      level.SetSwitchState(from.switchState);
      if (rests) return Verdict::Accept;
      player = before;
      level.SetCounter(counter);
      level.SetSwitchState(switchState);
      return Verdict::Drop;
    };
    std::vector<int> start(pristine);
    auto judgeFromStart = [&](const Node& n, bool changed) {
      const Verdict v = judge(n, changed);
      if (v == Verdict::Drop && changed) {
        std::memcpy(level.Cells(), start.data(), start.size() * sizeof(int));
        std::memcpy(pristine.data(), start.data(), start.size() * sizeof(int));
      }
      return v;
    };
    std::vector<std::uint8_t> unused;
    ++result.stats.segments;
    if (limits.progress != nullptr)
      std::fprintf(limits.progress, "%zu: cell (%d, %d), %d hearts, %d gold hearts, %zu states so far\n",
                   result.stats.segments, player.x, player.y, player.hearts, player.goldHearts,
                   result.stats.statesVisited);
    bool found = outer.Run({before, counter, switchState, -1, 0}, limits.maxStates, judgeFromStart, unused);
    int column = 0, row = 0;
    if (!found && outer.CutShort() && NearestPickUp(level, player, column, row)) {
      if (limits.progress != nullptr)
        std::fprintf(limits.progress, "   nothing near: heading for tile (%d, %d)\n", column, row);
      const Guide guide(level, column, row);
      found = outer.Run({before, counter, switchState, -1, 0}, limits.maxStates, judgeFromStart, unused, &guide);
    }
    if (!found) {
      result.error = "no pick-up in reach at " + Where(player) + " with " + std::to_string(player.hearts) + " of " +
                     std::to_string(totalHearts) + " hearts and " + std::to_string(player.goldHearts) + " of " +
                     std::to_string(totalGold) + " gold hearts; left at tiles";
      int listed = 0;
      for (int i = 0; i < kWide * kHigh && listed < 8; ++i) {
        const int code = level.Cells()[i];
        if (code != 2 && code != 39) continue;
        result.error += " (" + std::to_string(i % kWide) + ", " + std::to_string(i / kWide) + ")";
        ++listed;
      }
      return result;
    }
    result.route.insert(result.route.end(), path.begin(), path.end());
    // The step that takes the last heart wins the game: the route ends there.
    if (player.hearts == totalHearts && player.goldHearts == totalGold) break;
    play(settle);
    result.route.insert(result.route.end(), settle.begin(), settle.end());
  }
  result.complete = true;
  return result;
}

TrapCheck FindTraps(Game::CLevel& level, Game::CPlayer& player, const Route& route, std::size_t maxStates,
                    std::size_t fromStep) {
  TrapCheck result;
  HeldKeys keys;
  KeysInstalled installed(keys);
  const int totalHearts = player.hearts + level.Count(2), totalGold = player.goldHearts + level.Count(39);
  const std::vector<bool> timedNear = TimedNearby(level);
  std::vector<int> pristine(level.CellCount());
  Search search(level, keys, timedNear, pristine, result.stats);
  std::vector<Node> deadEnds;
  bool rested = false;
  for (size_t step = 0; step <= route.size(); ++step) {
    if (player.hearts == totalHearts && player.goldHearts == totalGold) break;
    const Node here{player, level.Counter(), level.SwitchState(), -1, 0};
    if (!rested && step >= fromStep && Settled(here, timedNear)) {
      rested = true;
      std::memcpy(pristine.data(), level.Cells(), pristine.size() * sizeof(int));
      bool cutShort = false;
      search.FindDeadEnds(here, maxStates, deadEnds, cutShort);
      level.SetCounter(here.counter);
      level.SetSwitchState(here.switchState);
      ++result.places;
      result.cutShort += cutShort ? 1 : 0;
      if (!deadEnds.empty())
        result.traps.push_back("from " + Where(player) + " after step " + std::to_string(step) + ": " +
                               std::to_string(deadEnds.size()) + " states with no way on, such as " +
                               Where(deadEnds.front().player));
    }
    if (step == route.size()) break;
    const Window window(level, player);
    const int greyKeys = player.greyKeys;
    keys.held = route[step];
    level.Tick();
    player.Update(level);
    if (window.Differs(level) || player.greyKeys != greyKeys) rested = false;
  }
  result.stats.segments = result.places;
  return result;
}

std::size_t ReplayRoute(Game::CPlaySession& session, const Route& route) {
  HeldKeys keys;
  KeysInstalled installed(keys);
  std::size_t steps = 0;
  for (std::uint8_t move : route) {
    const Game::CPlayer* p = session.Player();
    if (p != nullptr && p->hearts == session.totalHearts && p->goldHearts == session.totalGoldHearts) break;
    keys.held = move;
    session.Step();
    ++steps;
  }
  return steps;
}

}  // namespace Tools
