/*
 * Gives a test a folder of its own on the host, made by the constructor and removed with its
 * contents by the destructor. The methods take names relative to that folder, and those that touch
 * the disk turn them into host paths through ToHostPath first; failures come back as false or an
 * empty list.
 */
#include "platform/testing/TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Paths.h"

namespace Platform::Test {

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelvora_XXXXXX";
  // mkdtemp replaces the X characters in place; if it fails, host_ stays empty and the destructor
  // removes nothing.
  if (mkdtemp(pattern.data())) host_ = pattern;
}

TempFolder::~TempFolder() {
  if (host_.empty()) return;
  // FTW_DEPTH visits a folder after its contents, as remove needs it empty; FTW_PHYS removes
  // symlinks themselves instead of following them.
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
  // fclose comes first so that the file is closed even after a short write; it also reports data
  // that failed to flush.
  return std::fclose(f) == 0 && written;
}

bool TempFolder::WriteSparseFile(const std::string& name, std::uint64_t size,
                                 const std::vector<std::pair<std::uint64_t, std::string>>& parts) const {
  HostPath path = ToHostPath(host_ + "/" + name);
  const int fd = path ? open(path.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  if (fd < 0) return false;
  // The size is set first, leaving holes that read as zeros; with size 1000, a part of 4 bytes at
  // 996 finishes exactly at the end.
  bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  for (const auto& [offset, bytes] : parts)
    ok = ok && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

bool TempFolder::MakeFolder(const std::string& name) const {
  HostPath path = ToHostPath(host_ + "/" + name);
  return path && mkdir(path.path.c_str(), 0755) == 0;
}

bool TempFolder::MakeSymlink(const std::string& name, const std::string& target) const {
  HostPath path = ToHostPath(host_ + "/" + name);
  return path && symlink(target.c_str(), path.path.c_str()) == 0;
}

std::vector<std::string> TempFolder::Names(const std::string& folder) const {
  std::vector<std::string> names;
  HostPath path = ToHostPath(folder.empty() ? host_ : host_ + "/" + folder);
  DIR* dir = path ? opendir(path.path.c_str()) : nullptr;
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir gives no fixed order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Platform::Test
