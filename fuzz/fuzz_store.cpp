// Reads arbitrary bytes with the three readers of the named-variable store:
// the binary and the text form from a stream, the XML form from a file.
#include <cstddef>
#include <cstdint>

#include "core/LocalRegistry.h"
#include "core/MemoryStream.h"
#include "platform/testing/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  static Platform::Test::TempFolder folder;  // removed at exit
  LocalRegistry store;
  MemoryStream binary(data, static_cast<std::uint32_t>(size), 1);
  store.Load(binary);
  MemoryStream text(data, static_cast<std::uint32_t>(size), 1);
  store.LoadText(text);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (folder.WriteFile("store.xml", bytes)) store.LoadXML(folder.Windows("store.xml").c_str());
  return 0;
}
