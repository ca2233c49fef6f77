// The typed asset objects the framework builds from an asset project's
// descriptions and stores in the asset loader.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Common/Grafik/ContextDescriptor.h"
#include "core/Asset.h"
#include "core/String.h"
#include "gamebase/Spline.h"

namespace Ostra::Asset {

struct tAnimationFrame {
  Vek::string section;
  float length = 0.0f;
};

struct tAnimation {
  bool flag = false;
  std::vector<tAnimationFrame> frames;  // in file order
};

struct tTile {
  Vek::string animation;
  std::int32_t values[3] = {0, 0, 0};
  Vek::string section;
  std::uint32_t type = 0;
};

// "Texture": the texture handle itself.
class OsAssetImage : public OsAsset {
 public:
  bool Release() override { return false; }
  void* Get(const char* property) override;

  void* texture = nullptr;
  Vek::Graphic::ContextDescriptor image;
};

// "Section": the address of the section record. The descriptor views part of
// an image's pixels and holds no copy of them.
class OsAssetImageSection : public OsAsset {
 public:
  bool Release() override { return false; }
  void* Get(const char* property) override;

  // Points the descriptor at the rectangle of the image, cut to the part that
  // lies inside it (logged). False, with an empty descriptor, when nothing of
  // the rectangle lies inside.
  bool ViewImage(const Vek::Graphic::ImageData& image, int x, int y, int width, int height);

  OsTextureSection values;
  Vek::Graphic::ContextDescriptor section;
};

// "Animation": the address of the record; "AnimationID": the id itself.
class OsAssetAnimation : public OsAsset {
 public:
  bool Release() override { return false; }
  void* Get(const char* property) override;

  tAnimation animation;
  std::uint32_t animationId = 0;
};

// "Spline": the address of the spline.
class OsAssetSpline : public OsAsset {
 public:
  bool Release() override { return false; }
  void* Get(const char* property) override;

  CSpline spline;
};

class OsAssetScript : public OsAsset {
 public:
  bool Release() override { return false; }
  void* Get(const char*) override { return nullptr; }

  Vek::string fileName;
};

class OsAssetTileset : public OsAsset {
 public:
  // Empties the tiles.
  bool Release() override;
  void* Get(const char*) override { return nullptr; }

  std::vector<tTile> tiles;
};

// The asset of a parameter table: values by name.
class OsAssetValueList : public OsAsset {
 public:
  // Empties the values.
  bool Release() override;
  void* Get(const char*) override { return nullptr; }

  // The value stored under the key; a shared empty text when absent.
  const Vek::string& Value(const Vek::string& key) const;

  std::map<Vek::string, Vek::string> values;
};

// The asset of a value table: values by position.
class OsAssetValueTable : public OsAsset {
 public:
  // Empties the values.
  bool Release() override;
  void* Get(const char*) override { return nullptr; }

  std::vector<Vek::string> values;
};

class OsAssetLayeredMap : public OsAsset {
 public:
  bool Release() override { return true; }
  void* Get(const char*) override { return nullptr; }

  Vek::string name;
  Vek::string dataFile;
};

}  // namespace Ostra::Asset
