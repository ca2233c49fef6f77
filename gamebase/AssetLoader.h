// The asset loader: reads asset projects and keeps, per asset type, the
// named descriptions (copies of the XML elements) with the typed object each
// user stores for them.
//
// Project: an "AssetProject" element anywhere in the document; its
// "AssetGroup" children carry a "Type" (a type name such as "Image" or
// "Layered Map", letter case included), and every child element of a group
// is one asset of that type, named by its "Name" attribute.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/Asset.h"
#include "core/Service.h"
#include "core/String.h"
#include "core/Watch.h"
#include "core/XML.h"

namespace Ostra::Asset {

// The type a project's group type name selects; AssetNone for others.
eOsAssetType AssetTypeFromName(const Vek::string& name);

class OsAssetLoader : public Vek::Service::ServiceImpl<IAssetLoader> {
 public:
  struct AssetEntry {
    std::unique_ptr<Vek::Strings::XMLElement> element;
    OsAsset* object = nullptr;  // not owned while its user holds it
  };
  using NamedAsset = std::pair<const Vek::string, AssetEntry>;
  struct AssetTypeData {
    std::map<Vek::string, AssetEntry> assets;  // in name order
    std::unique_ptr<Vek::Strings::XMLElement> typeElement;
    // The assets by index, built again when a project has added names
    // (assets are only ever added, so a count that differs tells).
    std::vector<NamedAsset*> byIndex;
  };

  OsAssetLoader() = default;
  OsAssetLoader(const OsAssetLoader&) = delete;
  OsAssetLoader& operator=(const OsAssetLoader&) = delete;
  ~OsAssetLoader() override;

  // The process-wide loader; registered nowhere by itself.
  static OsAssetLoader& Instance();

  // An empty name reads nothing and answers true. Assets of earlier projects
  // stay; a name read again takes the new description and keeps its object.
  bool LoadAssets(const char* fileName) override;
  // The same for a document already read.
  bool LoadAssets(const XML& document);
  // Drops every description. Objects still stored are logged and destroyed,
  // image sections before the images whose pixels they view; each is taken
  // out of its entry first, and a destructor that releases the assets again
  // or destroys the loader ends the walk. An object a destructor stores
  // meanwhile goes too.
  void ReleaseAssets() override;
  OsAsset* Asset(eOsAssetType type, int index) override;
  OsAsset* Asset(eOsAssetType type, const char* name) override;
  int AssetCount(eOsAssetType type) override;
  Vek::Strings::XMLElement* AssetElement(eOsAssetType type, int index) override;
  void SetAsset(eOsAssetType type, int index, OsAsset* asset) override;
  const char* AssetAttribute(eOsAssetType type, int index, const char* attribute) override;
  // The asset's name, valid until the next call; "" when not found.
  const char* AssetName(eOsAssetType type, int index);

 private:
  AssetTypeData* Find(eOsAssetType type);
  // The index-th asset of the type, or null.
  NamedAsset* At(eOsAssetType type, int index);
  void ReadGroup(const Vek::Strings::XMLElement& group);
  // False when an object's destructor dropped the descriptions meanwhile;
  // `destroyed` is set when it destroyed any object.
  bool DestroyObjects(AssetTypeData& data, bool& destroyed);

  std::map<eOsAssetType, AssetTypeData> types_;
  Vek::Watched descriptions_;  // lost when types_ is emptied or goes
};

}  // namespace Ostra::Asset
