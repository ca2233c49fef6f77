#include "platform/testing/Files.h"

#include "platform/internal/Observers.h"

#include <unistd.h>

#include <algorithm>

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
  Internal::SetFileReadObserver(&FileReadRecording::Record);
}

FileReadRecorder::~FileReadRecorder() {
  auto& all = FileReadRecording::Recorders();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (all.empty()) Internal::SetFileReadObserver(nullptr);
}

bool SetCurrentFolder(const std::string& hostPath) { return chdir(hostPath.c_str()) == 0; }

void SetExecutablePath(const std::string& path) { Internal::SetExecutablePath(path); }

}  // namespace Platform::Test
