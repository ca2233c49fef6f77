// The framework's settings chunk and its reaction to setting changes.
#include "devices/DXSound.h"
#include "tests/gamebase/FrameworkTestSupport.h"
#include "tests/gamebase/GamebaseTestSupport.h"
#include "tests/support/RefusingStreams.h"

namespace {

using FrameworkTest::FrameworkFixture;
using GamebaseTest::Bytes;

// The tests compare raw bytes: Saved gives the chunk the framework writes, Chunk wraps hand-made
// data in a head, and Load feeds either of them back. A change to the order or width of a stored
// field therefore shows up here as a mismatch.
class FrameworkSettings : public FrameworkFixture {
 protected:
  // The size is passed along with the pointer because the chunk is full of zero bytes, at which a
  // plain C string would end. A refused save is noted with EXPECT, as ASSERT cannot be used in a
  // function that returns a value.
  std::string Saved() {
    ByteBuffer buffer;
    MemoryStream out(buffer, 2);
    EXPECT_TRUE(app->SaveSettings(out));
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
  }
  bool Load(const std::string& bytes) {
    MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    return app->LoadSettings(in);
  }
  // A settings chunk around the data.
  static std::string Chunk(const std::string& data, std::uint16_t id = 0xF100) {
    // The head is six bytes, low byte first: two for the id, four for the size of the data alone.
    // With the default id and 300 bytes of data it reads 00 F1 2C 01 00 00.
    std::string out;
    out.push_back(static_cast<char>(id & 0xFF));
    out.push_back(static_cast<char>(id >> 8));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((data.size() >> (8 * i)) & 0xFF));
    return out + data;
  }
};

TEST_F(FrameworkSettings, TheChunkHoldsEveryFieldInOrder) {
  // Bound in descending order, so the ascending ids expected below cannot come from the order of
  // the calls.
  app->SetBinding(5, 50);
  app->SetBinding(3, 30);
  app->SetVarI("FX.Volume", 70);
  app->SetVarI("Music.Volume", 60);
  app->InputLibraryName() = "In.dll";
  app->SoundLibraryName() = "S.dll";
  app->MusicLibraryName() = "M.dll";
  app->SpareLibraryName() = "";
  app->DisplayMode() = {640, 480, 16, true};
  app->SetOptionFlag(true);
  app->WindowRect() = {10, 20, 110, 70};
  app->WindowMode() = {320, 200, 8, false};
  // The window rectangle is stored as left, top, width and height, so the corners 10, 20, 110, 70
  // become 10, 20, 100, 50. The two ones in a row are the display mode's full screen flag and the
  // option flag.
  const std::string expected = Chunk(Bytes()
                                         .U32(2)
                                         .U32(3)
                                         .U32(30)
                                         .U32(5)
                                         .U32(50)  // ids ascending
                                         .U32(70)
                                         .U32(60)
                                         .Str("In.dll")
                                         .Str("S.dll")
                                         .Str("M.dll")
                                         .Str("")
                                         .U32(640)
                                         .U32(480)
                                         .U32(16)
                                         .U32(1)
                                         .U32(1)
                                         .U32(10)
                                         .U32(20)
                                         .U32(100)
                                         .U32(50)
                                         .U32(320)
                                         .U32(200)
                                         .Text());
  EXPECT_EQ(Saved(), expected);
}

// Settings saved into a stream that refuses some of the chunk, or all of
// it, are not saved, and the framework says so.
TEST_F(FrameworkSettings, SaveSettingsAnswersWhetherTheStreamTookTheWholeChunk) {
  for (std::uint32_t id = 0; id < 16; ++id) app->SetBinding(id, 100 + id);
  app->InputLibraryName() = "In.dll";
  // The lambda passes on the answer of SaveSettings unchanged, since that answer is what is being
  // tested.
  TestStreams::ExpectRefusedEverywhere([&](IIOStream& out) { return app->SaveSettings(out); });
}

TEST_F(FrameworkSettings, AWindowRectOfExtremeCornersSavesAsItWasLoaded) {
  // The size is stored as Right - Left in 32 bits; corners far apart (as a
  // damaged chunk may give) wrap there instead of overflowing.
  app->WindowRect() = {-2000000000, 2000000000, 2000000000, -2000000000};
  // The width, 4000000000, reads as -294967296 in signed 32 bits; adding it to the left edge wraps
  // back to 2000000000. The height wraps to 294967296 and leads from 2000000000 to -2000000000 the
  // same way. A negative size must thus not count as an empty one, or the display mode would
  // replace the rectangle.
  const std::string bytes = Saved();
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(app->WindowRect().Left, -2000000000);
  EXPECT_EQ(app->WindowRect().Right, 2000000000);
  EXPECT_EQ(app->WindowRect().Top, 2000000000);
  EXPECT_EQ(app->WindowRect().Bottom, -2000000000);
  EXPECT_EQ(Saved(), bytes);
}

TEST_F(FrameworkSettings, ARoundTripRestoresTheSettings) {
  app->SetBinding(5, 50);
  app->SetVarI("FX.Volume", 70);
  app->SetVarI("Music.Volume", 60);
  app->SoundLibraryName() = "S.dll";
  app->DisplayMode() = {640, 480, 16, true};
  app->SetOptionFlag(true);
  // The negative left edge checks that positions keep their sign: the width is stored as 120, and
  // -10 + 120 gives 110 again.
  app->WindowRect() = {-10, 20, 110, 70};
  app->WindowMode() = {320, 200, 8, false};
  const std::string bytes = Saved();

  FrameworkTest::TestApp other;
  // These values differ from the saved window mode in all four members, so it shows which ones
  // loading replaces.
  other.WindowMode() = {1, 1, 24, true};
  MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
  ASSERT_TRUE(other.LoadSettings(in));
  EXPECT_EQ(other.KeyBinding(5), 50u);
  EXPECT_EQ(other.FxVolume(), 70);
  EXPECT_EQ(other.MusicVolume(), 60);
  // A volume is held both as the framework's own value and as a variable, and a successful load
  // has to set the two alike.
  EXPECT_EQ(other.GetVarI("FX.Volume"), 70);
  EXPECT_EQ(other.GetVarI("Music.Volume"), 60);
  EXPECT_EQ(other.SoundLibraryName(), Vek::string("S.dll"));
  EXPECT_EQ(other.DisplayMode().Width, 640);
  EXPECT_EQ(other.DisplayMode().Depth, 16);
  EXPECT_TRUE(other.DisplayMode().FullScreen);
  EXPECT_TRUE(other.OptionFlag());
  EXPECT_EQ(other.WindowRect().Left, -10);
  EXPECT_EQ(other.WindowRect().Right, 110);
  EXPECT_EQ(other.WindowRect().Bottom, 70);
  // The window mode's depth and flag are not stored: they stay.
  EXPECT_EQ(other.WindowMode().Width, 320);
  EXPECT_EQ(other.WindowMode().Height, 200);
  EXPECT_EQ(other.WindowMode().Depth, 24);
  EXPECT_TRUE(other.WindowMode().FullScreen);
  EXPECT_EQ(Saved(), bytes);  // the first framework is unchanged
}

TEST_F(FrameworkSettings, EmptyWindowSizesFallBackToTheDisplayMode) {
  // The rectangle has a height of 9 but no width. One empty side is enough to drop it whole,
  // position included, so 5, 6 and 9 all give way to 0, 0, 800, 600.
  const std::string data = Bytes()
                               .U32(0)
                               .U32(50)
                               .U32(40)
                               .Str("")
                               .Str("")
                               .Str("")
                               .Str("")
                               .U32(800)
                               .U32(600)
                               .U32(32)
                               .U32(1)
                               .U32(0)
                               .U32(5)
                               .U32(6)
                               .U32(0)
                               .U32(9)  // width 0
                               .U32(0)
                               .U32(0)  // window mode width 0
                               .Text();
  app->WindowMode() = {1, 2, 3, false};
  ASSERT_TRUE(Load(Chunk(data)));
  EXPECT_EQ(app->WindowRect().Left, 0);
  EXPECT_EQ(app->WindowRect().Top, 0);
  EXPECT_EQ(app->WindowRect().Right, 800);
  EXPECT_EQ(app->WindowRect().Bottom, 600);
  EXPECT_EQ(app->WindowMode().Width, 800);
  // The fallback takes the depth along, 32 in place of 3, unlike a stored size, which leaves the
  // depth alone. Full screen is not taken from the display mode.
  EXPECT_EQ(app->WindowMode().Depth, 32);
  EXPECT_FALSE(app->WindowMode().FullScreen);
}

TEST_F(FrameworkSettings, ShortOrForgedDataReadsAsZeros) {
  // The heads are well formed here; only the data inside is short. A value cut in the middle
  // counts as 0, not as the part that is there. An impossible pair count gives up everything after
  // it, even the pair that is present, while an overlong name leaves the volumes read before it
  // intact.
  const struct {
    const char* what;
    std::string data;
    std::uint32_t binding7;
    std::int32_t fx;
  } cases[] = {
      {"cut inside the volumes", Bytes().U32(1).U32(7).U32(70).Raw("\x28\x00").Text(), 70, 0},
      {"more pairs announced than held", Bytes().U32(0x7FFFFFFF).U32(7).U32(70).U32(40).Text(), 0, 0},
      {"a name longer than the data", Bytes().U32(0).U32(40).U32(50).U32(0xFFFFFFF0).Raw("Sound").Text(), 0, 40},
      {"nothing at all", "", 0, 0},
  };
  for (const auto& c : cases) {
    // Bound anew for each case, so an expected 0 proves that loading clears old bindings even when
    // the data names none.
    app->SetBinding(7, 1);
    ASSERT_TRUE(Load(Chunk(c.data))) << c.what;
    EXPECT_EQ(app->KeyBinding(7), c.binding7) << c.what;
    EXPECT_EQ(app->FxVolume(), c.fx) << c.what;
    EXPECT_EQ(app->InputLibraryName(), Vek::string()) << c.what;
    EXPECT_FALSE(app->DisplayMode().FullScreen) << c.what;
    // The missing width falls back to the display mode, whose own width was read as 0 too.
    EXPECT_EQ(app->WindowRect().Right, 0) << c.what;
  }
}

TEST_F(FrameworkSettings, AnotherChunkIsRefusedWithTheDefaultsReset) {
  app->SetBinding(7, 1);
  app->SetVarI("FX.Volume", 20);
  // The reset comes before the refusal, so a caller that gets false has already lost its bindings
  // and volumes and cannot carry on with the old ones.
  EXPECT_FALSE(Load(Chunk(Bytes().U32(0).Text(), 0xF101)));
  EXPECT_EQ(app->KeyBinding(7), 0u);
  EXPECT_EQ(app->FxVolume(), 100);
  EXPECT_EQ(app->MusicVolume(), 80);
  EXPECT_EQ(app->GetVarI("FX.Volume"), 20);  // not handed on
  EXPECT_FALSE(Load("\x00\xF1\x10"));        // cut inside the head
}

TEST_F(FrameworkSettings, LibraryNamesFromTheSettingsAreBareFileNames) {
  // A name with a backslash, a drive or a slash is dropped whole, not shortened to its last part.
  // That does not fail the load: the fourth name is still read, and the fields after it are simply
  // absent.
  const std::string data = Bytes()
                               .U32(0)
                               .U32(100)
                               .U32(80)
                               .Str("..\\InputPlug.dll")
                               .Str("C:\\evil\\SoundPlug.dll")
                               .Str("sub/OggPlug.dll")
                               .Str("Fine.dll")
                               .Text();
  ASSERT_TRUE(Load(Chunk(data)));
  EXPECT_EQ(app->InputLibraryName(), Vek::string());
  EXPECT_EQ(app->SoundLibraryName(), Vek::string());
  EXPECT_EQ(app->MusicLibraryName(), Vek::string());
  EXPECT_EQ(app->SpareLibraryName(), Vek::string("Fine.dll"));
}

TEST_F(FrameworkSettings, VolumeAndLanguageChangesApplyAtOnce) {
  // The plug-in has to be loaded before the volume changes, as the test reads the device's volume
  // to see that the change reached it.
  ASSERT_NE(app->LoadSoundPlugin("SoundPlug.dll"), nullptr);
  app->SetVarI("FX.Volume", 40);
  EXPECT_EQ(DXSound::Instance().MasterVolume(1), 40u);
  EXPECT_EQ(app->FxVolume(), 40);
  app->SetVarI("GUI.Language", 12);
  EXPECT_EQ(app->Texts().Language(), 12u);
  // A variable the framework does not react to must leave the volume as it was.
  app->SetVarI("Other", 5);
  EXPECT_EQ(app->FxVolume(), 40);
  // Resetting the bindings also puts the volumes back to their defaults, so the framework's 100
  // and the device's 40 differ afterwards.
  app->ResetBindings();
  EXPECT_EQ(app->FxVolume(), 100);
  EXPECT_EQ(DXSound::Instance().MasterVolume(1), 40u);  // the plug-ins are not told
}

}  // namespace
