// Bitmap fonts: one image per character code 0..255, printed onto a page
// with the image drawing of the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Common/Grafik/IFont.h"
#include "core/String.h"

class IIOStream;
class Palette;

namespace Vek {

namespace Graphic {
class GFXPage;
class Image;
}  // namespace Graphic

class Font : public Interface::IFont {
 public:
  struct tLetterInfo {
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    Graphic::Image* image = nullptr;  // owned by the font
  };

  // A proportional font with the 256 letters and no images.
  Font();
  // A fixed-width font with the 256 letters and no images.
  Font(int letterWidth, int letterHeight);
  explicit Font(bool fixedWidth);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() override;

  // The interface's measures; the C string forms below do not hide them.
  using Interface::IFont::TextHeight;
  using Interface::IFont::TextLength;
  int TextLength(const Vek::string& text) const override;
  int TextHeight(const Vek::string& text) const override;
  int Spacing() const override { return spacing_; }
  virtual int TextLength(const char* text) const;
  virtual int TextHeight(const char* text) const;

  // Deletes every letter: fixed width on, sizes 0.
  void Clear();
  void CreateEmpty(int letterWidth, int letterHeight);
  // Takes the image; the letter's former image is deleted.
  void SetLetter(unsigned code, Graphic::Image* image);
  Graphic::Image* GetLetter(unsigned code) const;
  uint8_t Depth() const;
  bool Convert(unsigned depth, const ::Palette* palette);
  void SetTransparentColor(unsigned rgb);

  bool PrintText(Graphic::GFXPage* page, int x, int y, const char* text, unsigned flags,
                 Graphic::Image* other = nullptr);
  bool PrintText(Graphic::GFXPage* page, int x, int y, const Vek::string& text, unsigned flags,
                 Graphic::Image* other = nullptr);

  // The font file ("Font::Load" reads what "Font::Save" writes).
  bool Load(const char* fileName);
  bool Save(const char* fileName);
  // The letters of a font file from a stream open for reading.
  bool LoadFrom(IIOStream& stream, const char* name);
  // FNT files: a 32-byte header with the letter count, then raw letter blocks.
  bool LoadFNT(const char* fileName, unsigned depth, unsigned transparentColour);
  bool LoadFNTAt(IIOStream& stream, unsigned depth);

  bool FixedWidth() const { return fixedWidth_; }
  int LetterWidth() const { return letterWidth_; }
  int LetterHeight() const { return letterHeight_; }
  int YOffset() const { return yOffset_; }
  void SetYOffset(int offset) { yOffset_ = offset; }
  void SetSpacing(int spacing) { spacing_ = spacing; }
  const std::map<uint32_t, tLetterInfo>& Letters() const { return letters_; }

 private:
  void AddEmptyLetters();
  int Length(const uint8_t* text, size_t count) const;
  int Height(const uint8_t* text, size_t count) const;
  bool Print(Graphic::GFXPage* page, int x, int y, const uint8_t* text, size_t count, unsigned flags,
             Graphic::Image* other);
  // Reads the FNT letters after the header; with a key, each letter gets
  // that transparent colour and a run list.
  void ReadFNTLetters(IIOStream& stream, unsigned depth, bool keyed, unsigned transparentColour);

  std::map<uint32_t, tLetterInfo> letters_;
  bool fixedWidth_;
  int32_t letterHeight_;
  int32_t letterWidth_;
  int32_t yOffset_;
  int32_t spacing_;
};

}  // namespace Vek
