// The file locator: finds a file by its relative name in an ordered list of
// source folders; the first folder that holds the name wins.
#pragma once

#include <list>

#include "core/FileStream.h"
#include "core/Service.h"
#include "core/String.h"

class IFileLocator {
 public:
  virtual ~IFileLocator() = default;
  // Opens the first hit for reading into stream. True once a folder holds the
  // name, even when opening it then fails (the stream tells).
  virtual bool OpenFile(const char* name, Vek::IO::FileStream& stream) = 0;
  // The full path of the first hit, valid until the next call; empty when
  // no folder holds the name.
  virtual const char* LocateFile(const char* name) = 0;
  virtual bool FileExists(const char* name) = 0;
  virtual void AddSourceFolder(const char* folder) = 0;
  virtual void RemoveSourceFolder(const char* folder) = 0;
};

namespace Vek::IO {

class FileLocator : public Vek::Service::Service, public IFileLocator {
 public:
  static FileLocator& Instance();

  bool OpenFile(const char* name, FileStream& stream) override;
  const char* LocateFile(const char* name) override;
  bool FileExists(const char* name) override;
  // Appends the folder, also when it is already listed.
  void AddSourceFolder(const char* folder) override;
  // Removes every entry equal to the folder.
  void RemoveSourceFolder(const char* folder) override;

 private:
  // The joined path of the first folder that holds name; empty when none.
  Vek::string Find(const char* name) const;

  std::list<Vek::string> folders_;
};

}  // namespace Vek::IO
