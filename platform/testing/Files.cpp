/*
 * Records the layer's file reads and disk syncs for tests. A recorder's constructor adds it to the
 * list of its kind and installs that kind's observer; the observer's Record hands each event to
 * the listed recorders, and the last destructor empties the slot. Two setters change the process's
 * current folder and the executable path the layer holds.
 */
#include "platform/testing/Files.h"

#include <unistd.h>

#include <utility>

#include "platform/internal/FileTable.h"
#include "platform/internal/Observers.h"
#include "platform/testing/Recorders.h"

namespace Platform::Test {

struct FileReadRecording {
  static std::vector<FileReadRecorder*>& Recorders() {
    // Allocated once and never freed, so a recorder destroyed during program exit still finds the
    // list.
    static auto* recorders = new std::vector<FileReadRecorder*>();
    return *recorders;
  }
  static void Record(DWORD asked, DWORD delivered) {
    for (FileReadRecorder* r : Recorders()) r->reads_.push_back({asked, delivered});
  }
};

FileReadRecorder::FileReadRecorder() {
  JoinRecorders(FileReadRecording::Recorders(), this, Internal::TheObservers().fileRead, &FileReadRecording::Record);
}

FileReadRecorder::~FileReadRecorder() {
  LeaveRecorders(FileReadRecording::Recorders(), this, Internal::TheObservers().fileRead);
}

struct DiskSyncRecording {
  static std::vector<DiskSyncRecorder*>& Recorders() {
    static auto* recorders = new std::vector<DiskSyncRecorder*>();
    return *recorders;
  }
  static void Record(const std::string& hostPath, bool folder) {
    const DiskSync sync{hostPath, folder};
    // The loop walks a copy, so a callback that starts another recorder does not invalidate it;
    // the new one gets syncs from the next on.
    for (DiskSyncRecorder* r : std::vector<DiskSyncRecorder*>(Recorders())) {
      r->syncs_.push_back(sync);
      if (r->onSync_) r->onSync_(sync);
    }
  }
};

DiskSyncRecorder::DiskSyncRecorder(std::function<void(const DiskSync&)> onSync) : onSync_(std::move(onSync)) {
  JoinRecorders(DiskSyncRecording::Recorders(), this, Internal::TheObservers().diskSync, &DiskSyncRecording::Record);
}

DiskSyncRecorder::~DiskSyncRecorder() {
  LeaveRecorders(DiskSyncRecording::Recorders(), this, Internal::TheObservers().diskSync);
}

bool SetCurrentFolder(const std::string& hostPath) { return chdir(hostPath.c_str()) == 0; }

void SetExecutablePath(const std::string& path) { Internal::Files().executablePath = path; }

}  // namespace Platform::Test
