// Placeholder until the viewer output is built: lines go nowhere.
#include "core/Debug.h"

LogSettings& LogSettings::Instance() {
  static LogSettings* settings = new LogSettings();  // never destroyed: used during exit
  return *settings;
}

bool LogToViewer(const char*, ...) { return false; }
bool LogWarningToViewer(const char*, ...) { return false; }
bool LogErrorToViewer(const char*, ...) { return false; }
