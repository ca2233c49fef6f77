// What the recorders of test control (file reads, disk syncs, messages)
// share: the live recorders of a kind, and the layer's observer of that kind
// in place while any of them lives.
#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

namespace Platform::Test {

// A recorder that starts: it joins the others of its kind, and the kind's
// observer is put in its slot.
template <class Recorder, class Observer>
void JoinRecorders(std::vector<Recorder*>& recorders, Recorder* recorder, Observer& slot,
                   std::type_identity_t<Observer> observer) {
  recorders.push_back(recorder);
  slot = observer;
}

// A recorder that ends: it leaves the others; once none is left, the slot is
// emptied.
template <class Recorder, class Observer>
void LeaveRecorders(std::vector<Recorder*>& recorders, Recorder* recorder, Observer& slot) {
  recorders.erase(std::remove(recorders.begin(), recorders.end(), recorder), recorders.end());
  if (recorders.empty()) slot = nullptr;
}

}  // namespace Platform::Test
