// Images inside a larger stream: the first byte picks the depth, the second
// how many bytes come before the first image; images are then read one after
// the other from the same stream. An image that loads is written back and
// must give the very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/Grafik/Image.h"
#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  static const unsigned kDepths[] = {1, 2, 4, 8, 15, 16, 24, 32, 0, 7};
  const unsigned depth = kDepths[data[0] % 10];
  const std::uint8_t* bytes = data + 2;
  const auto length = static_cast<std::uint32_t>(size - 2);
  const std::uint32_t skip = data[1] % (length + 1);

  MemoryStream stream(bytes, length, 1);
  stream.SetPosition(skip, 0);
  Vek::Graphic::Image image(1, 1, 8);
  for (int i = 0; i < 4; ++i) {
    const auto before = static_cast<std::uint64_t>(stream.GetPosition());
    if (!image.LoadAt(stream, depth)) break;
    // The image took its header and its pixels, and nothing more.
    const std::uint64_t taken = 8 + image.DataSize();
    if (static_cast<std::uint64_t>(stream.GetPosition()) != before + taken) __builtin_trap();
    ByteBuffer written;
    MemoryStream out(written, 2);
    if (!image.SaveAt(out)) __builtin_trap();
    if (written.Size() != taken || std::memcmp(written.Data(), bytes + before, taken) != 0) __builtin_trap();
    image.Compress(true);
  }

  // A stream that cannot tell its size.
  Fuzz::SizelessStream sizeless(bytes, length);
  image.LoadAt(sizeless, depth);
  return 0;
}
