/*
 * Splits text into lines, moves whole files in and out of strings, and builds line prefixes and
 * little-endian numbers.
 */
#include "tools/lib/TextLines.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace Tools {

// The views point into text, which must outlive them. "a\n\nb\n" gives "a", "" and "b", with no
// empty line after the last ending.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  // Tests the file stream, not buffer, since inserting an empty file sets buffer's fail bit.
  return !in.bad();
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes, so a late write error shows in the test below.
  out.close();
  return !out.fail();
}

std::string AtLine(size_t index, const std::string& what) { return "line " + std::to_string(index + 1) + ": " + what; }

// With two bytes, 300 (0x012C) is appended as 2C 01.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace Tools
