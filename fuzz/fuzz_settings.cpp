// Reads arbitrary bytes as the framework's settings chunk. Whatever loads is
// written out, read again and written again: both writes must be equal. A
// save into a stream that takes nothing answers false.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "gamebase/Framework.h"

namespace {

class FuzzApp : public Vek::Gamebase::Framework {
 public:
  bool Initialize() override { return true; }
  bool Update() override { return true; }
};

ByteBuffer Written(FuzzApp& app) {
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  if (!app.SaveSettings(out)) __builtin_trap();
  MemoryStream closed;
  if (app.SaveSettings(closed)) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  static FuzzApp* first = new FuzzApp();
  MemoryStream in(data, static_cast<std::uint32_t>(size), 1);
  if (!first->LoadSettings(in)) return 0;
  const ByteBuffer once = Written(*first);

  static FuzzApp* second = new FuzzApp();
  MemoryStream back(once.Data(), once.Size(), 1);
  if (!second->LoadSettings(back)) __builtin_trap();
  const ByteBuffer twice = Written(*second);
  if (once.Size() != twice.Size() || std::memcmp(once.Data(), twice.Data(), once.Size()) != 0) __builtin_trap();
  return 0;
}
