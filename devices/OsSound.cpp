#include "devices/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

OsSoundBase::OsSoundBase() {
  // Every halving of the percentage lowers the level by 10 dB.
  volumeTable_[0] = -10000;
  for (int i = 1; i < kVolumeSteps; ++i)
    volumeTable_[i] = static_cast<std::int32_t>(std::lround(1000.0 * std::log2(i / 100.0)));
}

void OsSoundBase::ReleaseAssets() {
  // Sound assets live in the asset loader; the system registers none, so
  // there is nothing to release.
}

void OsSoundBase::LoadWaveAssets() {
  // Without an asset loader in the environment there is nothing to load.
}

void OsSoundBase::Log(const char* category, const char* text) {
  if (!logger_ || !category || !text) return;
  constexpr unsigned kMaxBytes = 5000;
  const auto length = static_cast<unsigned>(std::min<std::size_t>(std::strlen(text), kMaxBytes));
  logger_->Log(Vek::string(category), Vek::string(text, length));
}

bool OsNullSound::LockSound(std::uint32_t, std::uint32_t, std::uint32_t, void** part1, std::uint32_t* size1,
                            void** part2, std::uint32_t* size2) {
  if (part1) *part1 = nullptr;
  if (size1) *size1 = 0;
  if (part2) *part2 = nullptr;
  if (size2) *size2 = 0;
  return true;
}

OsNullSound& OsNullSound::Instance() {
  static OsNullSound sound;
  return sound;
}

OsNullMusic& OsNullMusic::Instance() {
  static OsNullMusic music;
  return music;
}
