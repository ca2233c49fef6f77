// Debug output to the external log viewer window ("Logwell V2").
#pragma once

#include "core/String.h"

struct LogSettings {
  // Mask value 8: LogToViewer active; 1: LogWarningToViewer; 2: LogErrorToViewer
  // (4 switches nothing). The record is created on first use and never
  // destroyed, so lines logged during process exit still find it.
  int OutputMask = 11;
  Vek::string Prefix;

  static LogSettings& Instance();
};

bool LogToViewer(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogWarningToViewer(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogErrorToViewer(const char* format, ...) __attribute__((format(printf, 1, 2)));
