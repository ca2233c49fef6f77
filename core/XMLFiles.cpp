// XML documents in streams and files: loading (with UTF-16 text), saving
// and the file names of included schema files.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "core/FileStream.h"
#include "core/IOStream.h"
#include "core/MemoryStream.h"
#include "core/PathUtil.h"
#include "core/XML.h"

using Vek::string;

bool XML::Load(IIOStream& stream) {
  Clear();
  if (!stream.IsOpen()) return false;
  // A document the reader's 32-bit sizes cannot hold is refused, not cut to
  // the low 32 bits of its size.
  const std::uint64_t whole = stream.GetSize();
  if (whole > UINT32_MAX) {
    stream.Close();
    return false;
  }
  const auto size = static_cast<std::uint32_t>(whole);
  std::unique_ptr<char[]> buffer;
  const unsigned char* bytes = nullptr;
  std::uint32_t got = 0;
  auto* memory = dynamic_cast<MemoryStream*>(&stream);
  if (memory && memory->CurrentData()) {
    // A reading memory stream's bytes stay where they are (closing the
    // stream does not free them): what is left of them is parsed in place.
    bytes = memory->CurrentData();
    got = size - static_cast<std::uint32_t>(memory->GetPosition());
  } else {
    buffer.reset(new (std::nothrow) char[size ? size : 1]);
    if (!buffer) {
      stream.Close();
      return false;
    }
    // Only what actually arrived is parsed.
    got = size ? stream.ReadBlock(buffer.get(), size) : 0;
    bytes = reinterpret_cast<const unsigned char*>(buffer.get());
  }
  stream.Close();
  if (got >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string units((got - 2) / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    buffer.reset();
    const string text = Vek::Conversion::UTF16ToUTF8(units);
    return RunParse(text.CStr(), text.Length());
  }
  return RunParse(reinterpret_cast<const char*>(bytes), got);
}

bool XML::Load(const char* fileName) {
  if (!fileName) {
    Clear();
    return false;
  }
  basePath_ = fileName;
  Vek::IO::FileStream file(fileName, 1);
  return Load(file);
}

string XML::IncludePath(const string& location) const {
  using Vek::PathUtil::kPathSeparators;
  return Vek::PathUtil::Append(Vek::PathUtil::Directory(basePath_, kPathSeparators), location, kPathSeparators);
}

std::u16string XML::IncludedFileKey(const string& path) {
  const std::u16string full = Vek::IO::FileStream::ToLongPath(path);
  std::vector<std::u16string> parts;
  std::size_t begin = 0;
  while (begin <= full.size()) {
    std::size_t end = full.find(u'\\', begin);
    if (end == std::u16string::npos) end = full.size();
    const std::u16string part = full.substr(begin, end - begin);
    if (part == u"..") {
      // Above the drive (after the long-path mark) there is nothing to go up to.
      if (parts.size() > 2) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::u16string key;
  for (const std::u16string& part : parts) {
    key += u'\\';
    key += part;
  }
  return key;
}

bool XML::Save(IIOStream& stream, unsigned indentWidth, bool lineBreak) const {
  if (root_.ChildCount() == 0 || !stream.IsOpen()) return false;
  const string text = ToString(indentWidth, lineBreak);
  return stream.WriteBlock(text.CStr(), text.Length()) == static_cast<int>(text.Length());
}

// The text replaces the file only when it was written whole, so a failed
// save leaves the old file.
bool XML::Save(const char* fileName, unsigned indentWidth, bool lineBreak) const {
  if (!fileName || root_.ChildCount() == 0) return false;
  return Vek::IO::ReplaceFileWhole(string(fileName), [&](IIOStream& out) { return Save(out, indentWidth, lineBreak); });
}
