// Delegates: an object pointer and a member-function pointer, called as one.
//
// FastDelegate0, 1, 2 and 4 differ only in the number of arguments; the
// return type is the last template argument (void by default). Two delegates
// are equal when both the object and the member function are equal; they are
// ordered by object address first and then by the bytes of the member-function
// pointer. A delegate is bound when either part is non-null; calling an unbound
// delegate does nothing and answers a value-initialised result.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace fastdelegate {
namespace detail {

// Room for the member-function pointer of any class (two words on the
// ABIs we build for; the static_assert below guards the assumption).
inline constexpr std::size_t kMethodBytes = 2 * sizeof(void*);

// The type-independent part: what equality and order look at.
class DelegateData {
 public:
  DelegateData() { std::memset(method_, 0, sizeof method_); }

  bool empty() const { return object_ == nullptr && !HasMethod(); }
  explicit operator bool() const { return !empty(); }
  bool operator!() const { return empty(); }

  bool operator==(const DelegateData& other) const {
    return object_ == other.object_ && std::memcmp(method_, other.method_, sizeof method_) == 0;
  }
  bool operator!=(const DelegateData& other) const { return !(*this == other); }
  bool operator<(const DelegateData& other) const {
    if (object_ != other.object_) return std::less<const void*>()(object_, other.object_);
    return std::memcmp(method_, other.method_, sizeof method_) < 0;
  }

 protected:
  template <class Method>
  void Store(const void* object, Method method) {
    static_assert(sizeof(Method) <= kMethodBytes, "member-function pointer too large");
    std::memset(method_, 0, sizeof method_);
    std::memcpy(method_, &method, sizeof(Method));
    object_ = object;
  }
  template <class Method>
  Method Load() const {
    Method method;
    std::memcpy(&method, method_, sizeof(Method));
    return method;
  }

  const void* object_ = nullptr;

 private:
  bool HasMethod() const {
    for (unsigned char b : method_)
      if (b) return true;
    return false;
  }

  unsigned char method_[kMethodBytes];
};

template <class R, class... Args>
class Delegate : public DelegateData {
 public:
  Delegate() = default;
  template <class C>
  Delegate(C* object, R (C::*method)(Args...)) {
    bind(object, method);
  }
  template <class C>
  Delegate(const C* object, R (C::*method)(Args...) const) {
    bind(object, method);
  }

  template <class C>
  void bind(C* object, R (C::*method)(Args...)) {
    Store(object, method);
    invoke_ = method ? &Call<C, R (C::*)(Args...)> : nullptr;
  }
  template <class C>
  void bind(const C* object, R (C::*method)(Args...) const) {
    Store(object, method);
    invoke_ = method ? &CallConst<C, R (C::*)(Args...) const> : nullptr;
  }
  void clear() { *this = Delegate(); }

  R operator()(Args... args) const {
    if (!invoke_ || !object_) return R();
    return invoke_(*this, std::forward<Args>(args)...);
  }

 private:
  using Invoker = R (*)(const Delegate&, Args...);

  template <class C, class Method>
  static R Call(const Delegate& self, Args... args) {
    C* object = const_cast<C*>(static_cast<const C*>(self.object_));
    return (object->*self.template Load<Method>())(std::forward<Args>(args)...);
  }
  template <class C, class Method>
  static R CallConst(const Delegate& self, Args... args) {
    const C* object = static_cast<const C*>(self.object_);
    return (object->*self.template Load<Method>())(std::forward<Args>(args)...);
  }

  Invoker invoke_ = nullptr;
};

}  // namespace detail

template <class R = void>
class FastDelegate0 : public detail::Delegate<R> {
 public:
  using detail::Delegate<R>::Delegate;
};

template <class P1, class R = void>
class FastDelegate1 : public detail::Delegate<R, P1> {
 public:
  using detail::Delegate<R, P1>::Delegate;
};

template <class P1, class P2, class R = void>
class FastDelegate2 : public detail::Delegate<R, P1, P2> {
 public:
  using detail::Delegate<R, P1, P2>::Delegate;
};

template <class P1, class P2, class P3, class P4, class R = void>
class FastDelegate4 : public detail::Delegate<R, P1, P2, P3, P4> {
 public:
  using detail::Delegate<R, P1, P2, P3, P4>::Delegate;
};

}  // namespace fastdelegate
