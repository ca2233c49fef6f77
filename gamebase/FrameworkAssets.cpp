// Building the typed assets from the asset loader's descriptions, releasing
// them, and the accessors that find an asset by name.
#include <memory>

#include "core/Conversion.h"
#include "core/Debug.h"
#include "core/Environment.h"
#include "core/FileStream.h"
#include "core/XML.h"
#include "gamebase/AssetLoader.h"
#include "gamebase/Framework.h"
#include "gamebase/ImageLoader.h"
#include "winhelpers/FileUtil.h"

namespace Vek::Gamebase {

using namespace Ostra::Asset;

namespace {

// The loader is looked up on each call rather than kept, so a removed or replaced service is
// noticed at once. A service of that name that is not an IAssetLoader reads as null too.
IAssetLoader* FindLoader() {
  return dynamic_cast<IAssetLoader*>(Vek::Service::Environment::Instance()->GetService("AssetLoader"));
}

// The element children of an element, comments left out.
template <class Visit>
void ForEachChild(const Vek::Strings::XMLElement* element, Visit visit) {
  // A missing description counts as one without children, so the builders can pass on a null
  // element and still get an empty object.
  if (!element) return;
  for (auto* child = element->FirstChild(); child; child = element->NextSibling(child))
    if (!child->IsCommentOrDocType()) visit(*child);
}

std::int32_t Decimal(const Vek::string& text) { return static_cast<std::int32_t>(Vek::Conversion::ToSigned(text, 10)); }

// Stores a new object for every asset of the type; an object of an earlier
// build goes first (and may take the assets with it). False when it took the
// framework that builds (watched by `builder`): nothing of it may be touched.
template <class Build>
bool BuildEach(const Vek::Watch& builder, IAssetLoader& loader, eOsAssetType type, Build build) {
  // The count is asked for on each pass, because destroying an object may shorten the loader's
  // list.
  for (int i = 0; i < loader.AssetCount(type); ++i) {
    DestroyAsset(loader, type, i);
    // This test comes before the loader or `build` is used: the animation builder writes into the
    // framework, which may have died with the object just destroyed. The watch itself belongs to
    // LoadAssets' stack, so it can still be asked.
    if (!builder.Lives()) return false;
    // The destroyed object may have taken assets with it. If the list shrank from 3 to 1 while i
    // is 1, no slot is left to fill; the framework still lives, so that ends the type without
    // failing.
    if (i >= loader.AssetCount(type)) return true;
    loader.SetAsset(type, i, build(loader.AssetElement(type, i)));
  }
  return true;
}

// Gives null for an asset of another class as well as for a missing one, and logs nothing: the
// section build treats a missing image as an ordinary case, and Found adds the log line for the
// accessors.
template <class T>
T* Typed(IAssetLoader* loader, eOsAssetType type, const Vek::string& name) {
  return loader ? dynamic_cast<T*>(loader->Asset(type, name.CStr())) : nullptr;
}

// An accessor's asset by name: null without a loader (whose absence the
// accessor's Loader call has logged), and null with "<what> <name> not found"
// in the log when the loader has no such asset.
template <class T>
T* Found(IAssetLoader* loader, eOsAssetType type, const Vek::string& name, const char* what) {
  if (!loader) return nullptr;
  T* asset = Typed<T>(loader, type, name);
  if (!asset) LogToViewer("%s %s not found", what, name.CStr());
  return asset;
}

// The name of an asset's description, for the log.
Vek::string NameOf(const Vek::Strings::XMLElement* element) {
  return element ? element->Attribute("Name") : Vek::string();
}

// The layered map at a position: null without a loader (whose absence the
// accessor's Loader call has logged), and null, logged, past the maps.
OsAssetLayeredMap* MapAt(IAssetLoader* loader, std::int32_t index) {
  if (!loader) return nullptr;
  auto* map = dynamic_cast<OsAssetLayeredMap*>(loader->Asset(AssetLayeredMap, index));
  if (!map) LogToViewer("%s", "Framework::LayeredMapFile Map not found");
  return map;
}

// One empty text, made on first use and kept to the end of the program, so the reference stays
// valid for the accessors that copy it into their result.
const Vek::string& EmptyText() {
  static const Vek::string empty;
  return empty;
}

}  // namespace

// The line is passed as an argument to "%s", so a percent sign in it would be printed, not taken
// as a format.
Ostra::Asset::IAssetLoader* Framework::Loader(bool logMissing, const char* missingLine) const {
  IAssetLoader* loader = FindLoader();
  if (!loader && logMissing) LogToViewer("%s", missingLine);
  return loader;
}

// Registers the loader, opens the text database, then builds the objects type by type, images
// before the sections that view them. False means that there is no loader or that the framework
// was destroyed on the way, after which the caller may not touch it either. An unreadable file or
// an incomplete description does not make the result false.
bool Framework::LoadAssets() {
  // Registered first, because FindLoader below and the accessors later reach the loader only
  // through the environment.
  Vek::Service::Environment::Instance()->SetService("AssetLoader", &OsAssetLoader::Instance());
  IAssetLoader* loader = FindLoader();
  if (!loader) return false;
  IAssetLoader& assets = *loader;
  // The objects of an earlier build that go, and the image loader (a service
  // of someone else's), may destroy the framework.
  const Vek::Watch lives(life_);

  // Only the first text base is read; further ones are ignored.
  if (assets.AssetCount(AssetTextbase) > 0) {
    // The attribute may come back as a null pointer, which is turned into an empty name before the
    // path is made.
    const char* file = assets.AssetAttribute(AssetTextbase, 0, "File");
    const Vek::string path(valueStorage_.AppFile(file ? file : ""));
    Vek::IO::FileStream stream(path, 1);
    if (!stream.IsOpen()) LogToViewer("Failed to load database from %s", path.CStr());
    database_.Load(stream);
  }

  // A false from BuildEach means that this framework is gone, so this build and the later ones
  // return at once without using a member.
  if (!BuildEach(lives, assets, AssetSpline, [](Vek::Strings::XMLElement* element) {
        auto* spline = new OsAssetSpline();
        spline->spline.built = 1;
        spline->spline.FromXML(element);
        return spline;
      }))
    return false;
  if (!BuildEach(lives, assets, AssetScript, [](Vek::Strings::XMLElement* element) {
        auto* script = new OsAssetScript();
        // Only the file name is kept here; ScriptText reads the file when the text is asked for.
        if (element) script->fileName = element->Attribute("File");
        return script;
      }))
    return false;
  if (!BuildEach(lives, assets, AssetLayeredMap, [](Vek::Strings::XMLElement* element) {
        auto* map = new OsAssetLayeredMap();
        if (element) {
          // The name is stored in the object as well, since LayeredMapFile compares it and
          // LayeredMapName returns it by index.
          map->name = element->Attribute("Name");
          map->dataFile = element->Attribute("DataFile");
        }
        return map;
      }))
    return false;
  // Needs `this` because each finished animation is also copied into animations_.
  if (!BuildEach(lives, assets, AssetAnimation, [this](Vek::Strings::XMLElement* element) {
        auto* animation = new OsAssetAnimation();
        ForEachChild(element, [&](const Vek::Strings::XMLElement& child) {
          if (child.Type() != Vek::string("Frame")) return;
          // The index this frame is about to take, counted from 0 over Frame elements only: the
          // third Frame is logged as Frame 2.
          const auto number = static_cast<unsigned>(animation->animation.frames.size());
          // A frame with missing attributes is logged but still added, so the frames after it keep
          // their positions.
          if (!child.HasAttribute("Section"))
            LogToViewer("Framework::LoadAssets Animation %s: Frame %u has no Section", NameOf(element).CStr(), number);
          if (!child.HasAttribute("Length"))
            LogToViewer("Framework::LoadAssets Animation %s: Frame %u has no Length, 0 taken", NameOf(element).CStr(),
                        number);
          tAnimationFrame frame;
          frame.section = child.Attribute("Section");
          frame.length = Vek::Conversion::ToFloat(child.Attribute("Length"));
          animation->animation.frames.push_back(frame);
        });
        // The copy is made after all frames are read, since later changes to the asset would not
        // reach it. The id is the copy's index: with 4 animations already listed, the size becomes
        // 5 and the id 4.
        animations_.push_back(animation->animation);
        animation->animationId = static_cast<std::uint32_t>(animations_.size() - 1);
        return animation;
      }))
    return false;

  // What the image loader does while it reads (releasing the assets,
  // destroying the framework, removing itself) is seen before anything it
  // may have taken is touched.
  const int images = assets.AssetCount(AssetImage);
  for (int i = 0; i < images; ++i) {
    Vek::Strings::XMLElement* element = assets.AssetElement(AssetImage, i);
    // Only images marked with AsImage "1" are read; for the others an object already present is
    // left as it is.
    if (!element || element->Attribute("AsImage") != Vek::string("1")) continue;
    // Unlike in BuildEach, an existing object is kept and only its content replaced, so a
    // reference given out by Image still names a living object after a rebuild.
    auto* image = dynamic_cast<OsAssetImage*>(assets.Asset(AssetImage, i));
    if (!image) {
      image = new OsAssetImage();
      assets.SetAsset(AssetImage, i, image);
    }
    if (!element->HasAttribute("File"))
      LogToViewer("Framework::LoadAssets Image %s has no File", NameOf(element).CStr());
    const Vek::string path(valueStorage_.AppFile(element->Attribute("File").CStr()));
    // Looked up for each image, because the previous read may have removed the service.
    auto* imageLoader = dynamic_cast<IImageLoader*>(Vek::Service::Environment::Instance()->GetService("ImageLoader"));
    // Load hands over ownership, and the unique_ptr frees the data on every way out, the early
    // return below included.
    std::unique_ptr<Vek::Graphic::ImageData> data(imageLoader ? imageLoader->Load(path, 0) : nullptr);
    if (!lives.Lives()) return false;
    // The slot is compared with the pointer before the pointer is followed: during the read the
    // object may have been destroyed or replaced. When nothing was read, the object keeps the
    // content it had.
    if (data && assets.Asset(AssetImage, i) == image) image->image = Vek::Graphic::ContextDescriptor(*data);
  }

  // The images may have new pixels now: a section of an earlier build whose
  // image is gone or empty goes too, rather than view the freed ones.
  const int sections = assets.AssetCount(AssetImageSection);
  for (int i = 0; i < sections; ++i) {
    Vek::Strings::XMLElement* element = assets.AssetElement(AssetImageSection, i);
    auto* image = element ? Typed<OsAssetImage>(loader, AssetImage, element->Attribute("Image")) : nullptr;
    // Width 0 marks an image without pixels, such as one whose file could not be read on a first
    // build.
    if (!image || image->image.Width() == 0) {
      DestroyAsset(assets, AssetImageSection, i);
      if (!lives.Lives()) return false;
      continue;
    }
    auto* section = dynamic_cast<OsAssetImageSection*>(assets.Asset(AssetImageSection, i));
    if (!section) {
      section = new OsAssetImageSection();
      assets.SetAsset(AssetImageSection, i, section);
    }
    // Done for kept sections too, so that they view the image's present pixels and not those of
    // the earlier build.
    section->ViewImage(image->image, Decimal(element->Attribute("X")), Decimal(element->Attribute("Y")),
                       Decimal(element->Attribute("W")), Decimal(element->Attribute("H")));
  }

  // Tiles hold the names of animations and sections, not pointers, so rebuilding those objects
  // leaves no tile pointing at a destroyed one.
  if (!BuildEach(lives, assets, AssetTileset, [](Vek::Strings::XMLElement* element) {
        auto* tileset = new OsAssetTileset();
        ForEachChild(element, [&](const Vek::Strings::XMLElement& child) {
          if (child.Type() != Vek::string("Tile")) return;
          const auto number = static_cast<unsigned>(tileset->tiles.size());
          if (!child.HasAttribute("Animation") && !child.HasAttribute("Section"))
            LogToViewer("Framework::LoadAssets Tileset %s: Tile %u has neither Animation nor Section",
                        NameOf(element).CStr(), number);
          if (!child.HasAttribute("Type"))
            LogToViewer("Framework::LoadAssets Tileset %s: Tile %u has no Type, 0 taken", NameOf(element).CStr(),
                        number);
          tTile tile;
          // Animation wins when a tile names both; the section is then not stored.
          if (child.HasAttribute("Animation"))
            tile.animation = child.Attribute("Animation");
          else
            tile.section = child.Attribute("Section");
          tile.type = static_cast<std::uint32_t>(Vek::Conversion::ToUnsigned(child.Attribute("Type"), 10));
          tileset->tiles.push_back(tile);
        });
        return tileset;
      }))
    return false;
  if (!BuildEach(lives, assets, AssetParameterTable, [](Vek::Strings::XMLElement* element) {
        auto* list = new OsAssetValueList();
        ForEachChild(element, [&](const Vek::Strings::XMLElement& child) {
          // A name listed twice keeps its last value, and ParameterListCount counts it once.
          list->values[child.Attribute("Name")] = child.Attribute("Value");
        });
        return list;
      }))
    return false;
  if (!BuildEach(lives, assets, AssetValueTable, [](Vek::Strings::XMLElement* element) {
        auto* table = new OsAssetValueTable();
        // Each element child takes the next position whatever its type, and one without content
        // still holds its place, because ValueList finds values by position alone.
        ForEachChild(element, [&](const Vek::Strings::XMLElement& child) { table->values.push_back(child.Content()); });
        return table;
      }))
    return false;
  return true;
}

// Returns the emptied loader, no longer registered, or null when there was none or a destructor
// took it away. A caller may use the loader only through a non-null result.
Ostra::Asset::IAssetLoader* Framework::ReleaseAssets() {
  IAssetLoader* loader = FindLoader();
  if (!loader) return nullptr;
  // Sections view the pixels of their images: they go first. An object's
  // destructor may take the loader away (its owner removes it from the
  // environment first): nothing is left to release then.
  for (eOsAssetType type : {AssetSpline, AssetScript, AssetLayeredMap, AssetAnimation, AssetTileset,
                            AssetParameterTable, AssetValueTable, AssetImageSection, AssetImage}) {
    const int count = loader->AssetCount(type);
    for (int i = 0; i < count; ++i) {
      DestroyAsset(*loader, type, i);
      // Only the addresses are compared, so the old loader is not touched if it is gone.
      if (FindLoader() != loader) return nullptr;
    }
  }
  // Unregistered before its own release, so code run by that release cannot find a half-emptied
  // loader through the environment.
  Vek::Service::Environment::Instance()->RemoveService("AssetLoader");
  loader->ReleaseAssets();
  return loader;
}

// ---------------------------------------------------------------------------
// Accessors

Vek::Graphic::ContextDescriptor& Framework::Image(const Vek::string& name) {
  // Each miss returns this same object, so the reference stays valid, but a write through it would
  // show at the next miss. A hit refers into the asset and lasts only as long as that asset does.
  static Vek::Graphic::ContextDescriptor empty;
  auto* image = Found<OsAssetImage>(Loader(true, "OsFrameApp::Texture No AssetLoader found"), AssetImage, name,
                                    "OsFrameApp::Image Image");
  return image ? image->image : empty;
}

Vek::Graphic::ContextDescriptor& Framework::ImageSection(const Vek::string& name) {
  static Vek::Graphic::ContextDescriptor empty;
  auto* section = Found<OsAssetImageSection>(Loader(true, "OsFrameApp::Texture No AssetLoader found"),
                                             AssetImageSection, name, "OsFrameApp::ImageSection ImageSection");
  return section ? section->section : empty;
}

// 0 stands for a missing loader as well as for no maps; only the first is logged.
std::int32_t Framework::LayeredMapCount() {
  IAssetLoader* loader = Loader(true, "Framework::LayeredMapCount Missing AssetLoader Service");
  return loader ? loader->AssetCount(AssetLayeredMap) : 0;
}

// Compares the names stored in the map objects in list order, so the first of two maps with one
// name wins. Unlike the form by index, a miss is not logged.
Vek::string Framework::LayeredMapFile(const Vek::string& name) {
  IAssetLoader* loader = Loader(true, "Framework::LayeredMapFile Missing AssetLoader Service");
  if (!loader) return Vek::string();
  const int count = loader->AssetCount(AssetLayeredMap);
  for (int i = 0; i < count; ++i) {
    auto* map = dynamic_cast<OsAssetLayeredMap*>(loader->Asset(AssetLayeredMap, i));
    if (map && map->name == name) return map->dataFile;
  }
  return Vek::string();
}

Vek::string Framework::LayeredMapFile(std::int32_t index) {
  auto* map = MapAt(Loader(true, "Framework::LayeredMapFile Missing AssetLoader Service"), index);
  return map ? map->dataFile : Vek::string();
}

Vek::string Framework::LayeredMapName(std::int32_t index) {
  auto* map = MapAt(Loader(true, "Framework::LayeredMapFile Missing AssetLoader Service"), index);
  return map ? map->name : Vek::string();
}

Vek::string Framework::ParameterList(const Vek::string& table, const Vek::string& key) {
  auto* list = Found<OsAssetValueList>(Loader(true, "Framework::ParameterList Missing AssetLoader Service"),
                                       AssetParameterTable, table, "Framework::ParameterList ValueList");
  return list ? list->Value(key) : Vek::string();
}

std::int32_t Framework::ParameterListCount(const Vek::string& table) {
  auto* list = Found<OsAssetValueList>(Loader(true, "Framework::ParameterListCount Missing AssetLoader Service"),
                                       AssetParameterTable, table, "Framework::ParameterListCount ValueList");
  return list ? static_cast<std::int32_t>(list->values.size()) : 0;
}

// Positions follow the iteration order of the value container, with ParameterListCount as the
// bound: of 3 entries, 0 to 2 give names, while -1 and 3 give an empty text.
Vek::string Framework::ParameterName(const Vek::string& table, std::int32_t index) {
  auto* list = Found<OsAssetValueList>(Loader(true, "Framework::ParameterList Missing AssetLoader Service"),
                                       AssetParameterTable, table, "Framework::ParameterList ValueList");
  if (!list) return Vek::string();
  if (index < 0 || static_cast<std::size_t>(index) >= list->values.size()) return EmptyText();
  return std::next(list->values.begin(), index)->first;
}

Vek::string Framework::ScriptFile(const Vek::string& name) {
  auto* script = Found<OsAssetScript>(Loader(true, "Framework::ScriptFile Missing AssetLoader Service"), AssetScript,
                                      name, "Framework::ScriptFile Script");
  return script ? script->fileName : Vek::string();
}

Vek::string Framework::ScriptText(const Vek::string& name) {
  const Vek::string file = ScriptFile(name);
  // Covers an unknown script as well as one described without a File, so no read is tried with an
  // empty name.
  if (file.Length() == 0) return Vek::string();
  return Win::Util::ReadFileToString(file);
}

Vek::string Framework::ValueList(const Vek::string& table, std::uint32_t index) {
  auto* values = Found<OsAssetValueTable>(Loader(true, "Framework::ValueList Missing AssetLoader Service"),
                                          AssetValueTable, table, "Framework::ValueList ValueList");
  if (!values) return Vek::string();
  // The index is unsigned, so a -1 from ValueListInt arrives as 4294967295, lies past the end and
  // gives the empty text.
  return index < values->values.size() ? values->values[index] : EmptyText();
}

std::int32_t Framework::ValueTableCount(const Vek::string& table) {
  auto* values = Found<OsAssetValueTable>(Loader(true, "Framework::ValueTableCount Missing AssetLoader Service"),
                                          AssetValueTable, table, "Framework::ValueTableCount ValueList");
  return values ? static_cast<std::int32_t>(values->values.size()) : 0;
}

std::int32_t Framework::ValueListInt(const Vek::string& table, std::int32_t index) {
  return static_cast<std::int32_t>(Vek::Conversion::ToSigned(ValueList(table, static_cast<std::uint32_t>(index)), 10));
}

}  // namespace Vek::Gamebase
