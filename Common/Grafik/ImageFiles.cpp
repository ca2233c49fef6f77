// The file forms of the image and palette readers and writers: each reader
// opens a file stream and closes it again before it returns; each writer
// replaces its file whole.
#include <cassert>

#include "Common/Grafik/GfxImage.h"
#include "Common/Grafik/Palette.h"
#include "core/Debug.h"
#include "core/FileStream.h"

using Vek::IO::FileStream;

namespace {

// Opens the file for reading and hands it to use, closing it again after; a
// file that does not open is logged as "<failure> <name>." and answered false.
template <typename Use>
bool WithFile(const char* fileName, const char* failure, Use use) {
  FileStream file(fileName, 1);
  if (!file.IsOpen()) {
    LogToViewer("%s %s.", failure, fileName);
    return false;
  }
  const bool done = use(file);
  file.Close();
  return done;
}

// Replaces the file whole with what `write` writes, or leaves it as it was: a
// save the disk has no room for is one that could not be made, logged as
// "<failure> <name>." (the last error tells why).
template <typename Write>
bool SaveWhole(const char* fileName, const char* failure, Write write) {
  const bool saved = Vek::IO::ReplaceFileWhole(Vek::string(fileName ? fileName : ""), write);
  if (!saved) LogToViewer("%s %s.", failure, fileName ? fileName : "");
  return saved;
}

}  // namespace

namespace Vek::Graphic {

Image::Image(const char* fileName) {
  assert(fileName != nullptr);
  Load(fileName);
}

bool Image::Load(const char* fileName) {
  return WithFile(fileName, "Error: Image.Load Could'nt load", [&](FileStream& file) { return Load(file); });
}

// A screenshot among them.
bool Image::Save(const char* fileName, bool withRunList, const Palette* palette) {
  return SaveWhole(fileName, "Fehler: Image.Save Could'nt save",
                   [&](IIOStream& file) { return WriteNative(file, withRunList, palette); });
}

bool Image::LoadBTN(const char* fileName, unsigned depth) {
  return WithFile(fileName, "Fehler: Image.LoadBTN Could'nt load",
                  [&](FileStream& file) { return LoadBTNAt(file, depth); });
}

bool Image::LoadTGA(const char* fileName) {
  return WithFile(fileName, "Fehler: Image.LoadTGA Could'nt load", [&](FileStream& file) { return ReadTGA(file); });
}

}  // namespace Vek::Graphic

bool Palette::Load(const char* fileName) {
  return WithFile(fileName, "Fehler: Palette.Load Could'nt load", [&](FileStream& file) { return ReadNative(file); });
}

bool Palette::LoadPAL(const char* fileName) {
  return WithFile(fileName, "Fehler: Palette.LoadPAL Could'nt load", [&](FileStream& file) { return LoadPALAt(file); });
}

bool Palette::Save(const char* fileName) {
  return SaveWhole(fileName, "Fehler: Palette.Save Could'nt save", [&](IIOStream& file) { return WriteNative(file); });
}
