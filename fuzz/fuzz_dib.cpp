// The packed device-independent bitmap reader on arbitrary blocks.
#include <cstdint>
#include <cstring>

#include "platform/Memory.h"
#include "winhelpers/Bitmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (size) std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  Vek::Graphic::ImageData image = Win::Helpers::HDIBToImage(block);
  // What was read writes back as a block of its own.
  if (image.Width() > 0 && image.Height() > 0) GlobalFree(Win::Helpers::CreateHDIBFromImage(image));
  GlobalFree(block);
  return 0;
}
