// The class registry: creates objects by class name.
#pragma once

#include <map>

#include "core/CloneAble.h"
#include "core/String.h"

class CloneFactory {
 public:
  // A creator makes a new object; the caller owns it.
  using Creator = ICloneAble* (*)();

  // The process-wide registry, created empty on first use.
  static CloneFactory& Instance();

  // Stores the creator under the name. A taken name keeps its creator (and
  // the answer is false) unless replace is set.
  bool RegisterClass(const Vek::string& name, Creator creator, bool replace);

  // A new object of the class registered under the name, carrying that name
  // as its class name; null when the name is not registered (or the creator
  // made nothing).
  ICloneAble* CreateInstance(const Vek::string& name) const;

 private:
  std::map<Vek::string, Creator> creators_;
};
