// A list of delegates told in the order they were added, for an owner whose
// delegates may change the list, or destroy the owner, while they are told.
//
// A delegate is held once. Call walks a copy of the list: a delegate added
// meanwhile waits for the next call, and one removed meanwhile is not called
// for the rest of it, since its object may be gone (a delegate cannot be
// watched; its owner takes it off before destroying the object). The list is
// watched (core/Watch.h): when its owner is destroyed during a call, the
// walk ends there. A copy holds the same delegates and is watched anew.
#pragma once

#include <algorithm>
#include <vector>

#include "core/Watch.h"

namespace Vek {

template <class Delegate>
class DelegateList : public Watched {
 public:
  // An equal delegate already held is not added again.
  void Add(const Delegate& delegate) {
    if (!Holds(delegate)) delegates_.push_back(delegate);
  }
  void Remove(const Delegate& delegate) { std::erase(delegates_, delegate); }
  bool Holds(const Delegate& delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
  }

  // Calls every bound delegate with the arguments. False when a delegate
  // destroyed the list's owner: nothing of it may be touched then.
  template <class... Args>
  bool Call(const Args&... args) {
    if (delegates_.empty()) return true;
    const Watch lives(*this);
    const std::vector<Delegate> walk = delegates_;
    for (const Delegate& delegate : walk) {
      if (!delegate || !Holds(delegate)) continue;
      delegate(args...);
      if (!lives.Lives()) return false;
    }
    return true;
  }

 private:
  std::vector<Delegate> delegates_;
};

}  // namespace Vek
