// The font file and the FNT file, by name.
#include <cstdint>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/Image.h"
#include "core/Debug.h"
#include "core/FileStream.h"

namespace Vek {

// Opens the file and leaves the parsing to LoadFrom, whose result it returns. The file is closed
// whether or not the letters were accepted.
bool Font::Load(const char* fileName) {
  IO::FileStream file;
  if (fileName == nullptr || !file.Open(fileName, 1)) {
    LogToViewer("Font::Load File not found %s", fileName != nullptr ? fileName : "");
    return false;
  }
  const bool loaded = LoadFrom(file, fileName);
  file.Close();
  return loaded;
}

// The font replaces the file whole, or the file stays as it was.
bool Font::Save(const char* fileName) {
  // A null name ends the expression before a string is built from it.
  const bool saved = fileName != nullptr && IO::ReplaceFileWhole(Vek::string(fileName), [&](IIOStream& file) {
                       // LoadFrom reads exactly as many records as the header announces, so only
                       // letters with an image are counted, matching the ones written below.
                       uint32_t withImage = 0;
                       for (const auto& [code, letter] : letters_) withImage += letter.image != nullptr ? 1 : 0;
                       file.WriteU8(3);
                       file.WriteU8(static_cast<uint8_t>(Graphic::ImageData::FormatFromDepth(Depth())));
                       file.WriteU32(withImage);
                       // Chunk id 1 announces the letter records. No closing zero follows them;
                       // LoadFrom stops when its read of the next id comes up short.
                       file.WriteU32(1);
                       for (const auto& [code, letter] : letters_) {
                         const Graphic::Image* image = letter.image;
                         if (image == nullptr) continue;
                         // Each record is code, width and height, 4 bytes each, followed by the
                         // pixels, in the order LoadFrom takes them.
                         file.WriteU32(code);
                         file.WriteU32(image->GetWidth());
                         file.WriteU32(image->GetHeight());
                         if (image->GetData() != nullptr)
                           file.WriteBlock(image->GetData(), static_cast<uint32_t>(image->DataSize()));
                       }
                       return true;
                     });
  if (!saved) LogToViewer("Font::Save File not found %s", fileName != nullptr ? fileName : "");
  return saved;
}

// The keyed way to read an FNT file: each letter gets the transparent colour and a run list. The
// former letters are dropped only after the file has opened, so a missing file leaves the font
// intact.
bool Font::LoadFNT(const char* fileName, unsigned depth, unsigned transparentColour) {
  IO::FileStream file;
  if (fileName == nullptr || !file.Open(fileName, 1)) {
    LogToViewer("Font::LoadFNT File not found %s", fileName != nullptr ? fileName : "");
    return false;
  }
  ReadFNTLetters(file, depth, true, transparentColour);
  yOffset_ = 0;
  file.Close();
  return true;
}

}  // namespace Vek
