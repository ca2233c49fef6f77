// The layer's open files (File.cpp), its file searches (FileSystem.cpp) and
// the executable's path it answers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Types.h"

namespace Platform::Internal {

struct OpenFile {
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  DWORD share = 0;
  dev_t device = 0;
  ino_t inode = 0;
  // A whole file: where it is written and what it is to replace (host
  // paths), and the first write that failed. One written in place has no
  // file of its own: its bytes gather in memory (fd) until they are kept.
  std::string temporary;
  std::string target;
  DWORD writeError = 0;
  bool inPlace = false;

  bool Whole() const { return !temporary.empty() || inPlace; }
};

struct FileTable {
  std::map<std::uintptr_t, OpenFile> files;  // by handle value
  // What GetModuleFileNameW answers (Windows form, or a host path answered
  // in drive form); empty: the process's own path.
  std::string executablePath;
};

// Never destroyed: handles may still be closed during process exit.
FileTable& Files();

// Closes a file of the table; a whole file that was not kept goes with it
// (while it is still held). The table keeps its entry.
void CloseHostFile(const OpenFile& file);

struct FileSearch {
  std::vector<WIN32_FIND_DATAW> entries;
  std::size_t next = 0;
};

struct SearchTable {
  std::map<std::uintptr_t, FileSearch> searches;  // by handle value
};

// Never destroyed: searches may still be closed during process exit.
SearchTable& Searches();

}  // namespace Platform::Internal
