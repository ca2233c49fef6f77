// The executable's resource table (platform/Resource.h): the entries
// registered, by their registration numbers.
#pragma once

#include <map>

#include "platform/Resource.h"

namespace Platform::Internal {

struct ResourceEntry {
  ResourceKey type;
  ResourceKey name;
  const void* data;
  DWORD size;
  WORD language = 0;
};

// The registration numbers grow with each registration and are not handed
// out again; an unregistered entry is removed, so the table holds only what
// is registered.
struct ResourceTable {
  std::map<unsigned, ResourceEntry> entries;
  unsigned last = 0;
};

// Never destroyed: resources stay reachable during process exit.
ResourceTable& Resources();

}  // namespace Platform::Internal
