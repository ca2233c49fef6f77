// Helpers of the gamebase tests: stored forms built byte by byte, streams
// over them, and the fixture files beside the tests.
#pragma once

#include <cstdint>
#include <string>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "core/String.h"
#include "platform/Paths.h"

namespace GamebaseTest {

// Little-endian values and counted strings, appended in order. The buffer
// grows by doubling (a byte buffer alone grows by exactly what is appended),
// so large stored forms are built in time proportional to their size.
class Bytes {
 public:
  Bytes& U32(std::uint32_t value) {
    Room(4);
    buffer_.AppendU32(value);
    return *this;
  }
  Bytes& Str(const std::string& text) {
    Room(4 + text.size());
    buffer_.AppendString(Vek::string(text.data(), static_cast<unsigned>(text.size())));
    return *this;
  }
  Bytes& Raw(const std::string& bytes) {
    Room(bytes.size());
    buffer_.AppendData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return *this;
  }
  const ByteBuffer& Buffer() const { return buffer_; }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(buffer_.Data()), buffer_.Size()); }

 private:
  void Room(std::size_t count) {
    const std::size_t needed = buffer_.Size() + count;
    if (needed > buffer_.Capacity()) buffer_.Reserve(static_cast<std::uint32_t>(2 * needed));
  }

  ByteBuffer buffer_;
};

// What an object's Save(stream) writes; it answers true.
template <class T>
std::string Saved(const T& object) {
  ByteBuffer buffer;
  MemoryStream out(buffer, 2);
  EXPECT_TRUE(object.Save(out));
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// Loads an object from the bytes and answers Load's result.
template <class T>
bool LoadFrom(T& object, const std::string& bytes) {
  MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
  return object.Load(in);
}

inline std::string HostDataFile(const std::string& name) {
  return std::string(PELVORA_SOURCE_DIR) + "/tests/gamebase/data/" + name;
}

// A fixture file in the drive form the program sees.
inline std::string DataFile(const std::string& name) { return Platform::ToWindowsPathA(HostDataFile(name)); }

inline std::string Text(const Vek::string& text) { return std::string(text.CStr(), text.Length()); }

}  // namespace GamebaseTest
