// The file forms of the image and palette readers and writers: each opens a
// file stream and closes it again before it returns.
#include <cassert>

#include "Common/Grafik/GfxImage.h"
#include "Common/Grafik/Palette.h"
#include "core/Debug.h"
#include "core/FileStream.h"

using Vek::IO::FileStream;

namespace Vek::Graphic {

Image::Image(const char* fileName) {
  assert(fileName != nullptr);
  Load(fileName);
}

bool Image::Load(const char* fileName) {
  FileStream file(fileName, 1);
  if (!file.IsOpen()) {
    LogToViewer("Error: Image.Load Could'nt load %s.", fileName);
    return false;
  }
  return Load(file);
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
  FileStream file(fileName, 1);
  if (!file.IsOpen()) {
    LogToViewer("Fehler: Image.LoadBTN Could'nt load %s.", fileName);
    return false;
  }
  const bool loaded = LoadBTNAt(file, depth);
  file.Close();
  return loaded;
}

bool Image::LoadTGA(const char* fileName) {
  FileStream file(fileName, 1);
  if (!file.IsOpen()) {
    LogToViewer("Fehler: Image.LoadTGA Could'nt load %s.", fileName);
    return false;
  }
  const bool loaded = ReadTGA(file);
  file.Close();
  return loaded;
}

}  // namespace Vek::Graphic

bool Palette::Load(const char* fileName) {
  FileStream file(fileName, 1);
  if (!file.IsOpen()) {
    LogToViewer("Fehler: Palette.Load Could'nt load %s.", fileName);
    return false;
  }
  const bool loaded = ReadNative(file);
  file.Close();
  return loaded;
}

bool Palette::LoadPAL(const char* fileName) {
  FileStream file(fileName, 1);
  if (!file.IsOpen()) {
    LogToViewer("Fehler: Palette.LoadPAL Could'nt load %s.", fileName);
    return false;
  }
  const bool loaded = LoadPALAt(file);
  file.Close();
  return loaded;
}

bool Palette::Save(const char* fileName) {
  FileStream file(fileName, 2);
  if (!file.IsOpen()) {
    LogToViewer("Fehler: Palette.Save Could'nt save %s.", fileName);
    return false;
  }
  const bool saved = WriteNative(file);
  file.Close();
  return saved;
}
