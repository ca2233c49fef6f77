#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "game/TileCodes.h"
#include "tools/route/Figure.h"
#include "tools/route/RouteSearch.h"
#include "tools/route/StateIndex.h"
#include "tools/route/StateKey.h"

namespace Tools {

namespace {

namespace Tile = Game::Tile;

// Steps of the route, and of tiles the route never changes.
constexpr std::int32_t kNever = std::numeric_limits<std::int32_t>::max();

// A place where the route comes to rest: the trap check looks from there.
struct RestPlace {
  std::size_t step;  // the route's next step
  Node node;
};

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
        const int key = Tile::Of(code).openedBy;
        if (key >= 0) return inventory.KeysOf(key) != inventory_.KeysOf(key);
        switch (code) {
          case Tile::VerticalPipe:
          case Tile::HorizontalPipe: return inventory.pipesEnabled != inventory_.pipesEnabled;
          case Tile::UpliftField: return inventory.antiGravity != inventory_.antiGravity;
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
    stats_.peakBytes =
        std::max(stats_.peakBytes,
                 index_.Bytes() + keys_.capacity() * sizeof(std::uint64_t) + phases_.capacity() +
                     (own_.capacity() + next_.capacity() + 4 * keys_.size()) * sizeof(std::int32_t) +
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
        carried = std::max(carried, Tile::IsHeart(*in) && at != winStep_ ? taken : kNever);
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
  std::vector<int> cells_;   // the stretch's level
  Game::CPlayer inventory_;  // the figure's keys and power-ups in the stretch
  StateIndex index_;
  std::vector<std::uint64_t> keys_;   // of each state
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
  std::vector<std::int32_t> high_, least_;             // of each state while the parts are found
  std::vector<std::int32_t> partHighest_, partLeast_;  // of each part
  std::size_t renumberedAt_ = 0;                       // states when last renumbered
  bool cutShort_ = false;
};

}  // namespace

TrapCheck FindTraps(Game::CLevel& level, Game::CPlayer& player, const Route& route, std::size_t maxStates,
                    std::size_t fromStep) {
  TrapCheck result;
  HeldKeys keys;
  KeysInstalled installed(keys);
  const HeartTotals totals(level, player);
  const std::vector<bool> timedNear = TimedNearby(level);
  // The route played once: the step at which each tile changes, the places
  // where the figure comes to rest (at the start and after each step that
  // changes a tile), grouped into stretches with the level at each stretch's
  // first place.
  std::vector<std::int32_t> changedAt(level.CellCount(), kNever);
  std::vector<int> previous(level.Cells(), level.Cells() + level.CellCount());
  // The hearts and gold hearts of the map where they lie, empty elsewhere.
  std::vector<int> hearts(previous);
  for (int& code : hearts) code = Tile::IsHeart(code) ? code : Tile::Empty;
  std::vector<std::vector<RestPlace>> stretches;
  std::vector<std::vector<int>> stretchCells;
  bool rested = false, newStretch = true;
  std::int32_t winStep = -1;
  for (size_t step = 0; step <= route.size(); ++step) {
    if (totals.HeldBy(player)) break;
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
      if (!Tile::IsHeart(previous[i])) newStretch = true;
      previous[i] = level.Cells()[i];
    }
    if (totals.HeldBy(player)) winStep = static_cast<std::int32_t>(step);
  }
  // Each stretch explored on its level with every heart of the map; the
  // level is put back after.
  const int counter = level.Counter();
  const bool switchState = level.SwitchState();
  TrapGraph graph(level, keys, timedNear, changedAt, winStep, result.stats);
  for (size_t s = 0; s < stretches.size(); ++s) {
    std::vector<int>& cells = stretchCells[s];
    for (size_t i = 0; i < cells.size(); ++i)
      if (hearts[i] != Tile::Empty) cells[i] = hearts[i];
    graph.Explore(cells, stretches[s], maxStates);

    for (size_t i = 0; i < stretches[s].size(); ++i) {
      const RestPlace& place = stretches[s][i];
      ++result.places;
      result.cutShort += graph.CutShort() ? 1 : 0;
      Game::CPlayer example;
      const std::size_t deadEnds = graph.DeadEnds(i, place.step, example);
      if (deadEnds != 0)
        result.traps.push_back("from " + Where(place.node.player) + " after step " + std::to_string(place.step) + ": " +
                               std::to_string(deadEnds) + " states with no way on, such as " + Where(example));
    }
    std::vector<int>().swap(cells);
  }
  std::memcpy(level.Cells(), previous.data(), previous.size() * sizeof(int));
  level.SetCounter(counter);
  level.SetSwitchState(switchState);
  result.stats.segments = result.places;
  return result;
}

}  // namespace Tools
