// Files the game writes are replaced whole, so that a crash or a failed write
// at any moment leaves either the old file or the new one.
#pragma once

#include <functional>
#include <string>

class IIOStream;

namespace Game {

// `write` fills a temporary file beside `path` (a Windows path), which is
// flushed and then renamed over the file. When anything fails the temporary
// file is deleted and the file stays as it was; the answer is then false.
bool ReplaceFileWhole(const std::string& path, const std::function<bool(IIOStream&)>& write);

// Makes the folder that holds `path` when it is missing (only that folder,
// not the ones above it). True when it exists afterwards.
bool MakeParentFolder(const std::string& path);

}  // namespace Game
