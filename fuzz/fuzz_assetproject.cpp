// Reads arbitrary bytes as an asset project: every description that loads is
// walked by index and name, and released again.
#include <cstddef>
#include <cstdint>

#include "core/XML.h"
#include "gamebase/AssetLoader.h"
#include "gamebase/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  XML document;
  if (!document.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned>(size))) return 0;
  Ostra::Asset::OsAssetLoader loader;
  loader.LoadAssets(document);
  loader.LoadAssets(document);  // every name again
  for (int type = 0; type <= 15; ++type) {
    const auto t = static_cast<Ostra::Asset::eOsAssetType>(type);
    loader.AssetElement(t, -1);
    const int count = loader.AssetCount(t);
    for (int i = 0; i <= count; ++i) {
      const Vek::string name = loader.AssetName(t, i);
      loader.AssetAttribute(t, i, "File");
      if (i < count && loader.Asset(t, name.CStr()) == nullptr) {
        // Objects stored in the loader are its own at release.
        loader.SetAsset(t, i, new Ostra::Asset::OsAssetScript);
      }
      loader.AssetElement(t, i);
    }
  }
  loader.ReleaseAssets();
  return 0;
}
