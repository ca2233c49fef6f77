// Shared pieces of the raster tests: a page over a buffer of its own and a
// capture of the lines that reach the log viewer window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Grafik/Image.h"
#include "platform/Window.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "tests/core/ViewerLog.h"

namespace RasterTest {

class BufferPage : public Vek::Graphic::GFXPage {
 public:
  BufferPage(int width, int height, unsigned depth, uint8_t fill = 0) {
    SetSize(static_cast<unsigned>(width), height, depth);
    buffer_.assign(static_cast<size_t>(Pitch()) * static_cast<size_t>(height), fill);
    pixels_ = buffer_.data();
  }
  // The buffer, to write: handing it out is a change of the pixels; read
  // through a const page, it is not.
  std::vector<uint8_t>& Bytes() {
    PixelsChanged();
    return buffer_;
  }
  const std::vector<uint8_t>& Bytes() const { return buffer_; }
  int begins = 0, ends = 0;
  void GFXBegin() override { ++begins; }
  void GFXEnd() override { ++ends; }

 private:
  std::vector<uint8_t> buffer_;
};

using TestViewer::LogLines;

}  // namespace RasterTest
