// Win::Helpers::ResourceToStream: a resource of a module as a reading
// MemoryStream over the resource's own bytes (nothing is copied).
#pragma once

#include "core/MemoryStream.h"
#include "platform/Types.h"

namespace Win::Helpers {

// name and type are UTF-8 texts, or resource ids (MAKEINTRESOURCEA). A
// resource that cannot be found or loaded gives a closed stream.
MemoryStream ResourceToStream(HMODULE module, const char* name, const char* type);

}  // namespace Win::Helpers
