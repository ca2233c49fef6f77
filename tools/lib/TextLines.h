// Lines, whole files and little-endian numbers, shared by the asset source
// readers and writers.
#pragma once

#include <cstdint>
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
// Appends the low `bytes` bytes of value, the lowest first.
void PutLE(std::string& out, std::uint32_t value, int bytes = 4);

}  // namespace Tools
