// The font interface the user interface measures its texts through.
#pragma once

#include "core/String.h"

namespace Interface {

class IFont {
 public:
  // Width of the text in pixels.
  virtual int TextLength(const Vek::string&) const { return 0; }
  // Height of the text in pixels; for an empty text the font's line height.
  virtual int TextHeight(const Vek::string&) const { return 0; }
  // Extra pixels after each letter.
  virtual int Spacing() const { return 0; }
  virtual ~IFont() = default;
};

}  // namespace Interface
