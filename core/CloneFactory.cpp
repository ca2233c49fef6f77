/*
 * Maps class names to creator functions in one shared registry; a name must be registered before
 * CreateInstance can make its object.
 */
#include "core/CloneFactory.h"

CloneFactory& CloneFactory::Instance() {
  static CloneFactory factory;
  return factory;
}

bool CloneFactory::RegisterClass(const Vek::string& name, Creator creator, bool replace) {
  auto [it, added] = creators_.emplace(name, creator);
  if (added) return true;
  if (!replace) return false;
  it->second = creator;
  return true;
}

ICloneAble* CloneFactory::CreateInstance(const Vek::string& name) const {
  auto it = creators_.find(name);
  // A null creator can be registered but not called.
  if (it == creators_.end() || !it->second) return nullptr;
  ICloneAble* object = it->second();
  if (object) object->ClassName = name;
  return object;
}
