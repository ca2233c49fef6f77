// Vek::CRefCountObject: the base of reference-counted objects.
//
// A new object (and a copy) starts with the count 0; the owner that keeps it
// calls AddRef. Release deletes the object when it drops the last count.
#pragma once

#include <cstdint>

namespace Vek {

class CRefCountObject {
 public:
  CRefCountObject() = default;
  CRefCountObject(const CRefCountObject&) {}
  // The count belongs to the object, not to its value.
  CRefCountObject& operator=(const CRefCountObject&) { return *this; }
  virtual ~CRefCountObject() = default;

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }
  // Drops a count without ever deleting; answers the new count.
  std::int32_t DecRef() { return --count_; }

 private:
  std::int32_t count_ = 0;
};

}  // namespace Vek
