/*
 * Supplies what the real sound services share, and the few out-of-line members of the silent ones.
 * LoadWaveAssets walks the asset loader's sound entries, resolves each file through AppPath, loads
 * it with the derived class's LoadWave and puts an object holding the id into the entry.
 * ReleaseAssets destroys the entries' objects again. Both look the loader up afresh during the
 * walk, because destroying an entry can remove it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/AppPath.h"
#include "core/Debug.h"
#include "core/IValueStorage.h"
#include "devices/Sound.h"
#include "devices/SoundAsset.h"

namespace {
constexpr const char* kCategory = "OsSoundBase";
constexpr const char* kSoundGeneral = "Sound.General";
}  // namespace

OsSoundBase::OsSoundBase() {
  // Every halving of the percentage lowers the level by 10 dB.
  volumeTable_[0] = -10000;
  // Starts at 1 because zero has no logarithm. 100 percent gives 0, 50 gives -1000, 25 gives -2000
  // and 1 gives -6644.
  for (int i = 1; i < kVolumeSteps; ++i)
    volumeTable_[i] = static_cast<std::int32_t>(std::lround(1000.0 * std::log2(i / 100.0)));
}

// Null covers a missing environment, a missing service and a service of another type alike.
Ostra::Asset::IAssetLoader* OsSoundBase::AssetLoader() const {
  Vek::IEnvironment* environment = GetEnvironment();
  if (!environment) return nullptr;
  return dynamic_cast<Ostra::Asset::IAssetLoader*>(environment->GetService("AssetLoader"));
}

Vek::string OsSoundBase::AppPath(const Vek::string& fileName) {
  Vek::IEnvironment* environment = GetEnvironment();
  if (environment) {
    if (auto* storage = dynamic_cast<Vek::Gamebase::IValueStorage*>(environment->GetService("ValueStorage")))
      return Vek::string(storage->AppFile(fileName.CStr()));
    Log(kCategory, "DXSound::AppPath no storage");
  } else {
    Log(kCategory, "DXSound::AppPath no environment");
  }
  // The name goes in as an argument, not as the format, so a percent sign in it stays literal.
  return Misc::AppFilePath("%s", fileName.CStr());
}

void OsSoundBase::LoadWaveAssets() {
  Ostra::Asset::IAssetLoader* loader = AssetLoader();
  if (!loader) return;
  const int count = loader->AssetCount(Ostra::Asset::AssetSound);
  for (int i = 0; i < count; ++i) {
    // A missing attribute becomes an empty name, so no null pointer reaches the string.
    const char* file = loader->AssetAttribute(Ostra::Asset::AssetSound, i, "File");
    const Vek::string path = AppPath(Vek::string(file ? file : ""));
    const std::uint32_t id = LoadWave(path, false, 1);
    // The old object is still in place here, so a failed load leaves its entry as it was and the
    // walk goes on.
    if (id == 0) {
      LogToViewer("OsSound: Failed to load wave asset %s", path.CStr());
      continue;
    }
    Ostra::Asset::DestroyAsset(*loader, Ostra::Asset::AssetSound, i);
    // The old object's destructor may have taken the assets with it, or the
    // loader (whose owner removes it from the environment first).
    if (AssetLoader() != loader) return;
    // The count was taken before the loop, and the destructor may have shortened the list since.
    if (i >= loader->AssetCount(Ostra::Asset::AssetSound)) return;
    const std::string line = std::string("Loaded ") + path.CStr();
    Log(kSoundGeneral, line.c_str());
    loader->SetAsset(Ostra::Asset::AssetSound, i, new Ostra::Asset::OsAssetSound(id));
  }
}

void OsSoundBase::ReleaseAssets() {
  Ostra::Asset::IAssetLoader* loader = AssetLoader();
  if (!loader) return;
  const int count = loader->AssetCount(Ostra::Asset::AssetSound);
  for (int i = 0; i < count && AssetLoader() == loader; ++i)
    Ostra::Asset::DestroyAsset(*loader, Ostra::Asset::AssetSound, i);
}

void OsSoundBase::Log(const char* category, const char* text) {
  if (!logger_ || !category || !text) return;
  constexpr unsigned kMaxBytes = 5000;
  // The length is capped before it is narrowed to unsigned, so a huge one cannot wrap to a small
  // value.
  const auto length = static_cast<unsigned>(std::min<std::size_t>(std::strlen(text), kMaxBytes));
  logger_->Log(Vek::string(category), Vek::string(text, length));
}

// Succeeds with two empty parts, so a caller that copies by the returned sizes writes nothing.
// Each output pointer may be null.
bool OsNullSound::LockSound(std::uint32_t, std::uint32_t, std::uint32_t, void** part1, std::uint32_t* size1,
                            void** part2, std::uint32_t* size2) {
  if (part1) *part1 = nullptr;
  if (size1) *size1 = 0;
  if (part2) *part2 = nullptr;
  if (size2) *size2 = 0;
  return true;
}

// Built on the first call and kept until the process ends; callers must not delete it.
OsNullSound& OsNullSound::Instance() {
  static OsNullSound sound;
  return sound;
}

OsNullMusic& OsNullMusic::Instance() {
  static OsNullMusic music;
  return music;
}
