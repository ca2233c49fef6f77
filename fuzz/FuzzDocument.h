// The input of a fuzz target that reads user-interface descriptions: an XML
// document parsed off the disk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/XML.h"
#include "platform/testing/Faults.h"

namespace Fuzz {

// Parses the input into doc. The files a document includes are opened by
// name: every opening fails, so the fuzzer stays off the disk. False for an
// input beyond 256 KiB or one that does not parse.
inline bool ParseDocument(XML& doc, const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 18) return false;
  Platform::Faults::Fail("CreateFileW", 5, Platform::Faults::kAlways);
  return doc.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
}

}  // namespace Fuzz
