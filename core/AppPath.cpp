#include "core/AppPath.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/Conversion.h"
#include "core/PathUtil.h"
#include "core/internal/AppPath.h"
#include "platform/AsciiCase.h"
#include "platform/Windows.h"

namespace Misc {

namespace {

constexpr unsigned kNameBufferSize = 3000;

// folder ends in a backslash: does the name before it end in word?
bool NameEndsIn(const std::u16string& folder, const char16_t* word, size_t length) {
  if (folder.size() < length + 1) return false;
  const size_t start = folder.size() - 1 - length;
  for (size_t i = 0; i < length; ++i)
    if (Platform::AsciiUpper(folder[start + i]) != word[i]) return false;
  return true;
}

void CutToBackslash(std::u16string& path) {
  while (!path.empty() && path.back() != u'\\') path.pop_back();
}

void DropLevel(std::u16string& folder) {
  folder.pop_back();
  CutToBackslash(folder);
}

// Formats into a name buffer; false when the text would not fit whole.
bool FormatName(char (&buffer)[kNameBufferSize], const char* format, va_list args) {
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  return written >= 0 && static_cast<unsigned>(written) < sizeof buffer;
}

}  // namespace

std::u16string ApplicationFolderOf(const std::u16string& executablePath) {
  std::u16string folder = executablePath;
  CutToBackslash(folder);
  if (NameEndsIn(folder, u"RELEASE", 7)) DropLevel(folder);
  if (NameEndsIn(folder, u"DEBUG", 5)) DropLevel(folder);
  return folder;
}

KeptApplicationFolder& TheApplicationFolder() {
  static auto* kept = new KeptApplicationFolder();  // never destroyed: logging during exit asks for it
  return *kept;
}

const Vek::string& ApplicationFolder() {
  KeptApplicationFolder& kept = TheApplicationFolder();
  if (!kept.known) {
    std::vector<char16_t> buffer(65536, 0);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    const std::u16string path(buffer.data(), length < buffer.size() ? length : 0);
    kept.folder = Vek::Conversion::UTF16ToUTF8(ApplicationFolderOf(path));
    kept.known = true;
  }
  return kept.folder;
}

Vek::string AppFilePath(const char* format, ...) {
  static char name[kNameBufferSize];
  if (format == nullptr) return Vek::string();
  va_list args;
  va_start(args, format);
  const bool fits = FormatName(name, format, args);
  va_end(args);
  if (!fits) return Vek::string();
  return Vek::PathUtil::Append(ApplicationFolder(), name, "\\/");
}

Vek::string AppFilePath(const char16_t* format, ...) {
  if (format == nullptr) return Vek::string();
  const Vek::string narrowFormat = Vek::Conversion::UTF16ToUTF8(format);
  // The limit counts UTF-16 units, and a unit takes up to three UTF-8 bytes:
  // the narrow text is formatted at its full length and measured afterwards.
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, narrowFormat.CStr(), args);
  va_end(args);
  std::vector<char> name(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, 0);
  if (length > 0) std::vsnprintf(name.data(), name.size(), narrowFormat.CStr(), again);
  va_end(again);
  if (length < 0 || static_cast<unsigned>(length) >= 3 * kNameBufferSize) return Vek::string();
  const Vek::string text(name.data(), static_cast<unsigned>(length));
  if (Vek::Conversion::UTF8ToUTF16(text).size() >= kNameBufferSize) return Vek::string();
  return ApplicationFolder() + text;
}

}  // namespace Misc
