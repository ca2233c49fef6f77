/*
 * Hands out the sound id cast to a pointer, so id 0 and an unknown property both read as null.
 */
#include "devices/SoundAsset.h"

#include <cstdint>

namespace Ostra::Asset {

void* OsAssetSound::Get(const char* property) {
  if (!IsProperty(property, "Sound")) return nullptr;
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(soundId_));
}

}  // namespace Ostra::Asset
