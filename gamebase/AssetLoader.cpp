/*
 * Reads asset groups from XML into one name-ordered map per asset type and answers lookups by name
 * or index. LoadAssets finds the project and ReadGroup clones each child into an entry; SetAsset
 * later attaches an object to it, which Asset returns. Index lookups go through At, which keeps a
 * pointer table beside the map. ReleaseAssets destroys objects before descriptions and uses
 * descriptions_ to notice destructors that call back into the loader.
 */
#include "gamebase/AssetLoader.h"

#include <cstdint>
#include <utility>

#include "core/Debug.h"

namespace Ostra::Asset {

namespace {

using Vek::Strings::XMLElement;

struct TypeName {
  const char* name;
  eOsAssetType type;
};

// A type needs a row here to be loadable; groups with other names are logged and skipped.
constexpr TypeName kTypeNames[] = {
    {"Image", AssetImage},
    {"ImageSection", AssetImageSection},
    {"Animation", AssetAnimation},
    {"Sound", AssetSound},
    {"Font", AssetFont},
    {"Textbase", AssetTextbase},
    {"Mesh", AssetMesh},
    {"Spline", AssetSpline},
    {"GUIComponent", AssetGUIComponent},
    {"Tileset", AssetTileset},
    {"Layered Map", AssetLayeredMap},
    {"ParameterTable", AssetParameterTable},
    {"ValueTable", AssetValueTable},
    {"Script", AssetScript},
};

}  // namespace

eOsAssetType AssetTypeFromName(const Vek::string& name) {
  for (const TypeName& entry : kTypeNames)
    if (name == entry.name) return entry.type;
  return AssetNone;
}

OsAssetLoader::~OsAssetLoader() { ReleaseAssets(); }

OsAssetLoader& OsAssetLoader::Instance() {
  static OsAssetLoader loader;
  return loader;
}

bool OsAssetLoader::LoadAssets(const char* fileName) {
  if (fileName == nullptr || fileName[0] == 0) return true;
  XML document;
  if (!document.Load(fileName)) {
    LogToViewer("Failed to LoadAssets from file %s", fileName);
    return false;
  }
  return LoadAssets(document);
}

bool OsAssetLoader::LoadAssets(const XML& document) {
  const XMLElement* project = document.FindElement("AssetProject");
  if (project == nullptr) return false;
  // Only direct children of the project count. A skipped group does not make the load fail, so
  // true means just that a project was found.
  for (const XMLElement* group = project->FirstChild(); group; group = project->NextSibling(group))
    if (group->Type() == "AssetGroup") ReadGroup(*group);
  return true;
}

void OsAssetLoader::ReadGroup(const XMLElement& group) {
  // A group holding nothing but comments ends here, before its type is looked at, and so leaves no
  // log line or type entry.
  const XMLElement* first = group.FirstChild();
  while (first != nullptr && first->IsCommentOrDocType()) first = group.NextSibling(first);
  if (first == nullptr) return;
  const Vek::string typeName = group.Attribute("Type");
  const eOsAssetType type = AssetTypeFromName(typeName);
  if (type == AssetNone) {
    if (group.HasAttribute("Type"))
      LogToViewer("OsAssetLoader::LoadAssets AssetGroup of unknown Type \"%s\" skipped", typeName.CStr());
    else
      LogToViewer("OsAssetLoader::LoadAssets AssetGroup without Type skipped");
    return;
  }
  AssetTypeData& data = types_[type];
  // The first group of a type supplies the type element; later groups of that type only add
  // assets.
  if (!data.typeElement) data.typeElement.reset(group.Clone(true));
  for (const XMLElement* child = first; child; child = group.NextSibling(child)) {
    if (child->IsCommentOrDocType()) continue;
    if (!child->HasAttribute("Name")) LogToViewer("OsAssetLoader::LoadAssets %s asset without Name", typeName.CStr());
    const Vek::string name = child->Attribute("Name");
    AssetEntry& entry = data.assets[name];
    if (entry.element)
      LogToViewer("Asset Info was already allocated! (%lx, type %d) for %s",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(entry.element.get())),
                  static_cast<int>(type), name.CStr());
    // The clone is needed because the document may go after loading. The reset frees the previous
    // description, so a pointer from AssetElement is good only until its name is read again.
    entry.element.reset(child->Clone(true));
  }
}

bool OsAssetLoader::DestroyObjects(AssetTypeData& data, bool& destroyed) {
  const Vek::Watch lives(descriptions_);
  for (auto& [name, entry] : data.assets) {
    if (entry.object == nullptr) continue;
    LogToViewer("Asset %s is still allocated!", name.CStr());
    destroyed = true;
    // The entry is nulled before the delete runs, so a destructor that reenters the loader cannot
    // find and delete the same object twice.
    delete std::exchange(entry.object, nullptr);
    // Once the descriptions are lost, data and the loop's iterator may be gone; nothing here may
    // be touched any more.
    if (!lives.Lives()) return false;
  }
  return true;
}

void OsAssetLoader::ReleaseAssets() {
  // A destructor may store a new object behind the pass: passes go on until
  // one finds nothing to destroy.
  for (bool destroyed = true; destroyed;) {
    destroyed = false;
    if (AssetTypeData* sections = Find(AssetImageSection))
      if (!DestroyObjects(*sections, destroyed)) return;
    for (auto& [type, data] : types_)
      if (!DestroyObjects(data, destroyed)) return;
  }
  // Marked before the clear so that an outer walk, whose object's destructor led here, stops
  // instead of continuing through an emptied map.
  descriptions_.MarkLost();
  types_.clear();
}

// Looks up without inserting, unlike operator[], so queries never create empty types.
OsAssetLoader::AssetTypeData* OsAssetLoader::Find(eOsAssetType type) {
  auto it = types_.find(type);
  return it == types_.end() ? nullptr : &it->second;
}

OsAssetLoader::NamedAsset* OsAssetLoader::At(eOsAssetType type, int index) {
  AssetTypeData* data = Find(type);
  // The cast turns a negative index into a huge one: -1 becomes 4294967295 and fails the range
  // test.
  const auto at = static_cast<std::uint32_t>(index);
  if (data == nullptr || at >= data->assets.size()) return nullptr;
  // With 3 assets indexed and 2 names added, 5 differs from 3 and the table is rebuilt. Map nodes
  // do not move, so the pointers stay good. Indexes follow name order, so a new name can shift the
  // ones after it; do not keep an index across a load.
  if (data->byIndex.size() != data->assets.size()) {
    data->byIndex.clear();
    data->byIndex.reserve(data->assets.size());
    for (NamedAsset& asset : data->assets) data->byIndex.push_back(&asset);
  }
  return data->byIndex[at];
}

OsAsset* OsAssetLoader::Asset(eOsAssetType type, int index) {
  auto* asset = At(type, index);
  return asset ? asset->second.object : nullptr;
}

OsAsset* OsAssetLoader::Asset(eOsAssetType type, const char* name) {
  AssetTypeData* data = Find(type);
  if (data == nullptr || name == nullptr) return nullptr;
  auto it = data->assets.find(name);
  return it == data->assets.end() ? nullptr : it->second.object;
}

int OsAssetLoader::AssetCount(eOsAssetType type) {
  AssetTypeData* data = Find(type);
  return data ? static_cast<int>(data->assets.size()) : 0;
}

XMLElement* OsAssetLoader::AssetElement(eOsAssetType type, int index) {
  // Index -1 stands for the type's own group element rather than an asset.
  if (index == -1) {
    AssetTypeData* data = Find(type);
    return data ? data->typeElement.get() : nullptr;
  }
  auto* asset = At(type, index);
  return asset ? asset->second.element.get() : nullptr;
}

// Overwrites the old pointer without deleting it. Store null before destroying an object
// elsewhere, or ReleaseAssets deletes it again.
void OsAssetLoader::SetAsset(eOsAssetType type, int index, OsAsset* object) {
  if (auto* asset = At(type, index)) asset->second.object = object;
}

const char* OsAssetLoader::AssetAttribute(eOsAssetType type, int index, const char* attribute) {
  // One buffer serves all callers: copy the text before asking for another attribute.
  static Vek::string value;
  auto* asset = At(type, index);
  if (asset == nullptr) return "";
  value = asset->second.element->Attribute(attribute != nullptr ? attribute : "");
  return value.CStr();
}

const char* OsAssetLoader::AssetName(eOsAssetType type, int index) {
  static Vek::string name;
  auto* asset = At(type, index);
  if (asset == nullptr) return "";
  name = asset->first;
  return name.CStr();
}

}  // namespace Ostra::Asset
