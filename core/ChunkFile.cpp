#include "core/ChunkFile.h"

#include <algorithm>
#include <cstring>

namespace Vek::IO {

namespace {
constexpr std::uint32_t kHeaderSize = 6;  // id and length
}  // namespace

FileChunk::~FileChunk() = default;

// Nothing more is written after a write the target refused.
bool FileChunk::Write(IIOStream& target) {
  if (target.WriteU16(id_) != 2 || target.WriteU32(Size()) != 4) return false;
  return Size() == 0 || static_cast<std::uint32_t>(target.WriteBlock(Data(), Size())) == Size();
}

bool FileChunk::Read(IIOStream& source) {
  Clear();
  readPosition_ = 0;
  eof_ = false;
  id_ = source.ReadU16();
  const std::uint32_t announced = source.ReadU32();
  if (source.IsEOF()) return false;

  // The buffer grows with what arrives, never with what the header claims.
  // A stream that knows its size is not asked for more than it holds (and
  // one byte, which finds its end).
  const std::uint64_t size = source.GetSize();
  const std::int64_t position = source.GetPosition();
  const bool known = size > 0 && position >= 0 && static_cast<std::uint64_t>(position) <= size;
  const std::uint64_t remaining = known ? size - static_cast<std::uint64_t>(position) : 0;
  constexpr std::uint32_t kStep = 1u << 20;
  std::uint32_t got = 0;
  while (got < announced) {
    std::uint32_t want = std::min(kStep, announced - got);
    if (known)
      want = static_cast<std::uint32_t>(std::min<std::uint64_t>(want, (remaining > got ? remaining - got : 0) + 1));
    if (Capacity() < got + want) {
      const std::uint64_t doubled = 2ull * Capacity();
      Reserve(
          static_cast<std::uint32_t>(std::min<std::uint64_t>(announced, std::max<std::uint64_t>(got + want, doubled))));
    }
    Resize(got + want);
    const std::uint32_t arrived = source.ReadBlock(Data() + got, want);
    got += arrived;
    if (arrived < want) break;
  }
  if (announced - got > MaxShortfall) {
    Clear();
    return false;
  }
  Resize(announced);
  if (announced > got) std::memset(Data() + got, 0, announced - got);  // what is missing reads as zeros
  return true;
}

void FileChunk::AppendChunk(const FileChunk& child) {
  if (&child == this) {
    const FileChunk copy(child);
    AppendChunk(copy);
    return;
  }
  // The header and the data, or nothing.
  if (!Holds(Size(), kHeaderSize + std::uint64_t{child.Size()}, "FileChunk::AppendChunk")) return;
  AppendU16(child.Id());
  AppendU32(child.Size());
  AppendData(child.Data(), child.Size());
}

ByteBuffer FileChunk::ToBuffer() const {
  ByteBuffer out;
  ToBuffer(out);
  return out;
}

bool FileChunk::ToBuffer(ByteBuffer& out) const {
  if (!Holds(kHeaderSize, Size(), "FileChunk::ToBuffer")) return false;
  out.Resize(Size() + kHeaderSize);
  out.SetU16At(0, id_);
  out.SetU32At(2, Size());
  if (Size()) out.SetDataAt(6, Data(), Size());
  return true;
}

MemoryStream FileChunk::ToMemoryStream() const { return MemoryStream(static_cast<const ByteBuffer&>(*this), 1); }

std::uint32_t FileChunk::ReadBlock(void* dest, std::uint32_t count) {
  if (readPosition_ >= Size()) {
    eof_ = true;
    return 0;
  }
  const std::uint32_t n = std::min(count, Size() - readPosition_);
  if (n) std::memcpy(dest, Data() + readPosition_, n);
  readPosition_ += n;
  return n;
}

int FileChunk::WriteBlock(const void* src, std::uint32_t count) {
  if (!AppendWithRoomAhead(*this, src, count)) return 0;
  return static_cast<int>(count);
}

}  // namespace Vek::IO
