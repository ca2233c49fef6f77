/*
 * Implements a length-counted byte string that sits in an inner array while short and in a heap
 * block otherwise. Copy construction, assignment from bytes and Reserve go through Rebuild, which
 * picks the storage; appends ask Grow for room, which gets it from Reserve. Between calls length_
 * <= capacity_ holds, data_[length_] is 0, and capacity_ leaves the terminator out. A failed
 * allocation surfaces in two ways: AssignBytes throws std::bad_alloc, while an append that cannot
 * grow returns without the missing bytes.
 */
#include "core/String.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/internal/ShortCopy.h"
#include "platform/AsciiCase.h"

namespace Vek {

namespace {
// Gives null instead of throwing, so Rebuild can report failure and leave its caller to choose
// between throwing and carrying on.
char* NewBuffer(std::size_t bytes) { return new (std::nothrow) char[bytes]; }

using Internal::CopyShort;
static_assert(string::kInner <= 16, "CopyShort moves at most 16 bytes");
}  // namespace

string::string() : data_(local_), capacity_(0), length_(0) { local_[0] = 0; }

// Delegating to string() first points data_ at local_, which Rebuild relies on when it releases
// the old storage.
string::string(const string& other) : string() { AssignBytes(other.data_, other.length_); }

string::string(string&& other) noexcept : string() { TakeFrom(other); }

string::string(const char* text) : string() { AssignBytes(text, static_cast<unsigned>(std::strlen(text))); }

string::string(const char* bytes, unsigned count) : string() {
  // Short texts skip Rebuild, as there is no old block to release. 15 bytes plus the terminator
  // still fit in local_; 16 bytes need a heap block of 17.
  if (count < kInner) {
    CopyShort(local_, bytes, count);
    local_[count] = 0;
    capacity_ = count;
    length_ = count;
  } else {
    AssignBytes(bytes, count);
  }
}

string::string(char c) : string() { AssignBytes(&c, 1); }

string::~string() { ReleaseBlock(); }

void string::ReleaseBlock() {
  if (data_ != local_) delete[] data_;
}

// Takes over other's bytes (its block, or a copy of its inner bytes) and
// leaves other empty. This string holds no block when called.
void string::TakeFrom(string& other) {
  if (other.data_ == other.local_) {
    std::memcpy(local_, other.local_, kInner);  // the whole room: one fixed-size move
    data_ = local_;
  } else {
    data_ = other.data_;
  }
  capacity_ = other.capacity_;
  length_ = other.length_;
  // Pointing other back at its inner array gives the block a single owner; otherwise both
  // destructors would delete it.
  other.data_ = other.local_;
  other.local_[0] = 0;
  other.capacity_ = 0;
  other.length_ = 0;
}

// Puts keep bytes from `from` (which may lie in the present storage) into a
// storage of capacity n: the inner bytes when they fit, else a new block.
bool string::Rebuild(unsigned n, const char* from, unsigned keep) {
  char* target = local_;
  if (static_cast<std::size_t>(n) + 1 > kInner) {
    target = NewBuffer(static_cast<std::size_t>(n) + 1);
    if (!target) return false;
  }
  if (target == local_)
    CopyShort(target, from, keep);
  else if (keep)
    std::memmove(target, from, keep);
  target[keep] = 0;
  ReleaseBlock();
  data_ = target;
  capacity_ = n;
  length_ = keep;
  return true;
}

void string::AssignBytes(const char* bytes, unsigned count) {
  if (!Rebuild(count, bytes, count)) throw std::bad_alloc();
}

string& string::operator=(const string& other) {
  if (this != &other) AssignBytes(other.data_, other.length_);
  return *this;
}

string& string::operator=(string&& other) noexcept {
  if (this != &other) {
    ReleaseBlock();
    TakeFrom(other);
  }
  return *this;
}

string& string::operator=(const char* text) {
  // Assigning a string's own CStr() changes nothing. A pointer further into the buffer also works,
  // since Rebuild copies before it releases.
  if (text != data_) AssignBytes(text, static_cast<unsigned>(std::strlen(text)));
  return *this;
}

string& string::operator=(char c) {
  AssignBytes(&c, 1);
  return *this;
}

// Asks for one place more than the append uses, and at least doubles the capacity so that repeated
// appends stay cheap. With length and capacity 10, one more character needs 12 and reserves 20.
// The sum is 64-bit so it cannot wrap, and the limit stays just below the value Reserve refuses.
// Failure is not reported here, so callers must check the capacity afterwards.
void string::Grow(unsigned extra) {
  const std::uint64_t needed = static_cast<std::uint64_t>(length_) + extra + 1;
  if (capacity_ >= needed) return;
  std::uint64_t target = 2ull * capacity_;
  if (target < needed) target = needed;
  if (target > 0xFFFFFFFEull) target = 0xFFFFFFFEull;
  Reserve(static_cast<unsigned>(target));
}

string& string::AppendBytes(const char* bytes, unsigned count) {
  if (!bytes || count == 0) return *this;
  // The bytes may lie inside our own buffer, which Grow can free.
  if (bytes >= data_ && bytes <= data_ + length_) {
    string copy(bytes, count);
    // The copy lies outside this buffer, so the nested call takes the plain path and the recursion
    // ends there.
    return AppendBytes(copy.data_, count);
  }
  Grow(count);
  if (capacity_ - length_ < count) return *this;  // growth failed
  std::memcpy(data_ + length_, bytes, count);
  length_ += count;
  data_[length_] = 0;
  return *this;
}

string& string::operator+=(const string& other) {
  if (this == &other) {
    string copy(other);
    return AppendBytes(copy.data_, copy.length_);
  }
  return AppendBytes(other.data_, other.length_);
}

string& string::Append(const char* text) {
  if (!text || !*text) return *this;
  return AppendBytes(text, static_cast<unsigned>(std::strlen(text)));
}

string& string::Append(unsigned count, char c) {
  // When no single append would grow the buffer, they all go at once.
  if (count != 0 && static_cast<std::uint64_t>(length_) + count + 1 <= capacity_) {
    std::memset(data_ + length_, c, count);
    length_ += count;
    data_[length_] = 0;
    return *this;
  }
  // Growing one character at a time gives the capacity that single appends would: five characters
  // on an empty string end at capacity 8, where AppendBytes would end at 6.
  for (unsigned i = 0; i < count; ++i) {
    Grow(1);
    // Grow wants a spare place, so one character may still fit after it fails; only a full buffer
    // ends the loop.
    if (capacity_ == length_) break;
    data_[length_++] = c;
    data_[length_] = 0;
  }
  return *this;
}

string string::operator+(const string& right) const {
  string result(*this);
  result += right;
  return result;
}

string string::operator+(const char* right) const {
  string result(*this);
  result.Append(right);
  return result;
}

string operator+(const char* left, const string& right) {
  string result;
  result.Append(left);
  result += right;
  return result;
}

string operator+(char left, const string& right) {
  string result;
  result.Append(1, left);
  result += right;
  return result;
}

string operator+(const string& left, char right) {
  string result(left);
  result.Append(1, right);
  return result;
}

bool string::operator==(const string& other) const {
  if (length_ != other.length_) return false;
  if (length_ == 0) return true;
  return std::memcmp(data_, other.data_, length_) == 0;
}

// The order ends at the first 0 byte, unlike ==, which compares the full length. Strings that
// differ only behind a 0 byte are therefore unequal, yet neither is less.
bool string::operator<(const string& other) const {
  return std::strcmp(data_, other.data_) < 0;  // strcmp compares as unsigned char
}

// Compares count bytes from index with the whole of other; a range that does not fit gives -2. In
// "abcdef", Compare(2, 2, "cd") is 0 and Compare(2, 2, "cde") is -1. Bytes are taken as signed, so
// those from 0x80 up sort before ASCII, the reverse of operator<.
int string::Compare(unsigned index, unsigned count, const string& other) const {
  if (index >= length_ || length_ - index < count) return -2;
  const unsigned n = count < other.length_ ? count : other.length_;
  for (unsigned i = 0; i < n; ++i) {
    const signed char a = static_cast<signed char>(data_[index + i]);
    const signed char b = static_cast<signed char>(other.data_[i]);
    if (a < b) return -1;
    if (a > b) return 1;
  }
  if (count < other.length_) return -1;
  if (count > other.length_) return 1;
  return 0;
}

unsigned string::Find(char c) const { return Find(c, 0); }

unsigned string::Find(char c, unsigned from) const {
  if (from >= length_) return npos;
  // Stops at a 0 byte inside the text, whereas the search for a string below looks past it.
  for (unsigned i = from; i < length_ && data_[i] != 0; ++i)
    if (data_[i] == c) return i;
  return npos;
}

unsigned string::Find(const string& text, unsigned from) const {
  if (from >= length_ || length_ - from < text.length_) return npos;
  if (text.length_ == 0) return from;
  const unsigned last = length_ - text.length_;
  for (unsigned p = from; p <= last; ++p)
    if (std::memcmp(data_ + p, text.data_, text.length_) == 0) return p;
  return npos;
}

string string::SubStringFrom(unsigned pos) const {
  if (pos >= length_) return string();
  return string(data_ + pos, length_ - pos);
}

string string::SubString(unsigned pos, unsigned count) const {
  if (pos >= length_) return string();
  const unsigned rest = length_ - pos;
  // Comparing with rest avoids computing pos + count, which could wrap when count is npos.
  return string(data_ + pos, count < rest ? count : rest);
}

// Out-of-range indexes get a spare character; each access resets it, so a
// write through one never shows up in a later read.
char& string::operator[](unsigned i) {
  if (i < length_) return data_[i];
  static char spare;
  spare = 0;
  return spare;
}

const char& string::operator[](unsigned i) const {
  if (i < length_) return data_[i];
  static char spare;
  spare = 0;
  return spare;
}

// Also gives back a heap block and sets the capacity to 0, so later appends grow from the start
// again.
void string::Clear() { AssignBytes("", 0); }

bool string::Reserve(unsigned n) {
  if (n == 0xFFFFFFFFu) return false;
  return Rebuild(n, data_, length_ < n ? length_ : n);
}

static string MapBytes(const string& text, char (*map)(char)) {
  string result(text);
  char* p = result.Data();
  for (unsigned i = 0; i < result.Length(); ++i) p[i] = map(p[i]);
  return result;
}

string ToLower(const string& text) { return MapBytes(text, Platform::AsciiLower<char>); }

string ToUpper(const string& text) { return MapBytes(text, Platform::AsciiUpper<char>); }

// Searches only source, so inserted text is not replaced again: "aaa" with "aa" replaced by "a"
// gives "aa", one replacement plus the leftover "a". An empty what returns source unchanged, since
// it would match without moving p forward.
string ReplaceAll(const string& source, const string& what, const string& with) {
  if (what.Length() == 0) return source;
  string result;
  unsigned p = 0;
  const unsigned len = source.Length();
  while (p < len && len - p >= what.Length()) {
    const unsigned match = source.Find(what, p);
    if (match == string::npos) break;
    result.AppendBytes(source.CStr() + p, match - p);
    result += with;
    p = match + what.Length();
  }
  if (p < len) result.AppendBytes(source.CStr() + p, len - p);
  return result;
}

}  // namespace Vek
