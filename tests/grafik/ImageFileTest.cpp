// Image and palette files on disk, and TGA files written by ImageMagick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Grafik/Image.h"
#include "platform/Errors.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/ViewerLog.h"
#include "tests/support/HostFiles.h"
#include "tests/support/Programs.h"

using Platform::Test::TempFolder;
using Vek::Graphic::Image;

namespace {

using TestFiles::ReadHostFile;

// An image whose pixels all differ, with some of the transparent colour.
Image Patterned(unsigned depth) {
  // The image is 7 by 5 with user value 0 and transparent colour 0, so zero bytes later count as
  // transparent.
  Image image(7, 5, depth, 0, 0);
  const uint64_t bytes = image.DataSize();
  // Since 37 is odd, the byte values repeat only after 256 steps. The largest image used here, 7 *
  // 5 * 4 = 140 bytes at 32 bits, therefore holds no byte twice before the first row is cleared.
  for (uint64_t i = 0; i < bytes; ++i) image.GetData()[i] = static_cast<uint8_t>(i * 37 + 11);
  // This has to follow the fill, which would overwrite it. It gives the run list one wholly
  // transparent row beside rows with visible pixels.
  std::memset(image.GetData(), 0, image.LineSize());  // a transparent first row
  return image;
}

TEST(ImageFile, NativeFilesRoundTripForEveryType) {
  TempFolder folder;
  // With an empty host path, "/image.igf" below would name a file in the root directory.
  ASSERT_FALSE(folder.Host().empty());
  Palette palette(16);
  // Only the last of the sixteen entries has a colour, so its place in the file shows whether the
  // entries before it were written in full.
  palette.SetColor(15, 1, 2, 3);
  const unsigned depths[] = {1, 2, 4, 8, 15, 16, 24, 32};
  // Pairs the optional parts of a native file with the type number that announces them: 1 for
  // pixels alone, 5 with a run list, 6 with a palette, 7 with both.
  struct Type {
    bool runList;
    const Palette* palette;
    uint8_t number;
  };
  const Type types[] = {{false, nullptr, 1}, {true, nullptr, 5}, {false, &palette, 6}, {true, &palette, 7}};
  for (unsigned depth : depths) {
    for (const Type& t : types) {
      Image image = Patterned(depth);
      // Images below 8 bits get no run list. Saved as type 5 or 7 they still carry the list's four
      // size bytes, with nothing after them.
      if (depth >= 8) {
        ASSERT_GT(image.Compress(true), 0u);
      }
      const std::string name = folder.Windows("image.igf");
      ASSERT_TRUE(image.Save(name.c_str(), t.runList, t.palette));

      // The file is written through its Windows name and read back through the host path, so the
      // bytes are checked without the image's own reader.
      const std::string bytes = ReadHostFile(folder.Host() + "/image.igf");
      ASSERT_GE(bytes.size(), 14u);
      EXPECT_EQ(static_cast<uint8_t>(bytes[0]), t.number);
      EXPECT_EQ(static_cast<uint8_t>(bytes[1]), depth);
      const size_t list = t.runList ? 4 + image.CompressListSize() : 0;
      // The header takes 14 bytes, a list is preceded by a 4-byte size, and a palette is one byte
      // plus 256 * 3. At 16 bits, type 1 gives 14 + 70 = 84 bytes and type 6 gives 84 + 769 = 853.
      EXPECT_EQ(bytes.size(), 14 + image.DataSize() + list + (t.palette ? 769 : 0));
      if (t.palette) {
        // Sixteen entries written as 256: the last 240 black.
        const std::string entries = bytes.substr(bytes.size() - 768);
        // Entry 15 starts at 15 * 3 = 45. The sixteen real entries end at byte 48, which leaves
        // 240 * 3 = 720 zero bytes.
        EXPECT_EQ(entries.substr(45, 3), std::string("\x01\x02\x03", 3));
        EXPECT_EQ(entries.substr(48), std::string(720, '\0'));
      }

      // Size, depth, user value and transparent colour all start out different from the file's, so
      // a field that Load left alone would show, except the depth in the 8-bit round.
      Image loaded(1, 1, 8, 5, 5);
      ASSERT_TRUE(loaded.Load(name.c_str())) << depth << " type " << int(t.number);
      EXPECT_EQ(loaded.GetDepth(), depth);
      EXPECT_EQ(loaded.GetWidth(), 7u);
      EXPECT_EQ(loaded.GetHeight(), 5u);
      EXPECT_EQ(loaded.GetTransparentColor(), 0u);
      EXPECT_EQ(loaded.GetUserValue(), 0);
      EXPECT_EQ(std::memcmp(loaded.GetData(), image.GetData(), image.DataSize()), 0);
      if (t.runList && depth >= 8) {
        // Must stop the test on a mismatch, because the memcmp below reads this many bytes from
        // both lists.
        ASSERT_EQ(loaded.CompressListSize(), image.CompressListSize());
        EXPECT_EQ(std::memcmp(loaded.CompressList(), image.CompressList(), image.CompressListSize()), 0);
      } else {
        // Two cases end here: a file saved without a list, even if the saved image had one, and a
        // shallow image whose announced list is empty.
        EXPECT_EQ(loaded.CompressList(), nullptr);
      }
      Image constructed(name.c_str());
      EXPECT_EQ(constructed.GetDepth(), depth);
    }
  }
}

TEST(ImageFile, MissingFilesAreReported) {
  TempFolder folder;
  TestViewer::ViewerLog viewer;
  // The log has to be open before the first failing call, since its lines are compared in full at
  // the end.
  ASSERT_TRUE(viewer.Open());
  // The directory "none" does not exist either, so saving fails as well as loading.
  const std::string missing = folder.Windows("none/none.igf");
  Image image(2, 2, 8);
  EXPECT_FALSE(image.Load(missing.c_str()));
  EXPECT_FALSE(image.Save(missing.c_str(), false));
  EXPECT_FALSE(image.LoadBTN(missing.c_str(), 16));
  EXPECT_FALSE(image.LoadTGA(missing.c_str()));
  Palette palette;
  EXPECT_FALSE(palette.Load(missing.c_str()));
  EXPECT_FALSE(palette.LoadPAL(missing.c_str()));
  EXPECT_FALSE(palette.Save(missing.c_str()));
  const std::vector<std::string> expected = {
      "Error: Image.Load Could'nt load " + missing + ".\n",
      "Fehler: Image.Save Could'nt save " + missing + ".\n",
      "Fehler: Image.LoadBTN Could'nt load " + missing + ".\n",
      "Fehler: Image.LoadTGA Could'nt load " + missing + ".\n",
      "Fehler: Palette.Load Could'nt load " + missing + ".\n",
      "Fehler: Palette.LoadPAL Could'nt load " + missing + ".\n",
      "Fehler: Palette.Save Could'nt save " + missing + ".\n",
  };
  // The comparison is exact: one line per failed call, in the order of the calls above.
  EXPECT_EQ(viewer.Lines(), expected);
  // A constructor has no result to return, so depth 0 is how a caller sees that loading failed. It
  // runs after the log comparison and cannot add a line to it.
  EXPECT_EQ(Image(missing.c_str()).GetDepth(), 0u);
}

// An image is saved whole or not at all: a save the disk has no room for
// says so and leaves the file it was to replace as it was.
TEST(ImageFile, AFailedSaveKeepsTheFileBeforeAndSaysSo) {
  TempFolder folder;
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  Palette palette(256);
  const std::string name = folder.Windows("shot.igf");
  // The old file is an 8-bit image and the failing save a 16-bit one, so a partial replacement
  // could not pass for the old contents.
  ASSERT_TRUE(Patterned(8).Save(name.c_str(), false, &palette));
  const std::string before = ReadHostFile(folder.Host() + "/shot.igf");
  // Drops whatever the first save logged; only the failing save may account for the line checked
  // at the end.
  viewer.Clear();
  // The disk fills after the header: the writer itself does not see it.
  Platform::Faults::Fail("WriteFile", ERROR_DISK_FULL, Platform::Faults::kAlways, 3);
  EXPECT_FALSE(Patterned(16).Save(name.c_str(), false, &palette));
  // The error code has to be read before other calls get a chance to change it, hence ahead of
  // ClearAll and the file checks.
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << "the reason outlives the log line";
  Platform::Faults::ClearAll();
  EXPECT_EQ(ReadHostFile(folder.Host() + "/shot.igf"), before);
  // The folder lists just the one name, so the failed save leaves no partly written file beside
  // it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.igf"});
  const std::vector<std::string> said = {"Fehler: Image.Save Could'nt save " + name + ".\n"};
  EXPECT_EQ(viewer.Lines(), said);
}

// Each file writer of the graphics replaces its file whole: where the disk
// takes only the first bytes, or the host refuses to let the file grow past a
// limit, the save answers false with the reason and the old file stays.
TEST(ImageFile, EveryWriterKeepsTheOldFileWhenTheDiskRefuses) {
  // Each saves a small version of its file, or a large one.
  const struct {
    const char* what;
    // Builds the object and saves it under the name, and returns the writer's own answer. The
    // lambdas below capture nothing, which lets them convert to this plain function pointer.
    bool (*save)(const std::string& name, bool large);
  } writers[] = {
      {"a font",
       [](const std::string& name, bool large) {
         Vek::Font font(false);
         // Two letters or 64, each with 8 * 12 * 2 = 192 bytes of pixels that start at a different
         // value for each code.
         for (unsigned code = 0; code < (large ? 64u : 2u); ++code) {
           auto* letter = new Image(8, 12, 16, 0, 0);
           for (uint64_t i = 0; i < letter->DataSize(); ++i) letter->GetData()[i] = static_cast<uint8_t>(code + i);
           font.SetLetter(code, letter);
         }
         return font.Save(name.c_str());
       }},
      {"a palette",
       [](const std::string& name, bool large) {
         // By the palette layout, 16 entries make 6 + 48 = 54 bytes and 256 make 774, the one
         // under the limit below and the other over it.
         Palette palette(large ? 256 : 16);
         for (int i = 0; i < palette.Entries(); ++i)
           palette.SetColor(static_cast<unsigned>(i), static_cast<uint8_t>(i), 1, static_cast<uint8_t>(255 - i));
         return palette.Save(name.c_str());
       }},
      {"an image",
       [](const std::string& name, bool large) {
         Palette palette(256);
         // The small file takes 14 + 35 + 769 = 818 bytes, the large one 14 + 2400 + 769 = 3183.
         // The small one may exceed the limit because it is saved without one.
         return (large ? Image(40, 30, 16, 0, 0) : Patterned(8)).Save(name.c_str(), false, &palette);
       }},
  };
  constexpr rlim_t kLimit = 300;  // below every large version
  TempFolder folder;
  ASSERT_FALSE(folder.Host().empty());
  const std::string name = folder.Windows("file.dat");
  const std::string host = folder.Host() + "/file.dat";
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.what);
    ASSERT_TRUE(writer.save(name, false));
    const std::string before = ReadHostFile(host);
    // Saving the large version once without hindrance shows that it can succeed and that it really
    // exceeds the limit. Otherwise the refusals below would prove nothing. The small version is
    // then put back as the old file.
    ASSERT_TRUE(writer.save(name, true));
    ASSERT_GT(ReadHostFile(host).size(), kLimit);
    ASSERT_TRUE(writer.save(name, false));

    // The disk fills after the first write.
    Platform::Faults::Fail("WriteFile", ERROR_DISK_FULL, Platform::Faults::kAlways, 1);
    // Clearing the code first means that the reason found afterwards was set by this save and is
    // not left over.
    SetLastError(0);
    EXPECT_FALSE(writer.save(name, true));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    Platform::Faults::ClearAll();
    EXPECT_EQ(ReadHostFile(host), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"file.dat"});

    // A program of its own, which the host holds to a file-size limit.
    TestPrograms::Programs programs;
    // The limit is set inside the child, so the test's own process can go on writing files of any
    // size for the next writer. The child reports through its exit code, as it has no part in the
    // test's assertions.
    const pid_t program = programs.Start([&] {
      if (!TestPrograms::LimitFileSize(kLimit)) return 1;
      SetLastError(0);
      if (writer.save(name, true)) return 2;
      // The host's limit must come through as its own reason, distinct from the full disk above.
      return GetLastError() == ERROR_FILE_TOO_LARGE ? 0 : 3;
    });
    ASSERT_GT(program, 0);
    // Waiting comes before the file is read, so the child has finished with it.
    EXPECT_EQ(programs.Wait(program), 0) << "1: no limit; 2: answered true; 3: another reason";
    EXPECT_EQ(ReadHostFile(host), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"file.dat"});
  }
}

TEST(ImageFile, BTNFiles) {
  TempFolder folder;
  // Little-endian 16-bit values: width 2, height 1, then the pixels 0x7C00 and 0x001F. The
  // explicit length 8 is needed because the string contains zero bytes.
  ASSERT_TRUE(folder.WriteFile("b.btn", std::string("\x02\x00\x01\x00\x00\x7C\x1F\x00", 8)));
  Image image(1, 1, 8);
  ASSERT_TRUE(image.LoadBTN(folder.Windows("b.btn").c_str(), 16));
  // The caller asks for 16 bits and gets an image of depth 15.
  EXPECT_EQ(image.GetDepth(), 15u);
  EXPECT_EQ(image.GetPixel(0, 0), 0x7C00u);
  EXPECT_EQ(image.GetPixel(1, 0), 0x001Fu);
}

TEST(ImageFile, PaletteFiles) {
  TempFolder folder;
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  const std::string name = folder.Windows("p.pal");
  // The header, then the palette's own entries; the reader fills its 256
  // entries from them and leaves the rest black.
  const struct {
    // The size follows as 6 + 3 * entries: 16 give 54, 300 give 906, and an empty palette leaves
    // the bare 6-byte header.
    int entries;
    size_t size;
  } sizes[] = {{16, 54}, {256, 774}, {0, 6}, {300, 906}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.entries);
    Palette saved(c.entries);
    // The casts wrap the values to a byte, so palettes of 256 and 300 entries can use the same
    // formula.
    for (int i = 0; i < c.entries; ++i)
      saved.SetColor(static_cast<unsigned>(i), static_cast<uint8_t>(i + 1), 20, static_cast<uint8_t>(200 - i));
    ASSERT_TRUE(saved.Save(name.c_str()));
    const std::string bytes = ReadHostFile(folder.Host() + "/p.pal");
    EXPECT_EQ(bytes.size(), c.size);
    // The header is the same for all four sizes. The reader therefore has to learn from the file's
    // length how many entries follow.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x04\x08\x00\x03\x00\x00", 6));
    // Starting from two entries shows that Load itself sets the count to 256.
    Palette loaded(2);
    ASSERT_TRUE(loaded.Load(name.c_str()));
    ASSERT_EQ(loaded.Entries(), 256);
    for (unsigned i = 0; i < 256; ++i) {
      // For 16 saved entries, index 16 onwards must be black. For 300, all 256 are kept and the
      // last 44 are dropped.
      const bool kept = static_cast<int>(i) < c.entries;
      ASSERT_EQ(loaded.Red(i), kept ? saved.Red(i) : 0) << i;
      ASSERT_EQ(loaded.Green(i), kept ? 20 : 0) << i;
      ASSERT_EQ(loaded.Blue(i), kept ? saved.Blue(i) : 0) << i;
    }
    // Just this size comes back with the count it was saved with, so a comparison of whole
    // palettes fits here alone.
    if (c.entries == 256) {
      EXPECT_EQ(loaded, saved);
    }
  }
  Palette loaded(2);

  // Differs from the header checked above in its second byte, 0x10 for 0x08; the length is that of
  // a full palette.
  ASSERT_TRUE(folder.WriteFile("wide.pal", std::string("\x04\x10\x00\x03\x00\x00", 6) + std::string(768, 'x')));
  Palette unchanged(2);
  EXPECT_FALSE(unchanged.Load(folder.Windows("wide.pal").c_str()));
  // A refused palette keeps its old entries, unlike an image, which a failed load leaves empty.
  EXPECT_EQ(unchanged.Entries(), 2);
  // One line in total, so the saves and loads in the loop logged nothing.
  EXPECT_EQ(viewer.Lines(), std::vector<std::string>{"Fehler: Palette.Load Wrong Paletteformat.\n"});

  ASSERT_TRUE(folder.WriteFile("raw.pal", std::string(768, '\x7F')));
  ASSERT_TRUE(loaded.LoadPAL(folder.Windows("raw.pal").c_str()));
  // A raw palette has no header: blue of entry 255 is byte 767, the last in the file.
  EXPECT_EQ(loaded.Blue(255), 0x7F);
}

// The numbers of a text PPM or PGM file (P3 or P2) after its header.
std::vector<unsigned> ReadTextImage(const std::string& path, unsigned& width, unsigned& height) {
  // Comment lines are dropped before parsing, because a '#' between the header numbers would stop
  // the extraction. Only lines that begin with '#' are recognised.
  std::stringstream text;
  for (std::istringstream lines(ReadHostFile(path)); lines;) {
    std::string line;
    std::getline(lines, line);
    if (!line.empty() && line[0] != '#') text << line << '\n';
  }
  std::string magic;
  unsigned maxValue = 0;
  // The maximum value is read just to move past it; the samples are returned unscaled.
  text >> magic >> width >> height >> maxValue;
  std::vector<unsigned> values;
  // Ends at the end of the text or at the first word that is not a number, so callers have to
  // check the count.
  for (unsigned v; text >> v;) values.push_back(v);
  return values;
}

// The shell's "command -v" exits with 0 when it finds the program, and its output is discarded.
bool HaveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

TEST(ImageFile, TGAFromImageMagick) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  TempFolder folder;
  ASSERT_FALSE(folder.Host().empty());
  // A 5 by 3 picture with every channel value different.
  std::string ppm = "P3\n5 3\n255\n";
  // Pixel 1, for example, is 17, 242, 71. Neighbours differ in all three channels, so swapped
  // channels or shifted pixels show up.
  for (unsigned i = 0; i < 15; ++i)
    ppm += std::to_string(i * 17) + " " + std::to_string(255 - i * 13) + " " + std::to_string((i * 71) % 256) + "\n";
  ASSERT_TRUE(folder.WriteFile("in.ppm", ppm));
  struct Kind {
    const char* options;
    unsigned depth;
    const char* reference;  // the same pixels as ImageMagick shows the file
  };
  const Kind kinds[] = {{"-type TrueColor", 24, "ppm"},
                        {"-alpha on -type TrueColorAlpha", 32, "ppm"},
                        {"-colorspace Gray -type Grayscale", 8, "pgm"}};
  for (const Kind& k : kinds) {
    const std::string tga = folder.Host() + "/out.tga";
    const std::string reference = folder.Host() + "/ref." + k.reference;
    // The first convert writes the TGA, the second turns it back into a text image for comparison.
    // The "&&" makes a failure of either one the result, and -auto-orient puts the rows in display
    // order whichever way the file stores them.
    const std::string command = "convert '" + folder.Host() + "/in.ppm' " + k.options + " -compress none '" + tga +
                                "' && convert '" + tga + "' -auto-orient -compress none '" + reference + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Image image(1, 1, 8);
    ASSERT_TRUE(image.LoadTGA(folder.Windows("out.tga").c_str())) << k.options;
    EXPECT_EQ(image.GetDepth(), k.depth);
    unsigned width = 0, height = 0;
    const std::vector<unsigned> expected = ReadTextImage(reference, width, height);
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    // A PGM has one number per pixel and a PPM three; alpha is absent from both and is checked
    // separately.
    const unsigned channels = k.depth == 8 ? 1 : 3;
    // Guards the indexing below, which would otherwise run past the end of a short reference.
    ASSERT_EQ(expected.size(), width * height * channels);
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        const unsigned* e = &expected[(y * width + x) * channels];
        // Packs the samples as 0xRRGGBB, the order GetPixel uses: 17, 242, 71 become 0x11F247.
        const uint32_t want = channels == 1 ? e[0] : (e[0] << 16 | e[1] << 8 | e[2]);
        const uint32_t got = image.GetPixel(x, y);
        EXPECT_EQ(channels == 1 ? got : got & 0xFFFFFF, want) << k.options << " at " << x << "," << y;
        // The source picture has no transparency, so switching alpha on makes each pixel fully
        // opaque.
        if (k.depth == 32) {
          EXPECT_EQ(got >> 24, 0xFFu);
        }
      }
    }
  }
}

TEST(ImageFile, TGAHeadersThatPromiseTooMuch) {
  TempFolder folder;
  // The TGA header is 18 bytes; fields not set below stay zero.
  std::string header(18, '\0');
  header[2] = 2;   // true colour
  header[12] = 4;  // width 4
  header[14] = 2;  // height 2
  header[16] = 24;
  header[0] = 10;  // a 10-byte image ID
  // Exactly what the header promises: 4 * 2 pixels of 3 bytes. With the 10-byte ID they start at
  // byte 28.
  const std::string pixels(24, '\x33');
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  };
  std::string rle = header;
  rle[2] = 10;
  std::string map = header;
  map[1] = 1;
  // The map alone would take 200 * 3 = 600 bytes, while the whole file has 18 + 10 + 24 = 52.
  map[5] = static_cast<char>(200);  // 200 entries of 24 bits that the file lacks
  map[7] = 24;
  const Case cases[] = {
      {"pixels after the ID", header + std::string(10, 'i') + pixels, true},
      {"one byte short", header + std::string(10, 'i') + pixels.substr(1), false},
      {"compressed", rle + std::string(10, 'i') + pixels, false},
      {"colour map beyond the end", map + std::string(10, 'i') + pixels, false},
      {"header cut off", header.substr(0, 17), false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(folder.WriteFile("t.tga", c.bytes));
    Image image(1, 1, 8);
    EXPECT_EQ(image.LoadTGA(folder.Windows("t.tga").c_str()), c.loads) << c.name;
    if (c.loads) {
      // The last pixel in both directions, so the ID was skipped and the pixel data reached to its
      // end.
      EXPECT_EQ(image.GetPixel(3, 1), 0x333333u);
    } else {
      // A refused file leaves the image without depth or buffer; the 1 by 1 image from before is
      // gone.
      EXPECT_EQ(image.GetDepth(), 0u) << c.name;
      EXPECT_EQ(image.GetData(), nullptr) << c.name;
    }
  }
  // 16-bit TGA pixels are 5-5-5.
  std::string sixteen = header;
  // Without an ID the pixels follow the header directly: 4 * 2 * 2 = 16 bytes.
  sixteen[0] = 0;
  sixteen[16] = 16;
  ASSERT_TRUE(folder.WriteFile("s.tga", sixteen + std::string(16, '\x1F')));
  Image image(1, 1, 8);
  ASSERT_TRUE(image.LoadTGA(folder.Windows("s.tga").c_str()));
  EXPECT_EQ(image.GetDepth(), 15u);
}

}  // namespace
