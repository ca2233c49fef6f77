// The logging service ("Logger"): lines by category, each category switched
// on or off for the log viewer and for the file "log.txt" in the application
// folder. A category that was never switched writes nothing.
#pragma once

#include <map>

#include "core/Service.h"
#include "core/String.h"

class IDebugService : public Vek::Service::Service {
 public:
  ~IDebugService() override = default;
  virtual void SetViewerOutput(const Vek::string& category, bool on) = 0;
  virtual void SetFileOutput(const Vek::string& category, bool on) = 0;
  virtual bool IsViewerOutput(const Vek::string& category) = 0;
  virtual bool IsFileOutput(const Vek::string& category) = 0;
  virtual void Log(const Vek::string& category, const Vek::string& text) = 0;
  virtual void LogFormat(const Vek::string& category, const char* format, ...)
      __attribute__((format(printf, 3, 4))) = 0;
};

class DebugService : public IDebugService {
 public:
  struct tDebugSettings {
    bool ToViewer = true;
    bool ToFile = false;
  };

  DebugService() = default;
  ~DebugService() override = default;

  // Both create the category's entry when it is missing (viewer on, file off)
  // before setting their own switch.
  void SetViewerOutput(const Vek::string& category, bool on) override;
  void SetFileOutput(const Vek::string& category, bool on) override;
  // False for a category without an entry.
  bool IsViewerOutput(const Vek::string& category) override;
  bool IsFileOutput(const Vek::string& category) override;
  // Sends the text unchanged to the viewer and appends it with CR LF to
  // "log.txt", as the switches say; lines that cannot go out are lost silently.
  void Log(const Vek::string& category, const Vek::string& text) override;
  // Formats (at most 4999 characters) and logs, but only while the category's
  // viewer switch is on: with the viewer off nothing reaches the file either.
  void LogFormat(const Vek::string& category, const char* format, ...) override __attribute__((format(printf, 3, 4)));

 private:
  std::map<Vek::string, tDebugSettings> categories_;
};
