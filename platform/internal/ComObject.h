// What the layer's COM-style objects (DirectDraw, DirectInput, DirectSound,
// shell links) share: the reference count, the interface query, the answer
// of a method that an injected fault fails, and whether COM is initialised.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/Types.h"
#include "platform/Unknown.h"
#include "platform/internal/Faults.h"

namespace Platform::Internal {

// An object of the interface `Interface` (whose identifier is `kIid`), made
// with one reference. The last Release calls LastReleased, which deletes the
// object unless the class does otherwise. QueryInterface answers IUnknown and
// `kIid` with the object itself, and any other identifier with what
// OtherInterface answers, adding a reference.
template <class Interface, const IID& kIid>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == kIid ? static_cast<Interface*>(this) : OtherInterface(iid);
    if (!*object) return E_NOINTERFACE;
    this->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) LastReleased();
    return left;
  }

 protected:
  ~ComObject() override = default;
  // Another interface of the object (a ComFacet of it), or null.
  virtual void* OtherInterface(REFIID) { return nullptr; }
  virtual void LastReleased() { delete this; }

 private:
  std::atomic<ULONG> refs_{1};
};

// A further interface of an object `Owner` (a sound buffer's 3D interface, a
// shell link's IPersistFile): it shares the owner's reference count and
// answers queries as the owner does.
template <class Interface, class Owner>
class ComFacet : public Interface {
 public:
  explicit ComFacet(Owner& owner) : owner_(owner) {}
  HRESULT QueryInterface(REFIID iid, void** object) override { return owner_.QueryInterface(iid, object); }
  ULONG AddRef() override { return owner_.AddRef(); }
  ULONG Release() override { return owner_.Release(); }

 protected:
  Owner& owner_;
};

// A reference that a method holds on its own object while it calls out (an
// enumeration's callback): whatever the callee releases, the object lives
// until the method has returned.
class HeldReference {
 public:
  explicit HeldReference(IUnknown& object) : object_(object) { object_.AddRef(); }
  ~HeldReference() { object_.Release(); }
  HeldReference(const HeldReference&) = delete;
  HeldReference& operator=(const HeldReference&) = delete;

 private:
  IUnknown& object_;
};

// An injected failure of a method (internal/Faults.h) as the HRESULT it
// answers; 0 when the call goes ahead.
inline HRESULT Fault(Faults::FaultPoint call) { return static_cast<HRESULT>(Faults::Check(call)); }

// How often the calling thread initialised COM (CoInitialize, Shell.cpp)
// without uninitialising it since.
int& ComInitialisations();

}  // namespace Platform::Internal
