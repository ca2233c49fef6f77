#include "tools/route/RouteSearch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <queue>
#include <type_traits>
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

// One logic step of the node's figure with its keys held, from its phase and
// switch, which it takes on.
void StepFigure(Game::CLevel& level, HeldKeys& keys, Node& node) {
  level.SetCounter(node.counter);
  level.SetSwitchState(node.switchState);
  keys.held = node.keys;
  level.Tick();
  node.player.Update(level);
  node.counter = level.Counter();
  node.switchState = level.SwitchState();
}

// Everything of the state that decides the moves to come while nothing is
// picked up: position, movement state, size, the switch and, near timed
// tiles, the phase.
std::uint64_t StateKey(const Game::CPlayer& p, int counter, bool switchState, const std::vector<bool>& timedNear) {
  const int column = std::clamp(p.x / 4, 0, kWide - 1), row = std::clamp(p.y / 2, 0, kHigh - 1);
  std::uint64_t k = static_cast<std::uint64_t>(p.x & 0x7FF);
  k = k << 10 | static_cast<std::uint64_t>(p.y & 0x3FF);
  k = k << 4 | static_cast<std::uint64_t>(p.jumpStepsLeft & 0xF);
  // The pipe fields count only during a travel (each travel sets its own
  // afresh): left from an earlier one they would split states that move alike.
  const bool vertical = p.pipeDown || p.pipeUp, sideways = p.pipeLeft || p.pipeRight;
  const bool flags[] = {p.jumping,   p.standing, p.climbing,    p.onRope, p.pipeDown,   p.pipeUp,
                        p.pipeLeft,  p.pipeRight, vertical && p.pipeLeaving, p.uplift, p.height == 2, switchState};
  for (bool f : flags) k = k << 1 | (f ? 1u : 0u);
  k = k << 9 | static_cast<std::uint64_t>(vertical ? p.pipeStartRow & 0x1FF : 0);
  k = k << 9 | static_cast<std::uint64_t>(sideways ? p.pipeTargetColumn & 0x1FF : 0);
  k = k << 6 | static_cast<std::uint64_t>(timedNear[column + kWide * row] ? counter % 64 : 0);
  return k;
}

// The tile of the figure's cell in a state key: StateKey puts x in the top
// 11 bits and y in the 10 below them, above 40 bits of the rest.
std::size_t KeyTile(std::uint64_t key) {
  const int x = static_cast<int>(key >> 50), y = static_cast<int>((key >> 40) & 0x3FF);
  return static_cast<std::size_t>(std::clamp(x / 4, 0, kWide - 1) + kWide * std::clamp(y / 2, 0, kHigh - 1));
}

// State keys to their numbers: open addressing over a power-of-two table
// that doubles when half full, kept small so that it stays in the caches.
// Keys use 61 bits, so the all-ones word marks an empty slot.
class StateIndex {
 public:
  void Clear() {
    if (bits_ != kFirstBits) {
      bits_ = kFirstBits;
      slots_.assign(std::size_t{1} << bits_, Slot{kEmpty, -1});
    } else {
      for (std::size_t i : used_) slots_[i].key = kEmpty;
    }
    used_.clear();
  }
  std::int32_t Find(std::uint64_t key) const {
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return slots_[i].value;
      if (slots_[i].key == kEmpty) return -1;
    }
  }
  // The key must not be in the table yet.
  void Insert(std::uint64_t key, std::int32_t value) {
    if (slots_.empty()) Clear();
    if (2 * (used_.size() + 1) > slots_.size()) Grow();
    Place(key, value);
  }
  std::size_t Bytes() const { return slots_.size() * sizeof(Slot) + used_.capacity() * sizeof(std::size_t); }

 private:
  static constexpr int kFirstBits = 12;
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  struct Slot {
    std::uint64_t key;
    std::int32_t value;
  };
  std::size_t Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  void Place(std::uint64_t key, std::int32_t value) {
    std::size_t i = Home(key);
    while (slots_[i].key != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {key, value};
    used_.push_back(i);
  }
  void Grow() {
    std::vector<Slot> old(std::size_t{1} << (bits_ + 1), Slot{kEmpty, -1});
    old.swap(slots_);
    ++bits_;
    std::vector<std::size_t> was;
    was.swap(used_);
    used_.reserve(was.size() * 2);
    for (std::size_t i : was) Place(old[i].key, old[i].value);
  }
  int bits_ = 0;
  std::vector<Slot> slots_;
  std::vector<std::size_t> used_;
};

std::string Where(const Game::CPlayer& p) { return "cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

}  // namespace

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

bool HeldKeys::KeyPressed(int button) {
  return button >= 0 && button < static_cast<int>(kKeyBits.size()) && (held & kKeyBits[static_cast<size_t>(button)]) != 0;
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
    const Window window(level_, node.player);
    StepFigure(level_, keys_, node);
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

namespace {

// Steps of the route, and of tiles the route never changes.
constexpr std::int32_t kNever = std::numeric_limits<std::int32_t>::max();

// A place where the route comes to rest: the trap check looks from there.
struct RestPlace {
  std::size_t step;  // the route's next step
  Node node;
};

// The figure's state back from its state key, on a player that brings what
// the key leaves out (keys held, power-ups).
Node FromKey(std::uint64_t key, int phase, const Game::CPlayer& inventory) {
  Node node{inventory, phase, false, -1, 0};
  Game::CPlayer& p = node.player;
  auto take = [&key](int bits) {
    const int value = static_cast<int>(key & ((std::uint64_t{1} << bits) - 1));
    key >>= bits;
    return value;
  };
  take(6);  // the phase near timed tiles, which the node keeps whole
  p.pipeTargetColumn = take(9);
  p.pipeStartRow = take(9);
  node.switchState = take(1) != 0;
  p.height = take(1) != 0 ? 2 : 4;
  p.uplift = take(1) != 0;
  p.pipeLeaving = take(1) != 0;
  p.pipeRight = take(1) != 0;
  p.pipeLeft = take(1) != 0;
  p.pipeUp = take(1) != 0;
  p.pipeDown = take(1) != 0;
  p.onRope = take(1) != 0;
  p.climbing = take(1) != 0;
  p.standing = take(1) != 0;
  p.jumping = take(1) != 0;
  p.jumpStepsLeft = take(4);
  p.y = take(10);
  p.x = take(11);
  p.dead = false;
  return node;
}

// Every state the figure can reach from the places where the route comes to
// rest, kept from one stretch of the route to the next; a stretch is where
// the route takes hearts only. The graph is played on a level that holds
// every heart of the map: a heart changes no move, so a state reached over a
// heart moves as it would without it, and the step that takes a heart is an
// edge like any other that also carries the route step at which the route
// takes that heart. A step that changes anything else, ends in a death
// (which sends the figure home) or wins the game is a way on for good.
//
// From a state the figure has a way on at route step t when a heart still
// there at t (taken by the route at t or later) or a way on for good can be
// reached: when the highest step carried by the edges it can reach is t or
// more. A place at step t has a trap when a state it can reach has none.
//
// When a stretch begins, the tiles that changed (a key taken, a door opened)
// and the keys and power-ups the figure gained touch only the states near
// them, and only those are played again.
class TrapGraph {
 public:
  TrapGraph(Game::CLevel& level, HeldKeys& keys, const std::vector<bool>& timedNear,
            const std::vector<std::int32_t>& changedAt, std::int32_t winStep, SearchStats& stats)
      : level_(level), held_(keys), timedNear_(timedNear), changedAt_(changedAt), winStep_(winStep), stats_(stats) {
    index_.Clear();
  }

  // A stretch on its level, with every heart of the map, from its places.
  void Explore(const std::vector<int>& cells, const std::vector<RestPlace>& places, std::size_t limit) {
    if (keys_.size() > renumberedAt_ + renumberedAt_ / 4) Renumber();
    const Game::CPlayer& inventory = places.front().node.player;
    std::vector<std::int32_t> open;
    if (!keys_.empty()) {
      // Tiles whose neighbours play anew: the changed ones, and those the
      // figure's new keys and power-ups act on.
      std::vector<std::uint8_t> touched(cells.size(), 0);
      auto acts = [&](int code) {
        switch (code) {
          case 16: return inventory.redKey != inventory_.redKey;
          case 17: return inventory.greenKey != inventory_.greenKey;
          case 18: return inventory.blueKey != inventory_.blueKey;
          case 37: return inventory.greyKeys != inventory_.greyKeys;
          case 22: case 38: return inventory.pipesEnabled != inventory_.pipesEnabled;
          case 23: return inventory.antiGravity != inventory_.antiGravity;
          default: return false;
        }
      };
      for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == cells_[i] && !acts(cells[i])) continue;
        // A figure whose tile lies within these reads or changes tile i in one step.
        const int x = static_cast<int>(i) % kWide, y = static_cast<int>(i) / kWide;
        for (int row = std::max(y - 4, 0); row <= std::min(y + 3, kHigh - 1); ++row)
          for (int column = std::max(x - 3, 0); column <= std::min(x + 2, kWide - 1); ++column)
            touched[static_cast<size_t>(column + kWide * row)] = 1;
      }
      for (size_t id = 0; id < keys_.size(); ++id) {
        if (touched[KeyTile(keys_[id])] != 0) open.push_back(static_cast<std::int32_t>(id));
      }
    }
    cells_ = cells;
    inventory_ = inventory;
    std::memcpy(level_.Cells(), cells_.data(), cells_.size() * sizeof(int));
    cutShort_ = false;
    auto add = [&](std::uint64_t key, int phase) {
      const std::int32_t id = static_cast<std::int32_t>(keys_.size());
      index_.Insert(key, id);
      keys_.push_back(key);
      phases_.push_back(static_cast<std::uint8_t>(phase));
      own_.push_back(-1);
      next_.insert(next_.end(), kMovesCount, -1);
      open.push_back(id);
      return id;
    };
    roots_.clear();
    for (const RestPlace& place : places) {
      const std::uint64_t key = StateKey(place.node.player, place.node.counter, place.node.switchState, timedNear_);
      const std::int32_t id = index_.Find(key);
      roots_.push_back(id >= 0 ? id : add(key, place.node.counter % 64));
    }
    for (size_t q = 0; q < open.size(); ++q) {
      const size_t at = static_cast<size_t>(open[q]);
      const Node from = FromKey(keys_[at], phases_[at], inventory_);
      std::int32_t own = -1;
      std::int32_t* next = &next_[at * kMovesCount];
      int count = 0;
      for (std::uint8_t move : kMoves) {
        Node node = from;
        node.keys = move;
        const std::int32_t carried = Play(node);
        own = std::max(own, carried);
        if (carried == kNever) continue;
        const std::uint64_t key = StateKey(node.player, node.counter, node.switchState, timedNear_);
        std::int32_t to = index_.Find(key);
        if (to < 0) {
          if (keys_.size() >= limit) {
            // Left unexplored, it counts as a way on.
            cutShort_ = true;
            own = kNever;
            continue;
          }
          to = add(key, node.counter % 64);
          next = &next_[at * kMovesCount];
        }
        if (std::find(next, next + count, to) == next + count) next[count++] = to;
      }
      std::fill(next + count, next + kMovesCount, -1);
      own_[at] = own;
    }
    std::memcpy(level_.Cells(), cells_.data(), cells_.size() * sizeof(int));
    Condense();
    stats_.statesVisited += open.size();
    stats_.peakStates = std::max(stats_.peakStates, keys_.size());
    stats_.peakBytes = std::max(stats_.peakBytes, index_.Bytes() + keys_.capacity() * sizeof(std::uint64_t) +
                                                      phases_.capacity() +
                                                      (own_.capacity() + next_.capacity() + 4 * keys_.size()) *
                                                          sizeof(std::int32_t) +
                                                      (high_.capacity() + least_.capacity() + partHighest_.capacity() + partLeast_.capacity()) *
                                                          sizeof(std::int32_t));
  }

  bool CutShort() const { return cutShort_; }

  // The states that place i of Explore's places can reach with no way on
  // left at its step, and one of them.
  std::size_t DeadEnds(std::size_t i, std::size_t step, Game::CPlayer& example) const {
    const std::int32_t root = roots_[i];
    const auto before = static_cast<std::int64_t>(step);
    if (partLeast_[static_cast<std::size_t>(component_[static_cast<std::size_t>(root)])] >= before) return 0;
    std::vector<std::uint8_t> seen(keys_.size(), 0);
    std::vector<std::int32_t> queue{root};
    seen[static_cast<std::size_t>(root)] = 1;
    std::size_t count = 0;
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const std::size_t at = static_cast<std::size_t>(queue[q]);
      if (partHighest_[static_cast<std::size_t>(component_[at])] < before && count++ == 0)
        example = FromKey(keys_[at], phases_[at], inventory_).player;
      for (std::size_t e = at * kMovesCount; e < (at + 1) * kMovesCount && next_[e] >= 0; ++e) {
        const std::size_t to = static_cast<std::size_t>(next_[e]);
        if (seen[to] == 0) {
          seen[to] = 1;
          queue.push_back(static_cast<std::int32_t>(to));
        }
      }
    }
    return count;
  }

 private:
  static constexpr std::size_t kMovesCount = sizeof kMoves;

  // One logic step from the node with its keys held; the level is as it was
  // afterwards. Returns -1 when the step takes nothing, the route's step of
  // the hearts it takes, or kNever for a way on for good.
  std::int32_t Play(Node& node) {
    const int greyKeys = node.player.greyKeys;
    const Window window(level_, node.player);
    StepFigure(level_, held_, node);
    std::int32_t carried = -1;
    const int* in = window.saved;
    for (int y = window.y0; y <= window.y1; ++y)
      for (int x = window.x0; x <= window.x1; ++x, ++in) {
        int& cell = level_.Cells()[x + kWide * y];
        if (cell == *in) continue;
        const std::int32_t at = changedAt_[static_cast<std::size_t>(x + kWide * y)];
        // A heart the route leaves counts as taken after its last step.
        const std::int32_t taken = at == kNever ? kNever - 1 : at;
        carried = std::max(carried, (*in == 2 || *in == 39) && at != winStep_ ? taken : kNever);
        cell = *in;
      }
    if (node.player.greyKeys != greyKeys) {
      std::memcpy(level_.Cells(), cells_.data(), cells_.size() * sizeof(int));
      carried = kNever;
    }
    return node.player.dead ? kNever : carried;
  }

  // Numbers the states in the order the last search for the parts met them,
  // so that the next searches, which mostly take the same ways, walk the
  // tables nearly in order rather than all over them.
  void Renumber() {
    const std::size_t n = keys_.size();
    std::vector<std::int32_t> to(n);
    std::int32_t unmet = 0;
    for (std::size_t v = 0; v < n; ++v) unmet += order_[v] < 0 ? 1 : 0;
    std::int32_t met = static_cast<std::int32_t>(n) - unmet;
    for (std::size_t v = 0; v < n; ++v) to[v] = order_[v] >= 0 ? order_[v] : met++;
    auto permute = [&](auto& table) {
      std::remove_reference_t<decltype(table)> moved(table.size());
      for (std::size_t v = 0; v < n; ++v) moved[static_cast<std::size_t>(to[v])] = table[v];
      table.swap(moved);
    };
    permute(keys_);
    permute(phases_);
    permute(own_);
    std::vector<std::int32_t> next(next_.size());
    for (std::size_t v = 0; v < n; ++v)
      for (std::size_t e = 0; e < kMovesCount; ++e) {
        const std::int32_t w = next_[v * kMovesCount + e];
        next[static_cast<std::size_t>(to[v]) * kMovesCount + e] = w < 0 ? -1 : to[static_cast<std::size_t>(w)];
      }
    next_.swap(next);
    index_.Clear();
    for (std::size_t v = 0; v < n; ++v) index_.Insert(keys_[v], static_cast<std::int32_t>(v));
    renumberedAt_ = n;
  }

  // The strongly connected parts of what the places reach (in Tarjan's
  // order, a part comes after every part it leads to), and for each the
  // highest step carried by what it can reach and the least of that over the
  // parts it can reach. Both are gathered on the way: a state takes them from
  // the finished parts its steps lead to and from the states it calls that
  // belong to its own part, so the part's first state holds them at the end.
  void Condense() {
    const std::size_t n = keys_.size();
    order_.assign(n, -1);
    low_.assign(n, 0);
    component_.assign(n, -1);
    high_.resize(n);
    least_.resize(n);
    std::vector<std::int32_t>& stack = stack_;
    std::vector<Frame>& calls = calls_;
    partHighest_.clear();
    partLeast_.clear();
    std::int32_t counter = 0;
    auto visit = [&](std::size_t v) {
      order_[v] = low_[v] = counter++;
      high_[v] = own_[v];
      least_[v] = kNever;
      stack.push_back(static_cast<std::int32_t>(v));
      calls.push_back({static_cast<std::int32_t>(v), 0});
    };
    // What a state learns from a finished part it leads to.
    auto take = [&](std::size_t v, std::int32_t part) {
      high_[v] = std::max(high_[v], partHighest_[static_cast<std::size_t>(part)]);
      least_[v] = std::min(least_[v], partLeast_[static_cast<std::size_t>(part)]);
    };
    for (std::int32_t root : roots_) {
      if (order_[static_cast<std::size_t>(root)] >= 0) continue;
      visit(static_cast<std::size_t>(root));
      while (!calls.empty()) {
        Frame& f = calls.back();
        const std::size_t v = static_cast<std::size_t>(f.node);
        if (f.edge < kMovesCount && next_[v * kMovesCount + f.edge] >= 0) {
          const std::size_t w = static_cast<std::size_t>(next_[v * kMovesCount + f.edge++]);
          if (order_[w] < 0)
            visit(w);
          else if (component_[w] < 0)  // on the stack: in a part not finished yet
            low_[v] = std::min(low_[v], order_[w]);
          else
            take(v, component_[w]);
          continue;
        }
        calls.pop_back();
        if (low_[v] == order_[v]) {
          const std::int32_t part = static_cast<std::int32_t>(partHighest_.size());
          std::size_t bottom = stack.size();
          do component_[static_cast<std::size_t>(stack[--bottom])] = part;
          while (static_cast<std::size_t>(stack[bottom]) != v);
          stack.resize(bottom);
          partHighest_.push_back(high_[v]);
          partLeast_.push_back(std::min(least_[v], high_[v]));
        }
        if (calls.empty()) continue;
        const std::size_t parent = static_cast<std::size_t>(calls.back().node);
        low_[parent] = std::min(low_[parent], low_[v]);
        if (component_[v] >= 0) {
          take(parent, component_[v]);
        } else {
          high_[parent] = std::max(high_[parent], high_[v]);
          least_[parent] = std::min(least_[parent], least_[v]);
        }
      }
    }
  }

  Game::CLevel& level_;
  HeldKeys& held_;
  const std::vector<bool>& timedNear_;
  const std::vector<std::int32_t>& changedAt_;
  const std::int32_t winStep_;
  SearchStats& stats_;
  std::vector<int> cells_;      // the stretch's level
  Game::CPlayer inventory_;     // the figure's keys and power-ups in the stretch
  StateIndex index_;
  std::vector<std::uint64_t> keys_;  // of each state
  std::vector<std::uint8_t> phases_;  // of each state: the phase of the timed tiles
  std::vector<std::int32_t> own_;     // of each state: the highest step its own steps carry
  std::vector<std::int32_t> next_;    // of each state: its successors, -1 after the last
  std::vector<std::int32_t> roots_;   // the places' states
  std::vector<std::int32_t> order_, low_, component_;
  // The search for the parts: its stack of states and of calls, kept from one
  // stretch to the next (the calls go millions deep).
  struct Frame {
    std::int32_t node;
    std::uint32_t edge;  // the next of its successors
  };
  std::vector<std::int32_t> stack_;
  std::vector<Frame> calls_;
  std::vector<std::int32_t> high_, least_;  // of each state while the parts are found
  std::vector<std::int32_t> partHighest_, partLeast_;  // of each part
  std::size_t renumberedAt_ = 0;  // states when last renumbered
  bool cutShort_ = false;
};

}  // namespace

TrapCheck FindTraps(Game::CLevel& level, Game::CPlayer& player, const Route& route, std::size_t maxStates,
                    std::size_t fromStep) {
  TrapCheck result;
  HeldKeys keys;
  KeysInstalled installed(keys);
  const int totalHearts = player.hearts + level.Count(2), totalGold = player.goldHearts + level.Count(39);
  const std::vector<bool> timedNear = TimedNearby(level);
  // The route played once: the step at which each tile changes, the places
  // where the figure comes to rest (at the start and after each step that
  // changes a tile), grouped into stretches with the level at each stretch's
  // first place.
  std::vector<std::int32_t> changedAt(level.CellCount(), kNever);
  std::vector<int> previous(level.Cells(), level.Cells() + level.CellCount());
  // The hearts and gold hearts of the map where they lie, 0 elsewhere.
  std::vector<int> hearts(previous);
  for (int& code : hearts) code = code == 2 || code == 39 ? code : 0;
  std::vector<std::vector<RestPlace>> stretches;
  std::vector<std::vector<int>> stretchCells;
  bool rested = false, newStretch = true;
  std::int32_t winStep = -1;
  for (size_t step = 0; step <= route.size(); ++step) {
    if (player.hearts == totalHearts && player.goldHearts == totalGold) break;
    const Node here{player, level.Counter(), level.SwitchState(), -1, 0};
    if (!rested && step >= fromStep && Settled(here, timedNear)) {
      rested = true;
      if (newStretch) {
        stretches.emplace_back();
        stretchCells.emplace_back(level.Cells(), level.Cells() + level.CellCount());
        newStretch = false;
      }
      stretches.back().push_back({step, here});
    }
    if (step == route.size()) break;
    const Window window(level, player);
    const int greyKeys = player.greyKeys;
    keys.held = route[step];
    level.Tick();
    player.Update(level);
    if (!window.Differs(level) && player.greyKeys == greyKeys) continue;
    rested = false;
    for (size_t i = 0; i < previous.size(); ++i) {
      if (level.Cells()[i] == previous[i]) continue;
      if (changedAt[i] == kNever) changedAt[i] = static_cast<std::int32_t>(step);
      if (previous[i] != 2 && previous[i] != 39) newStretch = true;
      previous[i] = level.Cells()[i];
    }
    if (player.hearts == totalHearts && player.goldHearts == totalGold) winStep = static_cast<std::int32_t>(step);
  }
  // Each stretch explored on its level with every heart of the map; the
  // level is put back after.
  const int counter = level.Counter();
  const bool switchState = level.SwitchState();
  TrapGraph graph(level, keys, timedNear, changedAt, winStep, result.stats);
  for (size_t s = 0; s < stretches.size(); ++s) {
    std::vector<int>& cells = stretchCells[s];
    for (size_t i = 0; i < cells.size(); ++i)
      if (hearts[i] != 0) cells[i] = hearts[i];
    graph.Explore(cells, stretches[s], maxStates);

    for (size_t i = 0; i < stretches[s].size(); ++i) {
      const RestPlace& place = stretches[s][i];
      ++result.places;
      result.cutShort += graph.CutShort() ? 1 : 0;
      Game::CPlayer example;
      const std::size_t deadEnds = graph.DeadEnds(i, place.step, example);
      if (deadEnds != 0)
        result.traps.push_back("from " + Where(place.node.player) + " after step " + std::to_string(place.step) +
                               ": " + std::to_string(deadEnds) + " states with no way on, such as " + Where(example));
    }
    std::vector<int>().swap(cells);
  }
  std::memcpy(level.Cells(), previous.data(), previous.size() * sizeof(int));
  level.SetCounter(counter);
  level.SetSwitchState(switchState);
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
