// The asset layer's shared interface: the asset types, the base of the typed
// asset objects and the asset loader service ("AssetLoader").
//
// The loader itself and the typed assets the framework builds live in
// gamebase/ (gamebase/AssetLoader.h, gamebase/Assets.h); the sound service
// and the user interface reach assets only through what is declared here.
#pragma once

#include <cstdint>

#include "core/Service.h"
#include "core/String.h"

namespace Vek::Strings {
class XMLElement;
}

namespace Ostra::Asset {

// The numbers are those the asset project's group types select.
enum eOsAssetType : std::int32_t {
  AssetNone = 0,
  AssetImage = 1,
  AssetImageSection = 2,
  AssetAnimation = 3,
  AssetSound = 4,
  AssetFont = 5,
  AssetTextbase = 6,
  AssetMesh = 7,
  AssetSpline = 8,
  AssetGUIComponent = 9,
  AssetTileset = 10,
  AssetLayeredMap = 11,
  AssetParameterTable = 12,
  AssetValueTable = 13,
  AssetScript = 14,
};

// A section of a texture: six values that the asset layer fills and every
// other user stores, copies and hands back whole. All zero stands for no
// section.
struct OsTextureSection {
  std::int32_t values[6] = {0, 0, 0, 0, 0, 0};

  bool IsEmpty() const { return *this == OsTextureSection{}; }
  bool operator==(const OsTextureSection&) const = default;
};

// The base of every typed asset object.
class OsAsset {
 public:
  OsAsset() = default;
  OsAsset(const OsAsset&) = default;
  OsAsset& operator=(const OsAsset&) = default;

  // Gives up what the object holds; the object itself stays.
  virtual bool Release() = 0;
  // The named property, or null. Names are compared without letter case.
  virtual void* Get(const char* property) = 0;
  virtual ~OsAsset() = default;

 protected:
  // True when name (may be null) is the property, letter case ignored.
  static bool IsProperty(const char* name, const char* property);
};

// The service "AssetLoader": the descriptions of an asset project by type,
// each with the typed object its user stored for it. Indices count the
// assets of a type in name order. The texts answered by AssetAttribute stay
// valid until its next call.
class IAssetLoader : public Vek::IService {
 public:
  virtual bool LoadAssets(const char* fileName) = 0;
  virtual void ReleaseAssets() = 0;
  virtual OsAsset* Asset(eOsAssetType type, int index) = 0;
  virtual OsAsset* Asset(eOsAssetType type, const char* name) = 0;
  virtual int AssetCount(eOsAssetType type) = 0;
  // Index -1: the first group element of the type.
  virtual Vek::Strings::XMLElement* AssetElement(eOsAssetType type, int index) = 0;
  virtual void SetAsset(eOsAssetType type, int index, OsAsset* asset) = 0;
  virtual const char* AssetAttribute(eOsAssetType type, int index, const char* attribute) = 0;
};

// Takes the object stored for an asset out of the loader, then destroys it:
// its destructor (code the loader's users do not own) may reach the loader,
// and finds the entry empty whatever it does there.
inline void DestroyAsset(IAssetLoader& loader, eOsAssetType type, int index) {
  OsAsset* const object = loader.Asset(type, index);
  if (object == nullptr) return;
  loader.SetAsset(type, index, nullptr);
  delete object;
}

}  // namespace Ostra::Asset
