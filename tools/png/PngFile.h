// PNG files of RGB pictures: 8 bits a component, no interlacing.
#pragma once

#include <string>

#include "tools/lib/RgbImage.h"

namespace Tools {

bool WritePng(const std::string& path, const RgbImage& picture);
// Reads any PNG file, turned into 8-bit RGB (a palette expanded, grey
// widened, alpha dropped); on failure error says why.
bool ReadPng(const std::string& path, RgbImage& picture, std::string& error);

}  // namespace Tools
