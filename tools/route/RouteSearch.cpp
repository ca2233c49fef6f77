#include "tools/route/RouteSearch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>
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

// A breadth-first search over the held keys from one state. Each step is
// played on the level and its tiles put back afterwards, so every state
// sees the level as it was at the start; judge decides what becomes of a
// state reached (changed: the step took or opened a tile).
class Search {
 public:
  Search(Game::CLevel& level, HeldKeys& keys, const std::vector<bool>& timedNear, const std::vector<int>& pristine,
         SearchStats& stats)
      : level_(level), keys_(keys), timedNear_(timedNear), pristine_(pristine), stats_(stats) {}

  template <typename Judge>
  bool Run(const Node& start, std::size_t limit, Judge judge, std::vector<std::uint8_t>& path) {
    nodes_.clear();
    seen_.clear();
    nodes_.push_back(start);
    seen_.insert(Key(start));
    std::int32_t goal = judge(start, false) == Verdict::Accept ? 0 : -1;
    for (size_t at = 0; at < nodes_.size() && goal < 0 && nodes_.size() <= limit; ++at) {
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
        if (verdict == Verdict::Accept) {
          goal = static_cast<std::int32_t>(nodes_.size() - 1);
          break;
        }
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
  std::uint64_t Key(const Node& node) const {
    return StateKey(node.player, node.counter, node.switchState, timedNear_);
  }

  // Every state reachable from the start while nothing is taken or opened
  // (at most limit of them), and those of them from which no keys lead to a
  // step that takes or opens a tile or to a death, which sends the figure
  // home. A state the limit left unexplored counts as having a way on.
  void FindDeadEnds(const Node& start, std::size_t limit, std::vector<Node>& deadEnds, bool& cutShort) {
    DeadEndTables& t = deadEndTables_;
    std::vector<Node>& nodes = t.nodes;
    nodes.assign(1, start);
    t.index.Clear();
    t.index.Insert(Key(start), 0);
    t.edges.clear();  // 8 a state: the state reached, or -1 for a way on
    t.wayOn.clear();
    cutShort = false;
    for (size_t at = 0; at < nodes.size(); ++at) {
      bool on = false;
      for (std::uint8_t move : kMoves) {
        Node next = nodes[at];
        next.keys = move;
        const bool changed = Play(next);
        std::int32_t to = -1;
        if (!changed && !next.player.dead) {
          const std::uint64_t key = Key(next);
          to = t.index.Find(key);
          if (to < 0) {
            if (nodes.size() >= limit) {
              cutShort = true;
            } else {
              to = static_cast<std::int32_t>(nodes.size());
              t.index.Insert(key, to);
              nodes.push_back(next);
            }
          }
        }
        on = on || to < 0;
        t.edges.push_back(to);
      }
      t.wayOn.push_back(on ? 1 : 0);
    }
    stats_.statesVisited += nodes.size();
    stats_.peakStates = std::max(stats_.peakStates, nodes.size());
    stats_.peakBytes = std::max(stats_.peakBytes, nodes.capacity() * sizeof(Node) +
                                                      t.edges.capacity() * sizeof(std::int32_t) + t.index.Bytes());
    // Back from the states with a way on through the steps that lead to them.
    std::vector<std::int32_t>&firstFrom = t.firstFrom, &from = t.from, &fill = t.fill, &queue = t.queue;
    firstFrom.assign(nodes.size() + 1, 0);
    from.resize(t.edges.size());
    for (std::int32_t to : t.edges)
      if (to >= 0) ++firstFrom[static_cast<size_t>(to) + 1];
    for (size_t i = 1; i < firstFrom.size(); ++i) firstFrom[i] += firstFrom[i - 1];
    fill.assign(firstFrom.begin(), firstFrom.end() - 1);
    for (size_t e = 0; e < t.edges.size(); ++e)
      if (t.edges[e] >= 0)
        from[static_cast<size_t>(fill[static_cast<size_t>(t.edges[e])]++)] = static_cast<std::int32_t>(e / 8);
    queue.clear();
    std::vector<std::uint8_t>& wayOn = t.wayOn;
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
  std::unordered_set<std::uint64_t> seen_;
  // Kept from one dead-end search to the next, so that their memory is
  // taken once.
  struct DeadEndTables {
    std::vector<Node> nodes;
    StateIndex index;
    std::vector<std::int32_t> edges, firstFrom, from, fill, queue;
    std::vector<std::uint8_t> wayOn;
  } deadEndTables_;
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
    const bool found = outer.Run({before, counter, switchState, -1, 0}, limits.maxStates, judgeFromStart, unused);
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
    play(settle);
    result.route.insert(result.route.end(), path.begin(), path.end());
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
