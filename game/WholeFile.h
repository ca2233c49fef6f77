// Files the game writes are replaced whole (Vek::IO::ReplaceFileWhole), so
// that a crash or a failed write at any moment leaves either the old file or
// the new one; the folder they go to is made when it is missing.
#pragma once

#include <string>

namespace Game {

// Makes the folder that holds `path` when it is missing (only that folder,
// not the ones above it). True when it exists afterwards.
bool MakeParentFolder(const std::string& path);

}  // namespace Game
