#include "platform/testing/Files.h"

#include "platform/internal/FileTable.h"
#include "platform/internal/Observers.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace Platform::Test {

struct FileReadRecording {
  static std::vector<FileReadRecorder*>& Recorders() {
    static auto* recorders = new std::vector<FileReadRecorder*>();
    return *recorders;
  }
  static void Record(DWORD asked, DWORD delivered) {
    for (FileReadRecorder* r : Recorders()) r->reads_.push_back({asked, delivered});
  }
};

FileReadRecorder::FileReadRecorder() {
  FileReadRecording::Recorders().push_back(this);
  Internal::TheObservers().fileRead = &FileReadRecording::Record;
}

FileReadRecorder::~FileReadRecorder() {
  auto& all = FileReadRecording::Recorders();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (all.empty()) Internal::TheObservers().fileRead = nullptr;
}

struct DiskSyncRecording {
  static std::vector<DiskSyncRecorder*>& Recorders() {
    static auto* recorders = new std::vector<DiskSyncRecorder*>();
    return *recorders;
  }
  static void Record(const std::string& hostPath, bool folder) {
    const DiskSync sync{hostPath, folder};
    for (DiskSyncRecorder* r : std::vector<DiskSyncRecorder*>(Recorders())) {
      r->syncs_.push_back(sync);
      if (r->onSync_) r->onSync_(sync);
    }
  }
};

DiskSyncRecorder::DiskSyncRecorder(std::function<void(const DiskSync&)> onSync) : onSync_(std::move(onSync)) {
  DiskSyncRecording::Recorders().push_back(this);
  Internal::TheObservers().diskSync = &DiskSyncRecording::Record;
}

DiskSyncRecorder::~DiskSyncRecorder() {
  auto& all = DiskSyncRecording::Recorders();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (all.empty()) Internal::TheObservers().diskSync = nullptr;
}

bool SetCurrentFolder(const std::string& hostPath) { return chdir(hostPath.c_str()) == 0; }

void SetExecutablePath(const std::string& path) { Internal::Files().executablePath = path; }

}  // namespace Platform::Test
