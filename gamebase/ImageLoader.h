// The service "ImageLoader": reads image files into pixel data for the
// framework's asset building. ImageFileLoader reads the files this system
// writes: TGA by the ".tga" extension, anything else as the native image
// format (".igf").
#pragma once

#include "Common/Grafik/ImageData.h"
#include "core/Service.h"
#include "core/String.h"

namespace Vek::Gamebase {

class IImageLoader : public Vek::IService {
 public:
  // Whether the loader reads files of this name's kind.
  virtual bool Reads(const Vek::string& fileName) = 0;
  // A new image the caller owns (destroyed through its virtual destructor),
  // or null. Flags: 0.
  virtual Vek::Graphic::ImageData* Load(const Vek::string& fileName, int flags) = 0;
};

class ImageFileLoader : public Vek::Service::ServiceImpl<IImageLoader> {
 public:
  bool Reads(const Vek::string& fileName) override;
  Vek::Graphic::ImageData* Load(const Vek::string& fileName, int flags) override;
};

}  // namespace Vek::Gamebase
