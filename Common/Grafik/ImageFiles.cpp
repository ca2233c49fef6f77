// The file forms of the image and palette readers and writers: each opens a
// file stream and closes it again before it returns.
#include <cassert>

#include "Common/Grafik/GfxImage.h"
#include "Common/Grafik/Palette.h"
#include "core/Debug.h"
#include "core/FileStream.h"

using Vek::IO::FileStream;

namespace {

// Opens the file in the stream mode (1 read, 2 write) and hands it to use,
// closing it again after; a file that does not open is logged as
// "<failure> <name>." and answered false.
template <typename Use>
bool WithFile(const char* fileName, int mode, const char* failure, Use use) {
  FileStream file(fileName, mode);
  if (!file.IsOpen()) {
    LogToViewer("%s %s.", failure, fileName);
    return false;
  }
  const bool done = use(file);
  file.Close();
  return done;
}

}  // namespace

namespace Vek::Graphic {

Image::Image(const char* fileName) {
  assert(fileName != nullptr);
  Load(fileName);
}

bool Image::Load(const char* fileName) {
  return WithFile(fileName, 1, "Error: Image.Load Could'nt load", [&](FileStream& file) { return Load(file); });
}

// The image replaces the file whole, or the file stays as it was: a save the
// disk has no room for (a screenshot among them) is reported as one that
// could not be made.
bool Image::Save(const char* fileName, bool withRunList, const Palette* palette) {
  const bool saved = Vek::IO::ReplaceFileWhole(Vek::string(fileName ? fileName : ""), [&](IIOStream& file) {
    return WriteNative(file, withRunList, palette);
  });
  if (!saved) LogToViewer("Fehler: Image.Save Could'nt save %s.", fileName ? fileName : "");
  return saved;
}

bool Image::LoadBTN(const char* fileName, unsigned depth) {
  return WithFile(fileName, 1, "Fehler: Image.LoadBTN Could'nt load",
                  [&](FileStream& file) { return LoadBTNAt(file, depth); });
}

bool Image::LoadTGA(const char* fileName) {
  return WithFile(fileName, 1, "Fehler: Image.LoadTGA Could'nt load", [&](FileStream& file) { return ReadTGA(file); });
}

}  // namespace Vek::Graphic

bool Palette::Load(const char* fileName) {
  return WithFile(fileName, 1, "Fehler: Palette.Load Could'nt load",
                  [&](FileStream& file) { return ReadNative(file); });
}

bool Palette::LoadPAL(const char* fileName) {
  return WithFile(fileName, 1, "Fehler: Palette.LoadPAL Could'nt load",
                  [&](FileStream& file) { return LoadPALAt(file); });
}

bool Palette::Save(const char* fileName) {
  return WithFile(fileName, 2, "Fehler: Palette.Save Could'nt save",
                  [&](FileStream& file) { return WriteNative(file); });
}
