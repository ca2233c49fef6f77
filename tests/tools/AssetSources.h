// Reads the shipped asset sources from the source tree.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/lib/TextLines.h"

inline std::string AssetSource(const std::string& relative) {
  std::string text;
  EXPECT_TRUE(Tools::ReadFile(std::string(PELVORA_SOURCE_DIR) + "/assets/" + relative, text)) << relative;
  return text;
}
