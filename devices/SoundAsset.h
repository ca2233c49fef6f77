// The asset object that stands for a loaded sound in the asset loader: it
// answers the sound's id and does not own the sound.
#pragma once

#include <cstdint>

#include "core/Asset.h"

namespace Ostra::Asset {

class OsAssetSound : public OsAsset {
 public:
  explicit OsAssetSound(std::uint32_t soundId = 0) : soundId_(soundId) {}

  // Nothing to give up: the sound stays loaded.
  bool Release() override { return false; }
  // "Sound" (any letter case): the sound id in the pointer-sized result.
  void* Get(const char* property) override;
  ~OsAssetSound() override = default;

  std::uint32_t SoundId() const { return soundId_; }

 private:
  std::uint32_t soundId_ = 0;
};

}  // namespace Ostra::Asset
