// Test control of files and paths: a record of the ReadFile calls, and the
// current folder and the executable's path made what a test needs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

// One ReadFile call that reached a file: what was asked and what arrived.
struct FileRead {
  DWORD asked = 0;
  DWORD delivered = 0;
};

// Records the ReadFile calls made while it lives (failed calls included,
// with nothing delivered). Recorders may overlap.
class FileReadRecorder {
 public:
  FileReadRecorder();
  ~FileReadRecorder();
  FileReadRecorder(const FileReadRecorder&) = delete;
  FileReadRecorder& operator=(const FileReadRecorder&) = delete;

  const std::vector<FileRead>& Reads() const { return reads_; }
  void Clear() { reads_.clear(); }

 private:
  friend struct FileReadRecording;
  std::vector<FileRead> reads_;
};

// One sync the layer's file writers asked of the disk: a whole file's bytes
// or a folder's names.
struct DiskSync {
  std::string hostPath;
  bool folder = false;
};

// Records the syncs made while it lives, in order. `onSync`, when given, runs
// at each one as it is recorded, so a test can look at the disk as it is then.
class DiskSyncRecorder {
 public:
  explicit DiskSyncRecorder(std::function<void(const DiskSync&)> onSync = {});
  ~DiskSyncRecorder();
  DiskSyncRecorder(const DiskSyncRecorder&) = delete;
  DiskSyncRecorder& operator=(const DiskSyncRecorder&) = delete;

  const std::vector<DiskSync>& Syncs() const { return syncs_; }

 private:
  friend struct DiskSyncRecording;
  std::function<void(const DiskSync&)> onSync_;
  std::vector<DiskSync> syncs_;
};

// Makes a host folder the process's current folder; false when it cannot.
bool SetCurrentFolder(const std::string& hostPath);
// Makes GetModuleFileNameW answer this path (Windows form, or a host path,
// which is answered in drive form); an empty path restores the real one.
// The layer's reset restores it too.
void SetExecutablePath(const std::string& path);

}  // namespace Platform::Test
