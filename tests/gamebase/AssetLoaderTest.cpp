/*
 * Takes the asset loader from parsed project XML to the destruction of stored objects, then checks
 * the asset types by themselves. Loader tests feed in the fixture file or a literal text, then ask
 * for names, attributes, elements and objects by type and index, where the index is a place in
 * name order. An object handed to SetAsset is the loader's to destroy until a null takes it out,
 * so a stored stack object must be taken out again. Destructors that append to a list make the
 * order of destruction visible, and log lines are mostly compared as whole lists, so an extra line
 * fails too.
 */
#include "gamebase/AssetLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Environment.h"
#include "core/XML.h"
#include "gamebase/Assets.h"
#include "tests/core/ViewerLog.h"
#include "tests/gamebase/GamebaseTestSupport.h"

using namespace Ostra::Asset;
using GamebaseTest::Text;
using Vek::Strings::XMLElement;

namespace {

// An asset that notes its destruction in a shared list.
class NotedAsset : public OsAsset {
 public:
  // The list is held by reference and must outlive the object. The fixture's loader is destroyed
  // after the locals of a test body, so a test has to release or take out its objects before its
  // list goes.
  NotedAsset(std::vector<std::string>& gone, std::string name) : gone_(gone), name_(std::move(name)) {}
  ~NotedAsset() override { gone_.push_back(name_); }
  bool Release() override { return false; }
  void* Get(const char*) override { return nullptr; }

 private:
  std::vector<std::string>& gone_;
  std::string name_;
};

class AssetLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(log_.Open()); }

  // False means either that the text did not parse or that the loader refused the document. The
  // document dies on return, so tests that read elements afterwards also rely on the loader's
  // descriptions not depending on it.
  bool Parse(const std::string& text) {
    XML doc;
    if (!doc.Parse(text.data(), static_cast<unsigned>(text.size()))) return false;
    return loader_.LoadAssets(doc);
  }
  bool LoadFixture() { return loader_.LoadAssets(GamebaseTest::DataFile("project.xml").c_str()); }

  // Declared before the loader and so destroyed after it: the log still exists while the loader is
  // being destroyed.
  TestViewer::ViewerLog log_;
  OsAssetLoader loader_;
};

TEST(AssetTypes, ProjectTypeNamesAreComparedExactly) {
  EXPECT_EQ(AssetTypeFromName("Image"), AssetImage);
  EXPECT_EQ(AssetTypeFromName("Layered Map"), AssetLayeredMap);
  // One letter in the wrong case is enough to miss the type, which is why the fixture's "image"
  // group is skipped in the next test.
  EXPECT_EQ(AssetTypeFromName("Layered map"), AssetNone);
  EXPECT_EQ(AssetTypeFromName("image"), AssetNone);
  // Compared with the number instead of the enumerator, which pins the value that the loops over
  // types 0 to 14 count up to.
  EXPECT_EQ(AssetTypeFromName("Script"), 14);
  EXPECT_EQ(AssetTypeFromName(""), AssetNone);
}

TEST_F(AssetLoaderTest, TheFixtureProjectGivesEveryTypeItsAssetsInNameOrder) {
  ASSERT_TRUE(LoadFixture());
  // Indexed by the type's number. Entries 0 and 15 lie on either side of the fourteen types that
  // hold assets, and asking for them must give 0.
  const int counts[] = {0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  for (int type = 0; type <= 15; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(loader_.AssetCount(static_cast<eOsAssetType>(type)), counts[type]);
  }
  // Images by name, not by file order; the later group of the type adds to it.
  EXPECT_STREQ(loader_.AssetName(AssetImage, 0), "Backdrop");
  EXPECT_STREQ(loader_.AssetName(AssetImage, 1), "Font");
  EXPECT_STREQ(loader_.AssetName(AssetImage, 2), "Later");
  EXPECT_STREQ(loader_.AssetName(AssetImage, 3), "Title");
  // Four images take the indexes 0 to 3, so 4 is the first one past the end. The answer is an
  // empty text, not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(loader_.AssetName(AssetImage, 4), "");
  EXPECT_STREQ(loader_.AssetAttribute(AssetImage, 3, "File"), "title.igf");
  EXPECT_STREQ(loader_.AssetAttribute(AssetImage, 0, "AsImage"), "");
  EXPECT_STREQ(loader_.AssetAttribute(AssetImage, 9, "File"), "");
  EXPECT_STREQ(loader_.AssetAttribute(AssetMesh, 0, "File"), "cube.msh");
  EXPECT_STREQ(loader_.AssetName(AssetLayeredMap, 0), "Level1");

  // The type element is the first group of the type, with its children.
  XMLElement* group = loader_.AssetElement(AssetImage, -1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Text(group->Type()), "AssetGroup");
  // Three children against the four images counted above: an asset from a later group is listed
  // under the type but not moved into the first group's element.
  EXPECT_EQ(group->ChildCount(), 3u);
  XMLElement* spline = loader_.AssetElement(AssetSpline, 0);
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->ChildCount(), 2u);
  // Index 1 is past the single spline. Of the negative indexes tried here, -1 stands for the
  // group, while -2 is simply out of range.
  EXPECT_EQ(loader_.AssetElement(AssetSpline, 1), nullptr);
  EXPECT_EQ(loader_.AssetElement(AssetSound, -2), nullptr);
  EXPECT_EQ(loader_.AssetElement(AssetNone, -1), nullptr);

  // The lower-case group type is skipped with a log line, the other element silently.
  EXPECT_EQ(log_.Lines(),
            std::vector<std::string>{"OsAssetLoader::LoadAssets AssetGroup of unknown Type \"image\" skipped\n"});
}

TEST_F(AssetLoaderTest, ObjectsAreStoredAndFoundByIndexAndName) {
  ASSERT_TRUE(LoadFixture());
  // A loaded description starts without an object; the object is stored separately through
  // SetAsset.
  EXPECT_EQ(loader_.Asset(AssetImage, 1), nullptr);
  OsAssetImage image;
  loader_.SetAsset(AssetImage, 1, &image);
  EXPECT_EQ(loader_.Asset(AssetImage, 1), &image);
  EXPECT_EQ(loader_.Asset(AssetImage, "Font"), &image);
  // Names are matched with their letter case, unlike the property names given to Get on an asset.
  EXPECT_EQ(loader_.Asset(AssetImage, "font"), nullptr);
  EXPECT_EQ(loader_.Asset(AssetImage, nullptr), nullptr);
  EXPECT_EQ(loader_.Asset(AssetImage, -1), nullptr);
  EXPECT_EQ(loader_.Asset(AssetImage, 4), nullptr);
  EXPECT_EQ(loader_.Asset(AssetFont, 0), nullptr);
  EXPECT_EQ(loader_.Asset(AssetNone, "Font"), nullptr);
  // Neither call has a description to store into: index 4 is past the four images, and AssetNone
  // has no assets. Both must be ignored, as a stored pointer to this stack object would later be
  // deleted by the loader.
  loader_.SetAsset(AssetImage, 4, &image);
  loader_.SetAsset(AssetNone, 0, &image);
  // Storing null takes the object out without destroying it. This has to happen before the test
  // ends, because the image is on the stack and the loader deletes what it still holds.
  loader_.SetAsset(AssetImage, 1, nullptr);
  EXPECT_EQ(loader_.Asset(AssetImage, 1), nullptr);
}

TEST_F(AssetLoaderTest, EmptyMissingAndProjectlessFiles) {
  // No file name counts as nothing to load: the answer is true and the log stays empty, for an
  // empty name as well as for null. A name whose file cannot be read is a failure with a log line.
  EXPECT_TRUE(loader_.LoadAssets(""));
  EXPECT_TRUE(loader_.LoadAssets(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(log_.Lines().empty());
  const std::string missing = GamebaseTest::DataFile("no-such-project.xml");
  EXPECT_FALSE(loader_.LoadAssets(missing.c_str()));
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"Failed to LoadAssets from file " + missing + "\n"});
  log_.Clear();
  // The text is well formed, but its root is not AssetProject. It is refused without a log line,
  // and the group inside is not picked up.
  EXPECT_FALSE(Parse("<Assets><AssetGroup Type=\"Image\"><Image Name=\"x\"/></AssetGroup></Assets>"));
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(loader_.AssetCount(AssetImage), 0);
}

TEST_F(AssetLoaderTest, GroupsWithoutAssetsLeaveNoTrace) {
  ASSERT_TRUE(
      Parse("<AssetProject><AssetGroup Type=\"Image\"></AssetGroup>"
            "<AssetGroup Type=\"Sound\"><!-- nothing yet --></AssetGroup></AssetProject>"));
  // Without an asset the group is not remembered either, so -1 finds nothing. A comment inside a
  // group does not count as an asset.
  EXPECT_EQ(loader_.AssetElement(AssetImage, -1), nullptr);
  EXPECT_EQ(loader_.AssetElement(AssetSound, -1), nullptr);
  EXPECT_EQ(loader_.AssetCount(AssetSound), 0);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(AssetLoaderTest, MissingTypesAndNamesAreLogged) {
  ASSERT_TRUE(
      Parse("<AssetProject><AssetGroup><Image Name=\"a\"/></AssetGroup>"
            "<AssetGroup Type=\"Script\"><!-- c --><Script File=\"s.lua\"/></AssetGroup></AssetProject>"));
  // The type comes from the group's attribute alone: the child element is called Image, yet
  // without a Type on its group it is not counted.
  EXPECT_EQ(loader_.AssetCount(AssetImage), 0);
  ASSERT_EQ(loader_.AssetCount(AssetScript), 1);
  // An asset without a name is logged but kept. It is filed under the empty name and can still be
  // reached by index.
  EXPECT_STREQ(loader_.AssetName(AssetScript, 0), "");
  EXPECT_STREQ(loader_.AssetAttribute(AssetScript, 0, "File"), "s.lua");
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"OsAssetLoader::LoadAssets AssetGroup without Type skipped\n",
                                                    "OsAssetLoader::LoadAssets Script asset without Name\n"}));
}

TEST_F(AssetLoaderTest, ASecondProjectAddsAndReplacesDescriptionsButKeepsObjects) {
  ASSERT_TRUE(
      Parse("<AssetProject><AssetGroup Type=\"Sound\"><Sound Name=\"jump\" File=\"a.wav\"/>"
            "</AssetGroup></AssetProject>"));
  std::vector<std::string> gone;
  auto* sound = new NotedAsset(gone, "jump");
  loader_.SetAsset(AssetSound, 0, sound);
  // Taken before the second load, since the expected log line contains the address of the
  // description that load replaces. Afterwards the pointer is used for its value only and not
  // followed.
  const XMLElement* old = loader_.AssetElement(AssetSound, 0);
  ASSERT_TRUE(
      Parse("<AssetProject><AssetGroup Type=\"Sound\"><Sound Name=\"jump\" File=\"b.wav\"/>"
            "<Sound Name=\"die\" File=\"c.wav\"/></AssetGroup></AssetProject>"));
  char line[128];
  // Fixed text of 54 characters plus at most 16 hexadecimal digits fits well into the 128 bytes.
  // The 4 is the number of AssetSound.
  std::snprintf(line, sizeof line, "Asset Info was already allocated! (%lx, type 4) for jump\n",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(old)));
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{line});
  // "jump" is replaced and "die" is added, so two remain. "die" sorts first and pushes "jump" from
  // index 0 to 1, and the stored object has to move along with its name.
  EXPECT_EQ(loader_.AssetCount(AssetSound), 2);
  EXPECT_STREQ(loader_.AssetAttribute(AssetSound, 1, "File"), "b.wav");
  // The stored object is neither lost nor destroyed.
  EXPECT_EQ(loader_.Asset(AssetSound, "jump"), sound);
  EXPECT_TRUE(gone.empty());
  // Takes the object back so that the test can delete it while its list still exists. Left in
  // place, it would be deleted by the fixture's loader after the list is gone.
  loader_.SetAsset(AssetSound, 1, nullptr);
  delete sound;
}

TEST_F(AssetLoaderTest, ReleaseDropsDescriptionsAndDestroysLeftObjectsSectionsFirst) {
  ASSERT_TRUE(LoadFixture());
  // Drops the line about the skipped group that loading the fixture writes, leaving the lines of
  // the release.
  log_.Clear();
  std::vector<std::string> gone;
  loader_.SetAsset(AssetImage, 3, new NotedAsset(gone, "image"));
  loader_.SetAsset(AssetImageSection, 0, new NotedAsset(gone, "section"));
  loader_.SetAsset(AssetScript, 0, new NotedAsset(gone, "script"));
  loader_.ReleaseAssets();
  // Image 3 is "Title" by name order. The section goes first although it was stored second; a
  // section can point into an image's pixels, so this order keeps it from outliving them.
  EXPECT_EQ(gone, (std::vector<std::string>{"section", "image", "script"}));
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"Asset Button is still allocated!\n", "Asset Title is still allocated!\n",
                                      "Asset Intro is still allocated!\n"}));
  for (int type = 0; type <= 14; ++type) EXPECT_EQ(loader_.AssetCount(static_cast<eOsAssetType>(type)), 0);
  EXPECT_EQ(loader_.AssetElement(AssetImage, -1), nullptr);
  // Released twice, and loaded again after that.
  loader_.ReleaseAssets();
  EXPECT_TRUE(LoadFixture());
  EXPECT_EQ(loader_.AssetCount(AssetImage), 4);
}

// An asset whose destructor reaches the loader: it releases the assets, or
// destroys the loader, while the loader destroys the objects left. Each
// object is destroyed once, and the walk ends with what went.
TEST(AssetLoaderDestroyingObjects, AnObjectsDestructorMayReleaseOrDestroyTheLoader) {
  class Reaching : public OsAsset {
   public:
    Reaching(std::vector<std::string>& gone, std::string name, std::function<void()> reach)
        : gone_(gone), name_(std::move(name)), reach_(std::move(reach)) {}
    // The name is noted before reach_ runs, because reach_ can destroy the other objects from
    // inside this destructor and their names have to follow this one. The objects given a null
    // function hold an empty std::function, which must not be called.
    ~Reaching() override {
      gone_.push_back(name_);
      if (reach_) reach_();
    }
    bool Release() override { return false; }
    void* Get(const char*) override { return nullptr; }

   private:
    std::vector<std::string>& gone_;
    std::string name_;
    std::function<void()> reach_;
  };
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroys the loader" : "releases the assets");
    TestViewer::ViewerLog log;
    // On the heap because one of the two passes deletes the loader halfway through its own
    // release.
    auto* loader = new OsAssetLoader();
    ASSERT_TRUE(loader->LoadAssets(GamebaseTest::DataFile("project.xml").c_str()));
    std::vector<std::string> gone;
    auto reach = [&] {
      if (!destroy) {
        loader->ReleaseAssets();
        return;
      }
      // The shared pointer is cleared before the delete, so the checks after the release see that
      // the loader is gone and the final delete gets null.
      OsAssetLoader* going = loader;
      loader = nullptr;
      delete going;
    };
    // The reaching object is the section because sections are destroyed first: the image and the
    // script are still stored when its destructor enters the loader again.
    loader->SetAsset(AssetImageSection, 0, new Reaching(gone, "section", reach));
    loader->SetAsset(AssetImage, 3, new Reaching(gone, "image", nullptr));
    loader->SetAsset(AssetScript, 0, new Reaching(gone, "script", nullptr));
    // In the destroying pass the loader is deleted before this call returns, so the rest of the
    // call must not touch its members. In the other pass the inner release empties it while the
    // outer walk is still under way.
    loader->ReleaseAssets();
    // Both passes give the same list. A name appearing twice would mean a double delete, a missing
    // one a leaked object.
    EXPECT_EQ(gone, (std::vector<std::string>{"section", "image", "script"}));
    EXPECT_EQ(loader == nullptr, destroy);
    if (loader) EXPECT_EQ(loader->AssetCount(AssetImage), 0);
    delete loader;
  }
}

// An object whose destructor stores a new object for an asset the release
// has passed (an image, of a type destroyed earlier): that one goes with the
// release too, rather than stay behind in a description that goes.
TEST_F(AssetLoaderTest, AnObjectStoredWhileTheReleaseDestroysTheObjectsGoesToo) {
  class Storing : public OsAsset {
   public:
    Storing(OsAssetLoader& loader, std::vector<std::string>& gone) : loader_(loader), gone_(gone) {}
    ~Storing() override {
      gone_.push_back("script");
      // The image type has already been walked when a script is destroyed, so a single pass over
      // the types would miss this object. It is handed over with new, and the loader alone can
      // delete it.
      loader_.SetAsset(AssetImage, 0, new NotedAsset(gone_, "late image"));
    }
    bool Release() override { return false; }
    void* Get(const char*) override { return nullptr; }

   private:
    OsAssetLoader& loader_;
    std::vector<std::string>& gone_;
  };
  ASSERT_TRUE(LoadFixture());
  std::vector<std::string> gone;
  loader_.SetAsset(AssetImage, 0, new NotedAsset(gone, "image"));
  loader_.SetAsset(AssetScript, 0, new Storing(loader_, gone));
  loader_.ReleaseAssets();
  EXPECT_EQ(gone, (std::vector<std::string>{"image", "script", "late image"}));
  EXPECT_EQ(loader_.AssetCount(AssetImage), 0);
}

TEST_F(AssetLoaderTest, TheLoaderIsAServiceWithDefaultOperations) {
  // A process-wide object separate from the fixture's loader_, hence empty here.
  OsAssetLoader& instance = OsAssetLoader::Instance();
  EXPECT_EQ(&instance, &OsAssetLoader::Instance());
  EXPECT_EQ(instance.AssetCount(AssetImage), 0);
  Vek::IEnvironment* environment = Vek::Service::Environment::Instance();
  environment->SetService("AssetLoader", &loader_);
  EXPECT_EQ(loader_.GetEnvironment(), environment);
  EXPECT_EQ(dynamic_cast<IAssetLoader*>(environment->GetService("AssetLoader")), &loader_);
  EXPECT_FALSE(loader_.ProcessNotification("AssetLoader.AssetsLoaded", nullptr));
  // Needed before the test ends: the environment is shared by the process and would otherwise keep
  // a pointer to a loader that dies with the fixture. Removal also resets the loader's own
  // environment, after which NotifyService has nobody to ask and answers false.
  environment->RemoveService("AssetLoader");
  EXPECT_EQ(loader_.GetEnvironment(), nullptr);
  EXPECT_FALSE(loader_.NotifyService("GUI", "AssetsLoaded"));
}

TEST(Assets, PropertiesAreFoundWhateverTheLetterCase) {
  OsAssetImage image;
  int texture = 0;
  // Any address will do, as the pointer is handed on and not read. Get answers the stored pointer
  // itself here, while for a section it answers the address of the values member.
  image.texture = &texture;
  EXPECT_EQ(image.Get("texture"), &texture);
  EXPECT_EQ(image.Get("TEXTURE"), &texture);
  EXPECT_EQ(image.Get("Textures"), nullptr);
  EXPECT_EQ(image.Get(nullptr), nullptr);

  OsAssetImageSection section;
  EXPECT_EQ(section.Get("SECTION"), &section.values);
  EXPECT_EQ(section.Get("Texture"), nullptr);

  OsAssetAnimation animation;
  animation.animationId = 5;
  EXPECT_EQ(animation.Get("animation"), &animation.animation);
  // The number is carried in the pointer value, so this result is 5 and must not be dereferenced.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(animation.Get("animationid")), 5u);
  EXPECT_EQ(animation.Get("Frames"), nullptr);

  OsAssetSpline spline;
  EXPECT_EQ(spline.Get("sPlInE"), &spline.spline);

  OsAssetScript script;
  OsAssetLayeredMap map;
  OsAssetValueList list;
  OsAssetValueTable table;
  OsAssetTileset tiles;
  for (OsAsset* asset : std::vector<OsAsset*>{&script, &map, &list, &table, &tiles}) {
    EXPECT_EQ(asset->Get("Texture"), nullptr);
    EXPECT_EQ(asset->Get(""), nullptr);
  }
}

TEST(Assets, OnlyTheLayeredMapReleasesWithTrue) {
  OsAssetTileset tiles;
  // The containers are filled first so that Release can be seen to empty them, whatever it
  // answers.
  tiles.tiles.resize(2);
  OsAssetValueList list;
  list.values["a"] = "1";
  OsAssetValueTable table;
  table.values = {"x"};
  EXPECT_FALSE(tiles.Release());
  EXPECT_FALSE(list.Release());
  EXPECT_FALSE(table.Release());
  EXPECT_TRUE(tiles.tiles.empty());
  EXPECT_TRUE(list.values.empty());
  EXPECT_TRUE(table.values.empty());

  OsAssetLayeredMap map;
  map.name = "Level1";
  EXPECT_TRUE(map.Release());
  EXPECT_EQ(Text(map.name), "Level1");
  OsAssetImage image;
  OsAssetImageSection section;
  OsAssetAnimation animation;
  OsAssetSpline spline;
  OsAssetScript script;
  for (OsAsset* asset : std::vector<OsAsset*>{&image, &section, &animation, &spline, &script})
    EXPECT_FALSE(asset->Release());
}

TEST(Assets, AValueListAnswersAnEmptyTextForAnAbsentKey) {
  OsAssetValueList list;
  list.values["speed"] = "4";
  EXPECT_EQ(Text(list.Value("speed")), "4");
  EXPECT_EQ(Text(list.Value("lives")), "");
  // Two different lists answer the same object for an absent key, so the empty text is shared and
  // not part of a list. A reference to it therefore stays valid after the list is gone.
  EXPECT_EQ(&list.Value("a"), &OsAssetValueList().Value("b"));
}

TEST(Assets, ASectionViewsTheImagePixelsInsideItsRectangle) {
  TestViewer::ViewerLog log;
  ASSERT_TRUE(log.Open());
  Vek::Graphic::ImageData image;
  ASSERT_TRUE(image.CreateData(64, 16, 4));  // R5G6B5
  OsAssetImageSection section;

  ASSERT_TRUE(section.ViewImage(image, 32, 0, 16, 16));
  EXPECT_EQ(section.section.Width(), 16);
  EXPECT_EQ(section.section.Height(), 16);
  // The section keeps the image's pitch and points at its pixel (32, 0): it is a view without a
  // copy, so its rows are a whole image row apart and the image has to outlive it.
  EXPECT_EQ(section.section.Pitch(), image.Pitch());
  EXPECT_EQ(section.section.Data(), image.PixelAddress(32, 0));
  EXPECT_TRUE(log.Lines().empty());

  // The first four are the rectangle asked for, the rest what is expected after cutting. The
  // defaults let the refused cases give four numbers.
  struct Case {
    int x, y, w, h;
    int left = 0, top = 0, width = 0, height = 0;
  };
  // Rectangles are cut to the 64x16 image. From x 56, a width of 16 would end at 72, so 8 columns
  // remain. From x -4, a width of 8 ends at 4, so the view starts at 0 and is 4 wide; from y -2, a
  // height of 8 leaves 6 rows.
  const Case cut[] = {{56, 8, 16, 16, 56, 8, 8, 8}, {-4, -2, 8, 8, 0, 0, 4, 6}, {0, 0, 1000, 1000, 0, 0, 64, 16}};
  for (const Case& c : cut) {
    log.Clear();
    ASSERT_TRUE(section.ViewImage(image, c.x, c.y, c.w, c.h));
    EXPECT_EQ(section.section.Width(), c.width);
    EXPECT_EQ(section.section.Height(), c.height);
    EXPECT_EQ(section.section.Data(), image.PixelAddress(c.left, c.top));
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  log.Clear();
  // Nothing is left of these after cutting: a start on the right or bottom edge, an end exactly on
  // the left edge (-10 + 10 = 0), no width, and a negative width. A refusal also empties the
  // section, so no earlier view stays behind.
  const Case refused[] = {{64, 0, 4, 4}, {0, 16, 4, 4}, {-10, 0, 10, 4}, {0, 0, 0, 4}, {8, 8, -4, 4}};
  for (const Case& c : refused) {
    EXPECT_FALSE(section.ViewImage(image, c.x, c.y, c.w, c.h));
    EXPECT_EQ(section.section.Width(), 0);
  }
  // Emptying a descriptor writes a line of the graphics library of its own;
  // the refusals are these.
  std::vector<std::string> refusals;
  for (const std::string& line : log.Lines())
    if (line.rfind("OsAssetImageSection", 0) == 0) refusals.push_back(line);
  ASSERT_EQ(refusals.size(), 5u);
  EXPECT_EQ(refusals[0], "OsAssetImageSection: section (64, 0, 4, 4) lies outside its 64x16 image, refused\n");
  EXPECT_FALSE(section.ViewImage(Vek::Graphic::ImageData(), 0, 0, 1, 1));
}

// Assets are walked by index everywhere (building them, releasing them):
// reaching each index takes the same short time however many there are,
// and assets added by a later project take their places in name order.
TEST_F(AssetLoaderTest, EveryIndexOfAManyAssetProjectIsReachedDirectly) {
  constexpr int kGroups = 200, kPerGroup = 100;
  // Padding to five digits makes the byte order of the names equal to the order of the numbers, up
  // to 19999 here.
  auto name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "n%05d", i);
    return std::string(text);
  };
  std::string project = "<AssetProject>";
  for (int g = 0; g < kGroups; ++g) {
    project += "<AssetGroup Type=\"Script\">";
    // Numbers are dealt out across the groups: group 0 gets 0, 200, 400 and so on, group 1 gets 1,
    // 201, 401. File order thus differs from name order, and each later group has to slot its
    // assets between those already there.
    for (int i = 0; i < kPerGroup; ++i)
      project += "<S Name=\"" + name(i * kGroups + g) + "\" File=\"" + std::to_string(i * kGroups + g) + "\"/>";
    project += "</AssetGroup>";
  }
  project += "</AssetProject>";
  ASSERT_TRUE(Parse(project));
  constexpr int kAssets = kGroups * kPerGroup;
  ASSERT_EQ(loader_.AssetCount(AssetScript), kAssets);
  // Mismatches are counted and checked once, so a failure gives one message instead of thousands.
  int wrong = 0;
  for (int i = 0; i < kAssets; ++i) {
    if (name(i) != loader_.AssetName(AssetScript, i)) ++wrong;
    if (loader_.AssetElement(AssetScript, i)->Attribute("File") != Vek::string(std::to_string(i).c_str())) ++wrong;
    if (loader_.AssetAttribute(AssetScript, i, "File") != std::to_string(i)) ++wrong;
    loader_.SetAsset(AssetScript, i, nullptr);
    if (loader_.Asset(AssetScript, i) != nullptr) ++wrong;
  }
  EXPECT_EQ(wrong, 0);

  ASSERT_TRUE(Parse(R"(<AssetProject><AssetGroup Type="Script">
    <S Name="a"/><S Name="n00001x"/>
  </AssetGroup></AssetProject>)"));
  // "a" sorts before "n00000" and moves the old names up by one; "n00001x" falls between "n00001"
  // and "n00002" and moves the rest by another. The last name, n19999, therefore ends up at index
  // 20001.
  ASSERT_EQ(loader_.AssetCount(AssetScript), kAssets + 2);
  EXPECT_EQ(std::string(loader_.AssetName(AssetScript, 0)), "a");
  EXPECT_EQ(std::string(loader_.AssetName(AssetScript, 2)), "n00001");
  EXPECT_EQ(std::string(loader_.AssetName(AssetScript, 3)), "n00001x");
  EXPECT_EQ(std::string(loader_.AssetName(AssetScript, kAssets + 1)), name(kAssets - 1));
  EXPECT_EQ(std::string(loader_.AssetName(AssetScript, kAssets + 2)), "");
}

}  // namespace
