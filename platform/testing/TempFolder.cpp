#include "platform/testing/TempFolder.h"

#include "platform/Paths.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Platform::Test {

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelvora_XXXXXX";
  if (mkdtemp(pattern.data())) host_ = pattern;
}

TempFolder::~TempFolder() {
  if (host_.empty()) return;
  nftw(
      host_.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::Windows(const std::string& name) const {
  return ToWindowsPathA(name.empty() ? host_ : host_ + "/" + name);
}

bool TempFolder::WriteFile(const std::string& name, const std::string& bytes) const {
  HostPath path = ToHostPath(host_ + "/" + name);
  FILE* f = path ? std::fopen(path.path.c_str(), "wb") : nullptr;
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

bool TempFolder::MakeFolder(const std::string& name) const {
  HostPath path = ToHostPath(host_ + "/" + name);
  return path && mkdir(path.path.c_str(), 0755) == 0;
}

}  // namespace Platform::Test
