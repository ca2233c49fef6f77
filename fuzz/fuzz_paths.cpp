// The path helpers on arbitrary texts: the input holds two paths (split at
// the first line feed), taken apart, joined and compared with both
// separators; and the layer's mapping between Windows and host paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PathUtil.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"

namespace P = Vek::PathUtil;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void OnePath(const Vek::string& path, const Vek::string& separators) {
  P::IsRelative(path, separators);
  P::IsValidFileName(path);
  P::FindFirstOf(path, path.Length() / 2, separators);
  const Vek::string added = P::AddSeparator(path, separators);
  Check(added.Length() == 0 || P::IsSeparator(added[added.Length() - 1], separators));
  P::RemoveSeparator(path, separators);
  P::Directory(path, separators);
  const Vek::string name = P::FileName(path, separators);
  Check(P::FindFirstOf(name, 0, separators) == Vek::string::npos);
  P::Extension(path);
  P::StripExtension(path);
  P::ReplaceExtension(path, "txt");
  P::FileTitle(path, separators);
  P::ParentDirectory(path, separators);
  P::LastComponent(path, separators);
  // Normalising is done once for all.
  for (bool lastToo : {false, true}) {
    const Vek::string once = P::Normalize(path, lastToo, separators);
    Check(P::Normalize(once, lastToo, separators) == once);
  }
}

void TwoPaths(const Vek::string& a, const Vek::string& b, const Vek::string& separators) {
  P::Append(a, b, separators);
  P::ReplaceFileName(a, b, separators);
  P::CommonPath(a, b, separators);
  P::IsInFolder(a, b, separators);
  P::StartsWith(a, b);
  P::RelativePath(a, true, b, false, separators);
  P::RelativePath(a, false, b, true, separators);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 15) return 0;
  const std::vector<std::string> parts = Fuzz::Split(data, size, "\n", 2);
  const Vek::string a(parts[0].data(), static_cast<unsigned>(parts[0].size()));
  const Vek::string b = parts.size() > 1 ? Vek::string(parts[1].data(), static_cast<unsigned>(parts[1].size())) : a;
  for (const char* separators : {"\\/", "/", "\\"}) {
    OnePath(a, separators);
    OnePath(b, separators);
    TwoPaths(a, b, separators);
    TwoPaths(b, a, separators);
  }

  // A path that maps to the host comes back as the same host path.
  const Platform::HostPath host = Platform::ToHostPath(parts[0]);
  if (host && !host.path.empty() && host.path[0] == '/') {
    const std::string windows = Platform::ToWindowsPathA(host.path);
    const Platform::HostPath again = Platform::ToHostPath(windows);
    Check(again && again.path == host.path);
  }
  std::u16string wide(size / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  Platform::ToHostPath(wide);
  Platform::ToWindowsPath(parts[0]);
  return 0;
}
