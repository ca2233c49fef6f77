// Line splitting shared by the asset source readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tools {

// The lines of a text, without their CR LF or LF endings.
std::vector<std::string_view> SplitLines(std::string_view text);
// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& bytes);
// Writes a whole file; false when it cannot be written completely.
bool WriteFile(const std::string& path, std::string_view bytes);
// Line number texts for error messages ("line 12: ...").
std::string AtLine(size_t index, const std::string& what);

}  // namespace Tools
