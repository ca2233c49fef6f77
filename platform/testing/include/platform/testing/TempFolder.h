// A fresh folder for a test, removed with everything in it at the end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Test {

class TempFolder {
 public:
  TempFolder();  // below $TMPDIR (or /tmp); Host() is empty if it could not be made
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder as a host path ("/tmp/pelvora_XXXXXX").
  const std::string& Host() const { return host_; }
  // The folder, or a name below it ('/' or '\' separated), in Windows drive form.
  std::string Windows(const std::string& name = "") const;

  // Writes a file below the folder; false when it cannot be written.
  bool WriteFile(const std::string& name, const std::string& bytes) const;
  bool MakeFolder(const std::string& name) const;
  // A symbolic link `name` that points at `target` (as written, so a relative
  // target is relative to the link's folder).
  bool MakeSymlink(const std::string& name, const std::string& target) const;
  // The names in the folder (or a folder below it), sorted, without "." and "..".
  std::vector<std::string> Names(const std::string& folder = "") const;
  // A file of `size` bytes that takes no disk: zeros (a hole) but for the
  // given bytes at their offsets.
  bool WriteSparseFile(const std::string& name, std::uint64_t size,
                       const std::vector<std::pair<std::uint64_t, std::string>>& parts = {}) const;

 private:
  std::string host_;
};

}  // namespace Platform::Test
