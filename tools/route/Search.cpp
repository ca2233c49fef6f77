#include <algorithm>
#include <cstdio>
#include <cstring>
#include <queue>
#include <unordered_set>

#include "game/TileCodes.h"
#include "tools/route/Figure.h"
#include "tools/route/Guide.h"
#include "tools/route/RouteSearch.h"
#include "tools/route/StateKey.h"

namespace Tools {

namespace {

namespace Tile = Game::Tile;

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

}  // namespace

SearchResult SearchRoute(Game::CLevel& level, Game::CPlayer& player, const SearchLimits& limits) {
  SearchResult result;
  HeldKeys keys;
  KeysInstalled installed(keys);
  const HeartTotals totals(level, player);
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

  while (player.hearts < totals.hearts || player.goldHearts < totals.goldHearts) {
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
                     std::to_string(totals.hearts) + " hearts and " + std::to_string(player.goldHearts) + " of " +
                     std::to_string(totals.goldHearts) + " gold hearts; left at tiles";
      int listed = 0;
      for (int i = 0; i < kWide * kHigh && listed < 8; ++i) {
        const int code = level.Cells()[i];
        if (!Tile::IsHeart(code)) continue;
        result.error += " (" + std::to_string(i % kWide) + ", " + std::to_string(i / kWide) + ")";
        ++listed;
      }
      return result;
    }
    result.route.insert(result.route.end(), path.begin(), path.end());
    // The step that takes the last heart wins the game: the route ends there.
    if (totals.HeldBy(player)) break;
    play(settle);
    result.route.insert(result.route.end(), settle.begin(), settle.end());
  }
  result.complete = true;
  return result;
}

}  // namespace Tools
