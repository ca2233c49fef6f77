/*
 * Keeps one image per character code and uses these images both to measure text and to print it.
 * Measuring and printing walk the text byte by byte through the same letter map. Letters come from
 * SetLetter or from two stream readers, which replace images in the map and own them from then on.
 * Since the map holds raw pointers, whatever replaces or drops a letter also has to delete its
 * former image.
 */
#include "Common/Grafik/Font.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "core/Debug.h"
#include "core/IOStream.h"

namespace Vek {

using Graphic::Image;

namespace {

// The sample the line height is measured on: capitals with and without
// umlauts, two descenders and a backslash (Windows-1252).
const char kHeightSample[] = "AZ\xC4\xD6\xDCyg\\";

}  // namespace

Font::Font() : Font(false) {}

Font::Font(int letterWidth, int letterHeight)
    : fixedWidth_(true), letterHeight_(letterHeight), letterWidth_(letterWidth), yOffset_(0), spacing_(1) {
  AddEmptyLetters();
}

Font::Font(bool fixedWidth) : fixedWidth_(fixedWidth), letterHeight_(0), letterWidth_(0), yOffset_(0), spacing_(1) {
  AddEmptyLetters();
}

Font::~Font() { Clear(); }

// try_emplace leaves an existing entry alone, so this only fills gaps and cannot lose an image.
void Font::AddEmptyLetters() {
  for (uint32_t code = 0; code < 256; ++code) letters_.try_emplace(code);
}

// Images are deleted before the map is emptied, because the map holds the only owning pointers.
// Afterwards even the empty entries are gone, so lookups must cope with a missing code. The y
// offset and the spacing keep their values.
void Font::Clear() {
  for (auto& [code, letter] : letters_) delete letter.image;
  letters_.clear();
  fixedWidth_ = true;
  letterWidth_ = 0;
  letterHeight_ = 0;
}

// Clear has to run first: it sets both sizes to 0, so sizes stored before it would be lost.
void Font::CreateEmpty(int letterWidth, int letterHeight) {
  Clear();
  fixedWidth_ = true;
  letterWidth_ = letterWidth;
  letterHeight_ = letterHeight;
  AddEmptyLetters();
}

// Handing in the image the letter already has keeps it, and null drops the letter's image. In a
// fixed-width font the cell only grows: with a cell of 8, an image 10 wide makes it 10, and a
// later one 6 wide leaves it at 10.
void Font::SetLetter(unsigned code, Image* image) {
  tLetterInfo& letter = letters_[code];
  if (letter.image != image) delete letter.image;
  letter.image = image;
  if (fixedWidth_ && image != nullptr && static_cast<int>(image->GetWidth()) > letterWidth_)
    letterWidth_ = static_cast<int>(image->GetWidth());
}

Image* Font::GetLetter(unsigned code) const {
  const auto it = letters_.find(code);
  return it != letters_.end() ? it->second.image : nullptr;
}

// The first image in code order stands for the whole font, and 0 means that no letter has one.
// Save writes its format byte from this, so the letters are expected to share one depth.
uint8_t Font::Depth() const {
  for (const auto& [code, letter] : letters_)
    if (letter.image != nullptr) return static_cast<uint8_t>(letter.image->GetDepth());
  return 0;
}

bool Font::Convert(unsigned depth, const ::Palette* palette) {
  for (auto& [code, letter] : letters_)
    if (letter.image != nullptr) letter.image->Convert(depth, palette);
  return true;
}

void Font::SetTransparentColor(unsigned rgb) {
  for (auto& [code, letter] : letters_)
    if (letter.image != nullptr) {
      // The colour is set before the run list is built, so the list is made with the new colour in
      // place.
      letter.image->SetTransparentColor(rgb);
      letter.image->Compress(true);
    }
}

// Spacing is added after each counted letter and the last one is taken off again: three letters of
// a fixed width 8 with spacing 1 give 27 - 1 = 26. The sum is kept in 64 bits and limited to the
// int range at the end.
int Font::Length(const uint8_t* text, size_t count) const {
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    if (fixedWidth_) {
      sum += letterWidth_ + spacing_;
      continue;
    }
    // A character without an image adds neither width nor spacing, just as Print passes over it
    // without moving the pen.
    if (const Image* image = GetLetter(text[i])) sum += static_cast<int64_t>(image->GetWidth()) + spacing_;
  }
  if (sum != 0) sum -= spacing_;
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int Font::Height(const uint8_t* text, size_t count) const {
  int height = 0;
  for (size_t i = 0; i < count; ++i)
    if (const Image* image = GetLetter(text[i])) height = std::max(height, static_cast<int>(image->GetHeight()));
  return height;
}

int Font::TextLength(const char* text) const {
  if (text == nullptr) return 0;
  // Reading the text as unsigned bytes keeps codes above 127 positive, so \xC4 looks up letter 196
  // rather than a sign-extended value.
  return Length(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

int Font::TextLength(const Vek::string& text) const {
  return Length(reinterpret_cast<const uint8_t*>(text.CStr()), text.Length());
}

int Font::TextHeight(const char* text) const {
  // Empty text gets the height of the sample, so a blank line still has a line's height. The
  // sample is not empty, so the call nests only once.
  if (text == nullptr || *text == '\0') return TextHeight(kHeightSample);
  return Height(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

int Font::TextHeight(const Vek::string& text) const {
  if (text.Length() == 0) return TextHeight(kHeightSample);
  return Height(reinterpret_cast<const uint8_t*>(text.CStr()), text.Length());
}

bool Font::Print(Graphic::GFXPage* page, int x, int y, const uint8_t* text, size_t count, unsigned flags,
                 Image* other) {
  int64_t penX = x;
  for (size_t i = 0; i < count; ++i) {
    const auto it = letters_.find(text[i]);
    if (it == letters_.end() || it->second.image == nullptr) continue;
    const tLetterInfo& letter = it->second;
    Image* image = letter.image;
    unsigned letterFlags = flags;
    // This flag is settled for each letter: one with a run list is drawn through it, one without
    // falls back to plain transparent drawing. Other flags pass through unchanged.
    if (flags == Image::FlagRunListIfAny)
      letterFlags = image->CompressList() != nullptr ? Image::FlagRunListIfAny : Image::FlagTransparent;
    image->PutImage(page, static_cast<int>(penX + letter.xOffset),
                    static_cast<int>(int64_t{y} + letter.yOffset + yOffset_), letterFlags, other);
    penX += (fixedWidth_ ? letterWidth_ : static_cast<int64_t>(image->GetWidth())) + spacing_;
    // Bounding the pen to half the int range leaves room for a letter's offset before the sum is
    // cast to int.
    penX = std::clamp<int64_t>(penX, INT32_MIN / 2, INT32_MAX / 2);
  }
  return true;
}

bool Font::PrintText(Graphic::GFXPage* page, int x, int y, const char* text, unsigned flags, Image* other) {
  if (text == nullptr) return false;
  return Print(page, x, y, reinterpret_cast<const uint8_t*>(text), std::strlen(text), flags, other);
}

bool Font::PrintText(Graphic::GFXPage* page, int x, int y, const Vek::string& text, unsigned flags, Image* other) {
  return Print(page, x, y, reinterpret_cast<const uint8_t*>(text.CStr()), text.Length(), flags, other);
}

namespace {

// A position before the start or past the end counts as nothing left, which also keeps the
// unsigned subtraction from wrapping.
uint64_t BytesLeft(const IIOStream& stream) {
  const int64_t position = stream.GetPosition();
  const uint64_t size = stream.GetSize();
  return position < 0 || static_cast<uint64_t>(position) > size ? 0 : size - static_cast<uint64_t>(position);
}

// Bytes of the pixels of a letter image of that size and depth.
uint64_t PixelBytes(uint64_t width, uint64_t height, unsigned depth) {
  // Depth 15 needs its own case because its pixels take two bytes: 8 of them fill 16 bytes, while
  // 15 * 8 / 8 would give 15. Depths below 8 round up to whole bytes, so 10 pixels of depth 1 take
  // 2.
  uint64_t row;
  if (depth == 15)
    row = 2 * width;
  else if (depth > 7)
    row = depth * width / 8;
  else
    row = (width * depth + 7) / 8;
  return row * height;
}

}  // namespace

// Fails only when the leading type byte is wrong. A list that breaks off later still returns true
// and keeps the letters read so far; letters the stream does not name keep their images. The
// stream stays open for the caller.
bool Font::LoadFrom(IIOStream& stream, const char* name) {
  uint8_t type = 0;
  if (stream.ReadBlock(&type, 1) != 1 || type != 3) {
    LogToViewer("Font::Load not a valid font %s", name != nullptr ? name : "");
    return false;
  }
  const uint8_t format = stream.ReadU8();
  const uint32_t count = stream.ReadU32();
  const unsigned depth = format == 3 ? 15u : static_cast<unsigned>(Graphic::ImageData::BitsPerPixelOf(format));
  for (;;) {
    uint32_t chunk = 0;
    // A zero id or a short read ends the chunks, so a file may simply stop after its last letter.
    if (stream.ReadBlock(&chunk, 4) != 4 || chunk == 0) break;
    if (chunk != 1) continue;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t record[3];
      if (stream.ReadBlock(record, sizeof record) != sizeof record) return true;
      const uint32_t code = record[0], width = record[1], height = record[2];
      // Huge sides could wrap this product, but the test below checks the sides first and returns
      // before the product counts.
      const uint64_t bytes = PixelBytes(width, height, depth);
      // Sizes the letter images cannot have, or more pixels than the file
      // still holds, end the letter list.
      if (width > 65535 || height > 65535 || bytes > BytesLeft(stream)) return true;
      if (code > 255) {
        // The pixels of a code above 255 are stepped over so that the next record is read from its
        // own start.
        stream.SetPosition(static_cast<int64_t>(bytes), 1);
        continue;
      }
      Image* image = new (std::nothrow) Image(width, height, depth, 0, 0);
      if (image == nullptr) return true;
      if (image->GetData() != nullptr && bytes > 0)
        stream.ReadBlock(image->GetData(), static_cast<uint32_t>(std::min<uint64_t>(bytes, image->DataSize())));
      else
        stream.SetPosition(static_cast<int64_t>(bytes), 1);
      tLetterInfo& letter = letters_[code];
      // A code that occurs twice keeps its later image. The old one goes only after the new one
      // exists, so a failed allocation leaves the letter as it was.
      delete letter.image;
      letter = {0, 0, image};
    }
  }
  return true;
}

void Font::ReadFNTLetters(IIOStream& stream, unsigned depth, bool keyed, unsigned transparentColour) {
  uint8_t header[32] = {};
  stream.ReadBlock(header, sizeof header);
  // The count is stored low byte first: bytes 0x00 and 0x01 make 256. The header starts zeroed, so
  // an empty stream gives a count of 0 and no letters.
  const unsigned count = static_cast<unsigned>(header[23]) | static_cast<unsigned>(header[24]) << 8;
  Clear();
  const unsigned blockDepth = depth == 16 ? 15 : depth;
  for (unsigned code = 0; code < count && code < 256; ++code) {
    // A letter block whose pixels the file does not hold ends the list.
    const int64_t start = stream.GetPosition();
    const uint32_t width = stream.ReadU16(), height = stream.ReadU16();
    if (stream.IsEOF() || PixelBytes(width, height, blockDepth) > BytesLeft(stream)) break;
    // Width and height were read only for the size check; going back lets LoadBTNAt read the block
    // from its beginning.
    stream.SetPosition(start, 0);
    Image* image = new (std::nothrow) Image(1, 1, blockDepth, 0, 0);
    if (image == nullptr) break;
    image->LoadBTNAt(stream, depth);
    if (keyed) {
      image->SetTransparentColor(transparentColour);
      image->Compress(true);
    }
    // Clear set both sizes to 0, so these end up as the largest width and height among the letters
    // read.
    letterWidth_ = std::max(letterWidth_, static_cast<int32_t>(image->GetWidth()));
    letterHeight_ = std::max(letterHeight_, static_cast<int32_t>(image->GetHeight()));
    letters_[code] = {0, 0, image};
  }
  // Set after the loop because Clear turned fixed width on.
  fixedWidth_ = false;
}

// Closes the stream when done, unlike LoadFrom. The letters get no transparent colour or run list
// here.
bool Font::LoadFNTAt(IIOStream& stream, unsigned depth) {
  if (!stream.IsOpen()) return false;
  ReadFNTLetters(stream, depth, false, 0);
  stream.Close();
  return true;
}

}  // namespace Vek
