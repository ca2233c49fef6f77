// Debug output to the external log viewer window ("Logwell V2").
#pragma once

#include "core/String.h"

struct LogSettings {
  // Bit 8: LogToViewer active; bit 1: LogWarningToViewer; bit 2: LogErrorToViewer.
  int OutputMask = 11;
  Vek::string Prefix;

  static LogSettings& Instance();
};

bool LogToViewer(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogWarningToViewer(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogErrorToViewer(const char* format, ...) __attribute__((format(printf, 1, 2)));
