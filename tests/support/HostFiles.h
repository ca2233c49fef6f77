// Reading what a test wrote to the host's files, past the layer.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace TestFiles {

// The bytes of a host file, "" when it cannot be read.
inline std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace TestFiles
