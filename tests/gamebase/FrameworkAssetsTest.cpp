// Building the typed assets of an asset project and the accessors for them.
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "Common/Grafik/GfxImage.h"
#include "gamebase/AssetLoader.h"
#include "gamebase/ImageLoader.h"
#include "tests/gamebase/FrameworkTestSupport.h"
#include "tests/gamebase/GamebaseTestSupport.h"

namespace {

using FrameworkTest::FrameworkFixture;
using Ostra::Asset::OsAssetLoader;

constexpr const char* kProject = R"(<?xml version="1.0"?>
<Game>
  <AssetProject>
    <AssetGroup Type="Image">
      <Image Name="Sheet" File="sheet.igf" AsImage="1"/>
      <Image Name="Lost" File="missing.igf" AsImage="1"/>
      <Image Name="Plain" File="sheet.igf"/>
    </AssetGroup>
    <AssetGroup Type="ImageSection">
      <Section Name="Button" Image="Sheet" X="32" Y="0" W="16" H="16"/>
      <Section Name="Edge" Image="Sheet" X="60" Y="8" W="16" H="16"/>
      <Section Name="Orphan" Image="Lost" X="0" Y="0" W="4" H="4"/>
    </AssetGroup>
    <AssetGroup Type="Animation">
      <Animation Name="Walk"><Frame Section="W1" Length="0.25"/><Other/><Frame Section="W2" Length="0.5"/></Animation>
      <Animation Name="Idle"/>
    </AssetGroup>
    <AssetGroup Type="Textbase"><Textbase Name="Texts" File="texts.db"/></AssetGroup>
    <AssetGroup Type="Spline">
      <Spline Name="Path"><Point X="10" Y="10" ControlX1="5" ControlY1="10" ControlX2="10" ControlY2="20"/></Spline>
    </AssetGroup>
    <AssetGroup Type="Tileset">
      <Tileset Name="Ground"><Tile Section="Grass" Type="1"/><Tile Animation="Water" Section="Ignored" Type="2"/></Tileset>
    </AssetGroup>
    <AssetGroup Type="Layered Map">
      <Map Name="Level1" DataFile="level1.map"/>
      <Map Name="Level2" DataFile="level2.map"/>
    </AssetGroup>
    <AssetGroup Type="ParameterTable">
      <Table Name="Player"><P Name="speed" Value="4"/><Q Name="lives" Value="3"/><P Name="speed" Value="5"/></Table>
    </AssetGroup>
    <AssetGroup Type="ValueTable">
      <Table Name="Scores"><Value>100</Value><Any>0x1F</Any><Value>12abc</Value></Table>
    </AssetGroup>
    <AssetGroup Type="Script">
      <Script Name="Intro" File="SCRIPTFILE"/>
      <Script Name="Empty" File=""/>
    </AssetGroup>
  </AssetProject>
</Game>
)";

class FrameworkAssets : public FrameworkFixture {
 protected:
  void SetUp() override {
    FrameworkFixture::SetUp();
    ASSERT_TRUE(temp_.MakeFolder("app"));
    // A 64 by 16 image whose pixel values tell their column.
    Vek::Graphic::Image sheet(64, 16, 32);
    for (unsigned y = 0; y < 16; ++y)
      for (unsigned x = 0; x < 64; ++x) sheet.PutPixel(x, y, x * 0x10000 + y);
    ASSERT_TRUE(sheet.Save(temp_.Windows("app/sheet.igf").c_str(), false));
    std::filesystem::copy_file(GamebaseTest::HostDataFile("texts.db"), Host("app/texts.db"));
    ASSERT_TRUE(temp_.WriteFile("app/intro.txt", "say hello\n"));
    std::string project = kProject;
    project.replace(project.find("SCRIPTFILE"), 10, temp_.Windows("app/intro.txt"));
    ASSERT_TRUE(temp_.WriteFile("app/project.xml", project));
    app->Storage().SetAppFolder(Win("app"));
    Vek::Service::Environment::Instance()->SetService("ImageLoader", &images);
    ASSERT_TRUE(OsAssetLoader::Instance().LoadAssets(temp_.Windows("app/project.xml").c_str()));
  }
  void TearDown() override {
    if (!app || !app->ReleaseAssets()) OsAssetLoader::Instance().ReleaseAssets();
    Vek::Service::Environment::Instance()->RemoveService("ImageLoader");
    FrameworkFixture::TearDown();
  }

  Vek::Gamebase::ImageFileLoader images;
};

TEST_F(FrameworkAssets, ImagesAndSectionsShareThePixels) {
  ASSERT_TRUE(app->LoadAssets());
  Vek::Graphic::ContextDescriptor& sheet = app->Image("Sheet");
  ASSERT_EQ(sheet.Width(), 64u);
  Vek::Graphic::ContextDescriptor& button = app->ImageSection("Button");
  ASSERT_EQ(button.Width(), 16u);
  EXPECT_EQ(button.Height(), 16u);
  EXPECT_EQ(button.Data(), sheet.PixelAddress(32, 0));  // a view, not a copy
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(button.PixelAddress(1, 2)), 33u * 0x10000 + 2);
  // A rectangle reaching past the image is cut to it.
  EXPECT_EQ(app->ImageSection("Edge").Width(), 4u);
  EXPECT_EQ(app->ImageSection("Edge").Height(), 8u);

  // An image that failed to load stays empty; its sections get no object.
  EXPECT_EQ(app->Image("Lost").Width(), 0u);
  viewer.Clear();
  EXPECT_EQ(app->ImageSection("Orphan").Width(), 0u);
  EXPECT_TRUE(ViewerSaw("OsFrameApp::ImageSection ImageSection Orphan not found"));
  // Without AsImage there is no object.
  EXPECT_EQ(app->Image("Plain").Width(), 0u);
  EXPECT_TRUE(ViewerSaw("OsFrameApp::Image Image Plain not found"));
}

TEST_F(FrameworkAssets, WithoutAnImageLoaderImagesStayEmpty) {
  Vek::Service::Environment::Instance()->RemoveService("ImageLoader");
  ASSERT_TRUE(app->LoadAssets());
  EXPECT_EQ(app->Image("Sheet").Width(), 0u);
  EXPECT_EQ(app->ImageSection("Button").Width(), 0u);
}

TEST_F(FrameworkAssets, TheOtherTypes) {
  ASSERT_TRUE(app->LoadAssets());
  EXPECT_GT(app->Texts().TableCount(), 0u);

  // Ids follow the loader's order of the assets (by name): Idle, Walk.
  auto* loader = &OsAssetLoader::Instance();
  auto* walk = dynamic_cast<Ostra::Asset::OsAssetAnimation*>(loader->Asset(Ostra::Asset::AssetAnimation, "Walk"));
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->animationId, 1u);
  ASSERT_EQ(app->Animations().size(), 2u);
  EXPECT_TRUE(app->Animations()[0].frames.empty());
  ASSERT_EQ(app->Animations()[1].frames.size(), 2u);  // the element named Other is no frame
  EXPECT_EQ(app->Animations()[1].frames[1].section, Vek::string("W2"));
  EXPECT_FLOAT_EQ(app->Animations()[1].frames[1].length, 0.5f);

  auto* ground = dynamic_cast<Ostra::Asset::OsAssetTileset*>(loader->Asset(Ostra::Asset::AssetTileset, "Ground"));
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->tiles.size(), 2u);
  EXPECT_EQ(ground->tiles[0].section, Vek::string("Grass"));
  EXPECT_EQ(ground->tiles[1].animation, Vek::string("Water"));
  EXPECT_EQ(ground->tiles[1].section, Vek::string());  // the animation wins
  EXPECT_EQ(ground->tiles[1].type, 2u);
  auto* path = dynamic_cast<Ostra::Asset::OsAssetSpline*>(loader->Asset(Ostra::Asset::AssetSpline, "Path"));
  ASSERT_NE(path, nullptr);
  EXPECT_NE(path->spline.built, 0);  // a spline the framework built
  EXPECT_EQ(path->spline.points.size(), 1u);

  EXPECT_EQ(app->LayeredMapCount(), 2);
  EXPECT_EQ(app->LayeredMapFile("Level2"), Vek::string("level2.map"));
  EXPECT_EQ(app->LayeredMapFile("level2"), Vek::string());  // exact names
  EXPECT_EQ(app->LayeredMapFile(0), Vek::string("level1.map"));
  EXPECT_EQ(app->LayeredMapName(1), Vek::string("Level2"));
  viewer.Clear();
  EXPECT_EQ(app->LayeredMapName(2), Vek::string());
  EXPECT_TRUE(ViewerSaw("Framework::LayeredMapFile Map not found"));

  EXPECT_EQ(app->ParameterList("Player", "speed"), Vek::string("5"));
  EXPECT_EQ(app->ParameterList("Player", "jump"), Vek::string());
  EXPECT_EQ(app->ParameterListCount("Player"), 2);
  EXPECT_EQ(app->ParameterName("Player", 0), Vek::string("lives"));  // name order
  EXPECT_EQ(app->ParameterName("Player", 2), Vek::string());
  EXPECT_EQ(app->ParameterListCount("Enemy"), 0);
  EXPECT_TRUE(ViewerSaw("Framework::ParameterListCount ValueList Enemy not found"));

  EXPECT_EQ(app->ValueTableCount("Scores"), 3);
  EXPECT_EQ(app->ValueList("Scores", 0), Vek::string("100"));
  EXPECT_EQ(app->ValueList("Scores", 3), Vek::string());
  EXPECT_EQ(app->ValueListInt("Scores", 1), 31);
  EXPECT_EQ(app->ValueListInt("Scores", 2), 12);
  EXPECT_EQ(app->ValueListInt("Scores", 7), 0);

  EXPECT_EQ(app->ScriptText("Intro"), Vek::string("say hello\n"));
  EXPECT_EQ(app->ScriptText("Empty"), Vek::string());
  EXPECT_EQ(app->ScriptFile("Outro"), Vek::string());
  EXPECT_TRUE(ViewerSaw("Framework::ScriptFile Script Outro not found"));
}

TEST_F(FrameworkAssets, BuildingAgainReplacesTheFirstBuild) {
  ASSERT_TRUE(app->LoadAssets());
  auto* loader = &OsAssetLoader::Instance();
  ASSERT_TRUE(app->LoadAssets());
  auto* walk = dynamic_cast<Ostra::Asset::OsAssetAnimation*>(loader->Asset(Ostra::Asset::AssetAnimation, "Walk"));
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->animationId, 3u);  // the list goes on
  EXPECT_EQ(app->Animations().size(), 4u);
  EXPECT_EQ(app->ImageSection("Button").Data(), app->Image("Sheet").PixelAddress(32, 0));
}

// An object of an earlier build whose destructor releases the loader's
// assets, as the framework's release or its next build destroys it: every
// object goes once, and nothing built is left without an asset to hold it.
TEST_F(FrameworkAssets, AnObjectReleasingTheAssetsFromItsDestructor) {
  class Releasing : public Ostra::Asset::OsAsset {
   public:
    explicit Releasing(int& gone) : gone_(gone) {}
    ~Releasing() override {
      ++gone_;
      OsAssetLoader::Instance().ReleaseAssets();
    }
    bool Release() override { return false; }
    void* Get(const char*) override { return nullptr; }

   private:
    int& gone_;
  };
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "the framework's release" : "the next build");
    ASSERT_TRUE(OsAssetLoader::Instance().LoadAssets(temp_.Windows("app/project.xml").c_str()));
    ASSERT_TRUE(app->LoadAssets());
    auto& loader = OsAssetLoader::Instance();
    int gone = 0;
    // The first type the framework builds, and the first it releases.
    delete loader.Asset(Ostra::Asset::AssetSpline, 0);
    loader.SetAsset(Ostra::Asset::AssetSpline, 0, new Releasing(gone));
    if (release)
      app->ReleaseAssets();
    else
      app->LoadAssets();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(loader.AssetCount(Ostra::Asset::AssetSpline), 0);
    app->ReleaseAssets();
  }
}

// An object of an earlier build whose destructor destroys the framework (as
// the next build replaces it) or the environment's asset loader (as the
// framework's release destroys it; the loader's owner takes it out of the
// environment first): the walk ends there and touches nothing of either.
TEST_F(FrameworkAssets, AnObjectDestroyingTheFrameworkOrTheLoaderFromItsDestructor) {
  class Destroying : public Ostra::Asset::OsAsset {
   public:
    explicit Destroying(std::function<void()> act) : act_(std::move(act)) {}
    ~Destroying() override { act_(); }
    bool Release() override { return false; }
    void* Get(const char*) override { return nullptr; }

   private:
    std::function<void()> act_;
  };
  using Ostra::Asset::eOsAssetType;
  // The first type built, one built between the types the framework keeps
  // lists of, a section whose image is empty (Orphan), and the last one built.
  const struct {
    eOsAssetType type;
    int index;
  } cases[] = {{Ostra::Asset::AssetSpline, 0},
               {Ostra::Asset::AssetLayeredMap, 0},
               {Ostra::Asset::AssetImageSection, 2},
               {Ostra::Asset::AssetValueTable, 0}};
  for (const auto& [type, index] : cases) {
    SCOPED_TRACE(static_cast<int>(type));
    if (!app) app = std::make_unique<FrameworkTest::TestApp>();
    app->Storage().SetAppFolder(Win("app"));
    ASSERT_TRUE(OsAssetLoader::Instance().LoadAssets(temp_.Windows("app/project.xml").c_str()));
    ASSERT_TRUE(app->LoadAssets());
    auto& loader = OsAssetLoader::Instance();
    Ostra::Asset::DestroyAsset(loader, type, index);
    loader.SetAsset(type, index, new Destroying([this] { app.reset(); }));
    EXPECT_FALSE(app->LoadAssets());
    EXPECT_EQ(app, nullptr);
    loader.ReleaseAssets();
  }

  app = std::make_unique<FrameworkTest::TestApp>();
  app->AddListener(&events);
  app->Storage().SetAppFolder(Win("app"));
  auto* environment = Vek::Service::Environment::Instance();
  auto* doomed = new OsAssetLoader;
  ASSERT_TRUE(doomed->LoadAssets(temp_.Windows("app/project.xml").c_str()));
  int gone = 0;
  doomed->SetAsset(Ostra::Asset::AssetSpline, 0, new Destroying([&] {
                     ++gone;
                     environment->RemoveService("AssetLoader");
                     delete doomed;
                   }));
  environment->RemoveService("AssetLoader");  // the builds' loader
  environment->SetService("AssetLoader", doomed);
  EXPECT_EQ(app->ReleaseAssets(), nullptr);  // no loader is left to give back
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(environment->GetService("AssetLoader"), nullptr);
}

// The image loader releases the assets while it reads an image that is
// there: the image it was read for is gone, and nothing is stored into it.
TEST_F(FrameworkAssets, AnImageLoaderThatReleasesTheAssetsWhileItReads) {
  class Releasing : public Vek::Gamebase::ImageFileLoader {
   public:
    Vek::Graphic::ImageData* Load(const Vek::string& file, int flags) override {
      ++reads;
      if (std::string(file.CStr()).ends_with("sheet.igf")) OsAssetLoader::Instance().ReleaseAssets();
      return ImageFileLoader::Load(file, flags);
    }
    int reads = 0;
  } releasing;
  auto* environment = Vek::Service::Environment::Instance();
  environment->RemoveService("ImageLoader");
  environment->SetService("ImageLoader", &releasing);
  EXPECT_TRUE(app->LoadAssets());
  EXPECT_EQ(releasing.reads, 2);  // the missing image, then the sheet
  EXPECT_EQ(OsAssetLoader::Instance().AssetCount(Ostra::Asset::AssetImage), 0);
  environment->RemoveService("ImageLoader");
  environment->SetService("ImageLoader", &images);
}

TEST_F(FrameworkAssets, AMissingDatabaseEmptiesTheTexts) {
  std::filesystem::remove(Host("app/texts.db"));
  ASSERT_TRUE(app->LoadAssets());
  EXPECT_EQ(app->Texts().TableCount(), 0u);
  EXPECT_TRUE(ViewerSaw("Failed to load database from " + temp_.Windows("app\\texts.db")));
}

TEST_F(FrameworkAssets, ReleaseTakesTheLoaderAway) {
  ASSERT_TRUE(app->LoadAssets());
  viewer.Clear();
  EXPECT_EQ(app->ReleaseAssets(), &OsAssetLoader::Instance());
  // Every object went with the framework's release, images and sections too.
  for (const std::string& line : viewer.Lines()) EXPECT_EQ(line.find("still allocated"), std::string::npos) << line;
  EXPECT_EQ(Service("AssetLoader"), nullptr);
  EXPECT_EQ(OsAssetLoader::Instance().AssetCount(Ostra::Asset::AssetImage), 0);
  EXPECT_EQ(app->LayeredMapCount(), 0);
  EXPECT_TRUE(ViewerSaw("Framework::LayeredMapCount Missing AssetLoader Service"));
  EXPECT_EQ(app->Image("Sheet").Width(), 0u);
  EXPECT_TRUE(ViewerSaw("OsFrameApp::Texture No AssetLoader found"));
  EXPECT_EQ(app->ReleaseAssets(), nullptr);
}

// Frames, tiles and images without the attributes they need are built as
// they are, and each one is logged.
TEST_F(FrameworkAssets, AssetsWithMissingAttributesAreLogged) {
  ASSERT_TRUE(temp_.WriteFile("app/faulty.xml", R"(<AssetProject>
    <AssetGroup Type="Animation">
      <Animation Name="Run"><Frame Length="1"/><Frame Section="R2"/><Frame Section="R3" Length="2"/></Animation>
    </AssetGroup>
    <AssetGroup Type="Tileset"><Tileset Name="Sky"><Tile Section="Cloud"/><Tile Type="3"/></Tileset></AssetGroup>
    <AssetGroup Type="Image"><Image Name="Blank" AsImage="1"/></AssetGroup>
  </AssetProject>)"));
  ASSERT_TRUE(OsAssetLoader::Instance().LoadAssets(temp_.Windows("app/faulty.xml").c_str()));
  viewer.Clear();
  ASSERT_TRUE(app->LoadAssets());
  const char* expected[] = {
      "Framework::LoadAssets Animation Run: Frame 0 has no Section",
      "Framework::LoadAssets Animation Run: Frame 1 has no Length, 0 taken",
      "Framework::LoadAssets Tileset Sky: Tile 0 has no Type, 0 taken",
      "Framework::LoadAssets Tileset Sky: Tile 1 has neither Animation nor Section",
      "Framework::LoadAssets Image Blank has no File",
  };
  for (const char* line : expected) EXPECT_TRUE(ViewerSaw(line)) << line;
  // The well-formed assets of the fixture's project, and the last frame,
  // are taken without a word.
  std::size_t logged = 0;
  for (const std::string& line : viewer.Lines())
    if (line.find("Framework::LoadAssets") != std::string::npos) ++logged;
  EXPECT_EQ(logged, std::size(expected));

  auto* run = dynamic_cast<Ostra::Asset::OsAssetAnimation*>(
      OsAssetLoader::Instance().Asset(Ostra::Asset::AssetAnimation, "Run"));
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->animation.frames.size(), 3u);
  EXPECT_EQ(run->animation.frames[0].section, Vek::string());
  EXPECT_EQ(run->animation.frames[1].length, 0.0f);
  EXPECT_EQ(app->Image("Blank").Width(), 0u);
}

// Building again gives the images new pixels: a section whose description
// now names an image that is not there must not keep viewing the old ones.
TEST_F(FrameworkAssets, ASectionWhoseImageIsGoneLetsGoOfTheOldPixels) {
  ASSERT_TRUE(app->LoadAssets());
  ASSERT_EQ(app->ImageSection("Button").Width(), 16u);
  std::string project = kProject;
  project.replace(project.find("SCRIPTFILE"), 10, temp_.Windows("app/intro.txt"));
  const std::string button = R"(Name="Button" Image="Sheet")";
  project.replace(project.find(button), button.size(), R"(Name="Button" Image="Gone")");
  ASSERT_TRUE(temp_.WriteFile("app/project2.xml", project));
  ASSERT_TRUE(OsAssetLoader::Instance().LoadAssets(temp_.Windows("app/project2.xml").c_str()));
  ASSERT_TRUE(app->LoadAssets());

  viewer.Clear();
  Vek::Graphic::ContextDescriptor& section = app->ImageSection("Button");
  EXPECT_EQ(section.Width(), 0u);
  EXPECT_TRUE(ViewerSaw("OsFrameApp::ImageSection ImageSection Button not found"));
  std::uint32_t sum = 0;
  for (int y = 0; y < section.Height(); ++y)
    for (int x = 0; x < section.Width(); ++x)
      sum += *reinterpret_cast<const std::uint32_t*>(section.PixelAddress(x, y));
  EXPECT_EQ(sum, 0u);
  // The sections of the image that is still there view its new pixels.
  EXPECT_EQ(app->ImageSection("Edge").Data(), app->Image("Sheet").PixelAddress(60, 8));
}

}  // namespace
