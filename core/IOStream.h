// IIOStream: the interface every reader and writer moves bytes through.
//
// Only ReadBlock (and WriteBlock for writable streams) are stream specific;
// every typed reader and writer is built once here on top of them. Values are
// stored as their little-endian image, strings as a 32-bit count followed by
// the data, text lines end in CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "core/String.h"

// Open modes (shared by every stream class): 1 read, 2 write (create or
// truncate; a memory stream appends to a byte buffer), 3 read and write an
// existing file, 4 append, 5 read while others may write.
// Origins of SetPosition: 0 beginning, 1 current position, 2 end.
class IIOStream {
 public:
  IIOStream() = default;
  IIOStream(const IIOStream&) = default;
  IIOStream& operator=(const IIOStream&) = default;

  virtual void Noop() {}
  virtual ~IIOStream() = default;

  virtual bool Open(const char* name, int mode);
  virtual void Close();
  virtual bool IsEOF() const;
  virtual bool Flush();
  virtual bool IsOpen() const;
  virtual std::uint64_t GetSize() const;

  virtual std::uint8_t ReadU8();
  virtual std::uint16_t ReadU16();
  virtual std::uint32_t ReadU32();
  virtual std::uint64_t ReadU64();
  virtual std::int32_t ReadI32();
  virtual int LastError() const;
  virtual std::uint32_t ReadDWord();
  virtual float ReadF32();

  // Copies up to count bytes to dest and answers how many arrived. Fewer than
  // asked sets the end flag.
  virtual std::uint32_t ReadBlock(void* dest, std::uint32_t count) = 0;

  // A line of 16-bit units; every CR unit is dropped, LF ends the line.
  virtual bool ReadLine(std::u16string& out);
  // A line of bytes; a CR before the LF or at the end of the data is dropped.
  virtual bool ReadLine(Vek::string& out);
  // A line of bytes into a caller buffer of size bytes, always terminated.
  virtual bool ReadLine(char* buffer, std::uint32_t size);
  virtual int ReadString(Vek::string& out);
  virtual Vek::string ReadString();
  virtual int ReadZeroString(char* buffer, std::uint32_t size);
  virtual int ReadWString(std::u16string& out);
  virtual std::u16string ReadWString();

  virtual int WriteU8(std::uint8_t value);
  virtual int WriteU16(std::uint16_t value);
  virtual int WriteU32(std::uint32_t value);
  virtual int WriteU64(std::uint64_t value);
  virtual int WriteI32(std::int32_t value);
  virtual int WriteDWord(std::uint32_t value);
  virtual int WriteF32(float value);
  virtual int WriteBlock(const void* src, std::uint32_t count);
  virtual int WriteLine(const Vek::string& text);
  virtual int WriteLine(const char* text);
  virtual int WriteString(const Vek::string& text);
  virtual int WriteZeroString(const char* text);
  virtual int WriteWString(const std::u16string& text);

  virtual int SetPosition(std::int64_t offset, int origin);
  virtual std::int64_t GetPosition() const;

 protected:
  bool open_ = false;
  bool eof_ = false;
  int mode_ = 0;

 private:
  // Reads exactly sizeof(T) bytes; 0 when fewer arrived.
  template <typename T>
  T ReadValue();
  template <typename T>
  int WriteValue(T value);
};
