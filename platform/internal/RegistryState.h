// What the registry (Registry.cpp) keeps: where its roots are, the roots
// as this program last read or wrote them, its open keys and the locks it
// holds.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace Platform::Registry {

struct OpenKey {
  int root = 0;
  std::vector<std::u16string> path;  // folded names from the root
  REGSAM access = 0;
};

// A root as this program last read or wrote it.
struct LoadedRoot {
  std::unique_ptr<Key> tree;  // null: to be read
  bool fromFile = false;      // false: there was no file
  struct stat file {};        // the file the tree is, when fromFile
  // That file, held open: while it is, no other file can get its inode
  // number, so a file of the same number is this one.
  int fd = -1;

  void Forget() {
    if (fd >= 0) close(fd);
    fd = -1;
    tree.reset();
    fromFile = false;
  }
};

// A root's lock as this program holds it: taken once, however many changes
// of this program run inside one another under it.
struct HeldLock {
  int fd = -1;
  int depth = 0;
};

struct State {
  // The folder the roots are kept in: a host folder the files go straight
  // into, or (empty) the user's data folder.
  std::string folder;
  std::array<LoadedRoot, 3> roots;
  std::map<std::uintptr_t, OpenKey> open;
  std::array<HeldLock, 3> locks;
};

// Never destroyed: keys may still be closed during process exit.
State& TheRegistry();

}  // namespace Platform::Registry
