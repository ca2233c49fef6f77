// Vek::string: the byte string of the whole system.
//
// Holds any bytes and always keeps a 0 byte behind them, so CStr() can be
// handed to C string functions. Construction and assignment make room for
// exactly length + 1 bytes; appending grows by doubling. Capacity() counts
// that room. Room of up to kInner bytes lies inside the object itself, more in
// a heap block; so a pointer from CStr() or Data() lasts until the string is
// changed, moved from or destroyed.
#pragma once

#include <cstdint>

namespace Vek {

class string {
 public:
  static constexpr unsigned npos = 0xFFFFFFFFu;
  // The room held inside the object, terminator included.
  static constexpr unsigned kInner = 16;

  string();
  string(const string& other);
  string(string&& other) noexcept;
  string(const char* text);  // NOLINT: implicit by design, C strings convert freely
  string(const char* bytes, unsigned count);
  explicit string(char c);
  ~string();

  string& operator=(const string& other);
  string& operator=(string&& other) noexcept;
  string& operator=(const char* text);
  string& operator=(char c);

  string& operator+=(const string& other);
  string& operator+=(const char* text) { return Append(text); }
  string& operator+=(char c) { return Append(1, c); }
  string& Append(const char* text);
  string& Append(unsigned count, char c);
  string& AppendBytes(const char* bytes, unsigned count);

  string operator+(const string& right) const;
  string operator+(const char* right) const;

  bool operator==(const string& other) const;
  bool operator!=(const string& other) const { return !(*this == other); }
  bool operator<(const string& other) const;

  int Compare(unsigned index, unsigned count, const string& other) const;

  unsigned Find(char c) const;
  unsigned Find(char c, unsigned from) const;
  unsigned Find(const string& text, unsigned from) const;

  string SubStringFrom(unsigned pos) const;
  string SubString(unsigned pos, unsigned count) const;

  char& operator[](unsigned i);
  const char& operator[](unsigned i) const;

  unsigned Length() const { return length_; }
  unsigned Capacity() const { return capacity_; }
  // A moved-from string is empty and holds no block.
  const char* CStr() const { return data_; }
  // Writable access to the bytes (length bytes plus the terminator).
  char* Data() { return data_; }

  void Clear();
  // Allocates exactly n + 1 bytes; shrinks and cuts the text when n < length.
  // Answers false (and changes nothing) when that many bytes cannot be had.
  bool Reserve(unsigned n);

 private:
  void AssignBytes(const char* bytes, unsigned count);
  void Grow(unsigned extra);
  bool Rebuild(unsigned n, const char* from, unsigned keep);
  void TakeFrom(string& other);
  void ReleaseBlock();

  char* data_;  // local_ or a heap block; never null
  unsigned capacity_;
  unsigned length_;
  char local_[kInner];
};

string operator+(const char* left, const string& right);
string operator+(char left, const string& right);
string operator+(const string& left, char right);

string ToLower(const string& text);
string ToUpper(const string& text);
string ReplaceAll(const string& source, const string& what, const string& with);

}  // namespace Vek

// The free helpers are also reachable unqualified, as the callers use them.
using Vek::ReplaceAll;
using Vek::ToLower;
using Vek::ToUpper;
