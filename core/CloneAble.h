// The base of every object the class registry creates by name.
#pragma once

#include "core/String.h"

class ICloneAble {
 public:
  virtual ~ICloneAble() = default;
  // A new copy of the object; the caller owns it.
  virtual ICloneAble* Clone() = 0;

  // The name the class was registered under (set by CloneFactory); empty
  // after construction.
  Vek::string ClassName;
};
