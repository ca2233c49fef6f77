// Watches: how a walk that calls out to code it does not own learns that an
// object it holds was destroyed meanwhile.
//
// An object that walks hold across such calls carries a Watched part; a walk
// starts a Watch on it for the stretch in which it may come back to it. The
// destruction of the Watched part marks every watch on it lost (and runs the
// watch's Lost hook), so the walk asks Lives() instead of touching the
// object. Watches on one object are meant to end in the reverse order of their
// start, as nested calls end: that common case takes no search. A watch may
// move (within a sequence); the moved-from one watches nothing.
#pragma once

namespace Vek {

class Watch;

class Watched {
 public:
  Watched() = default;
  // A copy is a new object: nobody watches it yet.
  Watched(const Watched&) {}
  Watched& operator=(const Watched&) { return *this; }
  ~Watched() { MarkLost(); }

  // Marks every watch on the object lost now; for an owner whose destruction
  // calls out before this part goes. Watches started later are marked when
  // it goes.
  void MarkLost();

 private:
  friend class Watch;
  Watch* watches_ = nullptr;  // the watch started last
};

// A watch links itself into its target's list and takes itself out again in
// its destructor; GCC's check of addresses of locals kept in objects cannot
// see the second half.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

class Watch {
 public:
  // A watch on nothing: it never lives.
  Watch() = default;
  explicit Watch(Watched& target) : target_(&target), next_(target.watches_) { target.watches_ = this; }
  // A watch on the object, or on nothing for null.
  explicit Watch(Watched* target) : target_(target), next_(target ? target->watches_ : nullptr) {
    if (target) target->watches_ = this;
  }
  Watch(Watch&& other) noexcept : target_(other.target_), next_(other.next_) {
    if (Watch** link = other.Link()) *link = this;
    other.target_ = nullptr;
    other.next_ = nullptr;
  }
  Watch& operator=(Watch&& other) noexcept {
    if (this == &other) return *this;
    Unlink();
    target_ = other.target_;
    next_ = other.next_;
    if (Watch** link = other.Link()) *link = this;
    other.target_ = nullptr;
    other.next_ = nullptr;
    return *this;
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  virtual ~Watch() { Unlink(); }

  bool Lives() const { return target_ != nullptr; }

 protected:
  // Runs once, as the watched object goes: it must not touch that object,
  // and the watch may be destroyed, or another moved over it, in it as its
  // last act.
  virtual void Lost() {}

 private:
  friend class Watched;
  void Unlink() {
    if (!target_) return;
    if (target_->watches_ == this)
      target_->watches_ = next_;
    else if (Watch** link = Link())
      *link = next_;
    target_ = nullptr;
    next_ = nullptr;
  }
  // The place in the target's list that points at this watch; null when it
  // watches nothing.
  Watch** Link() {
    if (!target_) return nullptr;
    for (Watch** link = &target_->watches_; *link; link = &(*link)->next_)
      if (*link == this) return link;
    return nullptr;
  }

  Watched* target_ = nullptr;
  Watch* next_ = nullptr;  // the watch on the same object started before this one
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

inline void Watched::MarkLost() {
  while (Watch* w = watches_) {
    watches_ = w->next_;
    w->target_ = nullptr;
    w->next_ = nullptr;
    w->Lost();
  }
}

}  // namespace Vek
