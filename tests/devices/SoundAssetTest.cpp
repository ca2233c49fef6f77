// Sound assets: the asset objects, loading every sound asset of the asset
// loader at set-up, releasing them, the application-file names, and sounds
// named by asset in the sound events.
#include "devices/SoundAsset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/AppPath.h"
#include "core/IValueStorage.h"
#include "platform/Paths.h"
#include "tests/devices/SoundTestSupport.h"

namespace {

using Ostra::Asset::AssetSound;
using Ostra::Asset::OsAsset;
using Ostra::Asset::OsAssetSound;
using SoundTest::SoundFixture;

// An asset loader holding sound assets only: name and "File" attribute per
// index, with the object stored for it. Counts the objects it sees go.
class SoundOnlyLoader : public Vek::Service::ServiceImpl<Ostra::Asset::IAssetLoader> {
 public:
  struct Entry {
    std::string name, file;
    OsAsset* object = nullptr;
  };
  ~SoundOnlyLoader() override {
    for (Entry& e : entries) delete e.object;
  }
  bool LoadAssets(const char*) override { return true; }
  void ReleaseAssets() override {}
  OsAsset* Asset(Ostra::Asset::eOsAssetType type, int index) override {
    return type == AssetSound && InRange(index) ? entries[static_cast<std::size_t>(index)].object : nullptr;
  }
  OsAsset* Asset(Ostra::Asset::eOsAssetType type, const char* name) override {
    if (type != AssetSound || !name) return nullptr;
    for (Entry& e : entries)
      if (e.name == name) return e.object;
    return nullptr;
  }
  int AssetCount(Ostra::Asset::eOsAssetType type) override {
    return type == AssetSound ? static_cast<int>(entries.size()) : 0;
  }
  Vek::Strings::XMLElement* AssetElement(Ostra::Asset::eOsAssetType, int) override { return nullptr; }
  void SetAsset(Ostra::Asset::eOsAssetType type, int index, OsAsset* asset) override {
    if (type == AssetSound && InRange(index)) entries[static_cast<std::size_t>(index)].object = asset;
  }
  const char* AssetAttribute(Ostra::Asset::eOsAssetType type, int index, const char* attribute) override {
    if (type != AssetSound || !InRange(index) || std::string(attribute) != "File") return "";
    return entries[static_cast<std::size_t>(index)].file.c_str();
  }
  std::uint32_t IdOf(int index) {
    auto* s = dynamic_cast<OsAssetSound*>(Asset(AssetSound, index));
    return s ? s->SoundId() : 0;
  }
  std::vector<Entry> entries;

 private:
  bool InRange(int index) const { return index >= 0 && static_cast<std::size_t>(index) < entries.size(); }
};

// Application files in a folder of the test's own.
class FolderStorage : public Vek::Service::ServiceImpl<Vek::Gamebase::IValueStorage> {
 public:
  explicit FolderStorage(std::string folder) : folder_(std::move(folder)) {}
  const char* UserFile(const char* name) override { return AppFile(name); }
  const char* AppFile(const char* name) override {
    last_ = folder_ + "/" + name;
    return last_.c_str();
  }

 private:
  std::string folder_, last_;
};

// Counts its own destruction.
class WatchedAsset : public OsAssetSound {
 public:
  explicit WatchedAsset(int* gone) : gone_(gone) {}
  ~WatchedAsset() override { ++*gone_; }

 private:
  int* gone_;
};

class SoundAssets : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    folder = std::filesystem::path(::testing::TempDir()) / ("sound_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    storage = std::make_unique<FolderStorage>(AppFolder());
  }
  void TearDown() override {
    SoundFixture::TearDown();
    environment.RemoveService("AssetLoader");
    environment.RemoveService("ValueStorage");
    std::filesystem::remove_all(folder);
  }
  void WriteWave(const std::string& name, std::size_t frames) {
    std::ofstream(folder / name, std::ios::binary)
        << SoundTest::Wave(1, 22050, 16, SoundTest::Samples16(std::vector<std::int16_t>(frames, 500)));
  }
  // The folder as the program sees it.
  std::string AppFolder() const { return Platform::ToWindowsPathA(folder.string()); }
  std::string AppFile(const std::string& name) const { return AppFolder() + "/" + name; }
  void UseLoaderAndStorage() {
    environment.SetService("AssetLoader", &loader);
    environment.SetService("ValueStorage", storage.get());
  }
  // The service started with one sound asset, "jump", of so many frames; the
  // id of its sound.
  std::uint32_t StartWithJump(std::size_t frames) {
    WriteWave("jump.wav", frames);
    loader.entries = {{"jump", "jump.wav", nullptr}};
    UseLoaderAndStorage();
    Start();
    return loader.IdOf(0);
  }
  bool ViewerSaw(const std::string& text) const {
    for (const std::string& line : viewer.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path folder;
  std::unique_ptr<FolderStorage> storage;
  SoundOnlyLoader loader;
};

TEST(OsAssetSound, AnswersItsIdForTheSoundPropertyOnly) {
  OsAssetSound asset(7);
  const struct {
    const char* name;
    bool answers;
  } cases[] = {{"Sound", true}, {"sound", true}, {"SOUND", true}, {"Sounds", false}, {"", false}, {nullptr, false}};
  for (const auto& c : cases)
    EXPECT_EQ(asset.Get(c.name), c.answers ? reinterpret_cast<void*>(std::uintptr_t{7}) : nullptr)
        << (c.name ? c.name : "(null)");
  EXPECT_FALSE(asset.Release());
}

TEST_F(SoundAssets, SetUpLoadsEverySoundAssetAndReportsTheOnesThatFail) {
  WriteWave("jump.wav", 100);
  WriteWave("land.wav", 300);
  int gone = 0;
  loader.entries = {{"jump", "jump.wav", nullptr}, {"lost", "missing.wav", nullptr}, {"land", "land.wav", nullptr}};
  loader.entries[2].object = new WatchedAsset(&gone);
  UseLoaderAndStorage();
  Start();

  EXPECT_NE(loader.IdOf(0), 0u);
  EXPECT_EQ(loader.Asset(AssetSound, 1), nullptr);  // left as it was
  EXPECT_NE(loader.IdOf(2), 0u);
  EXPECT_EQ(gone, 1);  // the earlier object of "land" was replaced
  EXPECT_EQ(sound.SoundCount(), 2u);
  EXPECT_TRUE(ViewerSaw("OsSound: Failed to load wave asset " + AppFile("missing.wav")));
  const auto general = logger.Of("Sound.General");
  EXPECT_NE(std::find(general.begin(), general.end(), "Loaded " + AppFile("jump.wav")), general.end());

  // Release destroys the objects and clears the entries; the sounds go with
  // the service.
  sound.Release();
  EXPECT_EQ(loader.Asset(AssetSound, 0), nullptr);
  EXPECT_EQ(loader.Asset(AssetSound, 2), nullptr);
}

TEST_F(SoundAssets, ReleaseAssetsKeepsTheSoundsLoaded) {
  const std::uint32_t id = StartWithJump(100);
  ASSERT_NE(id, 0u);
  sound.ReleaseAssets();
  EXPECT_EQ(loader.Asset(AssetSound, 0), nullptr);
  EXPECT_TRUE(sound.Play(id, 0));
}

// An earlier object's destructor takes the loader away (its owner removes it
// from the environment, then destroys it) while the service loads the sound
// assets or releases them: the walk ends there and touches nothing of it.
TEST_F(SoundAssets, AnAssetsDestructorMayDestroyTheLoader) {
  WriteWave("jump.wav", 100);
  WriteWave("land.wav", 300);
  class TakingTheLoader : public OsAssetSound {
   public:
    TakingTheLoader(Vek::Service::Environment& environment, SoundOnlyLoader* doomed, int& gone)
        : environment_(environment), doomed_(doomed), gone_(gone) {}
    ~TakingTheLoader() override {
      ++gone_;
      environment_.RemoveService("AssetLoader");
      delete doomed_;
    }

   private:
    Vek::Service::Environment& environment_;
    SoundOnlyLoader* doomed_;
    int& gone_;
  };
  for (const bool loading : {true, false}) {
    SCOPED_TRACE(loading ? "the set-up's load" : "the release");
    auto* doomed = new SoundOnlyLoader;
    int gone = 0;
    doomed->entries = {{"jump", "jump.wav", nullptr}, {"land", "land.wav", new WatchedAsset(&gone)}};
    environment.SetService("ValueStorage", storage.get());
    if (loading) {
      doomed->entries[0].object = new TakingTheLoader(environment, doomed, gone);
      environment.SetService("AssetLoader", doomed);
      Start();
    } else {
      environment.SetService("AssetLoader", doomed);
      Start();
      ASSERT_NE(doomed->IdOf(0), 0u);
      delete doomed->entries[0].object;
      doomed->entries[0].object = new TakingTheLoader(environment, doomed, gone);
      sound.ReleaseAssets();
    }
    EXPECT_EQ(gone, 2);  // and land's first object, replaced by the load or gone with the loader
    EXPECT_EQ(environment.GetService("AssetLoader"), nullptr);
    sound.Release();
  }
}

TEST_F(SoundAssets, WithoutAnAssetLoaderThereIsNothingToDo) {
  Start();
  EXPECT_EQ(sound.SoundCount(), 0u);
  sound.ReleaseAssets();
  EXPECT_TRUE(sound.Release());
}

TEST_F(SoundAssets, AppPathAsksTheValueStorageElseUsesTheApplicationFolder) {
  Start();
  EXPECT_EQ(std::string(sound.AppPath("a.wav").CStr()), Misc::AppFilePath("%s", "a.wav").CStr());
  EXPECT_EQ(logger.Of("OsSoundBase"), std::vector<std::string>{"DXSound::AppPath no storage"});
  environment.SetService("ValueStorage", storage.get());
  EXPECT_EQ(std::string(sound.AppPath("a.wav").CStr()), AppFile("a.wav"));
  // A name holding a conversion is a name, not a format.
  environment.RemoveService("ValueStorage");
  EXPECT_EQ(std::string(sound.AppPath("100%s.wav").CStr()), Misc::AppFilePath("%s", "100%s.wav").CStr());
}

TEST_F(SoundAssets, EventsFindSoundsByAssetName) {
  const std::uint32_t jump = StartWithJump(22050);
  const std::uint32_t other = Constant(100, 44100);
  ASSERT_NE(jump, 0u);

  queue.QueueEvent("Sound.Play", "jump", static_cast<std::intptr_t>(other), 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_TRUE(sound.IsPlaying(jump));
  EXPECT_FALSE(sound.IsPlaying(other));

  // A named stop stops that sound and nothing more.
  ASSERT_TRUE(sound.Play(other, 0));
  queue.QueueEvent("Sound.Stop", "jump", static_cast<std::intptr_t>(other), 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_FALSE(sound.IsPlaying(jump));
  EXPECT_TRUE(sound.IsPlaying(other));

  // A name the loader lacks: the line, then the first parameter.
  viewer.Clear();
  queue.QueueEvent("Sound.Stop", "fall", static_cast<std::intptr_t>(other), 0, 0, 0);
  queue.QueueEvent("Sound.Loop", "fall", static_cast<std::intptr_t>(jump), 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_TRUE(ViewerSaw("OsSound: Stop Asset Sound fall not found"));
  EXPECT_TRUE(ViewerSaw("OsSound: Loop/Play Asset Sound fall not found"));
  EXPECT_FALSE(sound.IsPlaying(other));
  EXPECT_TRUE(sound.IsPlaying(jump));
}

TEST_F(SoundAssets, EventsWithoutAnAssetLoaderUseTheFirstParameter) {
  Start();
  const std::uint32_t id = Constant(100, 44100);
  queue.QueueEvent("Sound.Play", "jump", static_cast<std::intptr_t>(id), 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_TRUE(ViewerSaw("OsSound: Loop/Play Asset Sound jump without Asset Loader!"));
  EXPECT_TRUE(sound.IsPlaying(id));
  queue.QueueEvent("Sound.Stop", "jump", static_cast<std::intptr_t>(id), 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_TRUE(ViewerSaw("OsSound: Stop Asset Sound jump without Asset Loader!"));
  EXPECT_FALSE(sound.IsPlaying(id));
}

}  // namespace
