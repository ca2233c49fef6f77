#include "core/Conversion.h"

#include <cstdint>
#include <cstring>

namespace Vek::Conversion {

namespace {

// Walks UTF-8 bytes once and hands every well-formed code point to emit.
// Anything ill-formed is skipped: a stray continuation byte, a lead byte that
// can never start a sequence, a sequence cut short by another byte or by the
// end, an overlong form (so no disguised '/' or '.'), an encoded surrogate and
// a value above 0x10FFFF.
template <class Emit>
void DecodeUTF8(const Vek::string& text, Emit emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.CStr());
  const unsigned n = text.Length();
  unsigned i = 0;
  while (i < n) {
    const unsigned lead = p[i++];
    if (lead < 0x80) {
      emit(static_cast<std::uint32_t>(lead));
      continue;
    }
    unsigned need;
    std::uint32_t cp;
    std::uint32_t smallest;
    if (lead < 0xC0) {
      continue;  // continuation byte without a lead byte
    } else if (lead < 0xE0) {
      need = 1, cp = lead & 0x1F, smallest = 0x80;
    } else if (lead < 0xF0) {
      need = 2, cp = lead & 0x0F, smallest = 0x800;
    } else if (lead < 0xF8) {
      need = 3, cp = lead & 0x07, smallest = 0x10000;
    } else {
      continue;  // 0xF8..0xFF start no valid sequence
    }
    unsigned got = 0;
    while (got < need && i < n && (p[i] & 0xC0) == 0x80) {
      cp = (cp << 6) | (p[i] & 0x3F);
      ++i;
      ++got;
    }
    if (got < need) continue;
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    emit(cp);
  }
}

// Collects bytes in a small local block and appends them to a Vek::string in
// runs, so long texts are not grown one byte at a time.
class ByteSink {
 public:
  explicit ByteSink(Vek::string& out) : out_(out) {}
  ~ByteSink() { Flush(); }
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  void Put(unsigned char b) {
    if (used_ == sizeof(block_)) Flush();
    block_[used_++] = static_cast<char>(b);
  }
  void Flush() {
    out_.AppendBytes(block_, used_);
    used_ = 0;
  }

 private:
  Vek::string& out_;
  char block_[256];
  unsigned used_ = 0;
};

void PutUTF8(ByteSink& sink, std::uint32_t cp) {
  if (cp <= 0x7F) {
    sink.Put(static_cast<unsigned char>(cp));
  } else if (cp <= 0x7FF) {
    sink.Put(static_cast<unsigned char>(0xC0 | (cp >> 6)));
    sink.Put(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0xFFFF) {
    sink.Put(static_cast<unsigned char>(0xE0 | (cp >> 12)));
    sink.Put(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
    sink.Put(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
  } else {
    sink.Put(static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07)));
    sink.Put(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
    sink.Put(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
    sink.Put(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
  }
}

template <class Char>
std::u16string WidenBytes(const Char* bytes, std::size_t count) {
  std::u16string out(count, u'\0');
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

}  // namespace

std::u16string UTF8ToUTF16(const Vek::string& text) {
  // Never more units than bytes: write into room for that many, then trim.
  std::u16string out(text.Length(), u'\0');
  char16_t* at = out.data();
  DecodeUTF8(text, [&at](std::uint32_t cp) {
    if (cp > 0xFFFF) {
      *at++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *at++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *at++ = static_cast<char16_t>(cp);
    }
  });
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

Vek::string UTF16ToUTF8(const std::u16string& text) {
  Vek::string out;
  ByteSink sink(out);
  std::uint32_t pending = 0;  // from a high surrogate; 0 when none waits
  for (const char16_t unit : text) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      pending = ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + 0x10000;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // A low surrogate without its high half is dropped.
      if (pending) PutUTF8(sink, pending + (unit - 0xDC00));
      pending = 0;
    } else {
      PutUTF8(sink, unit);
      pending = 0;
    }
  }
  sink.Flush();
  return out;
}

Vek::string Latin1ToUTF8(const Vek::string& text) {
  Vek::string out;
  ByteSink sink(out);
  const auto* p = reinterpret_cast<const unsigned char*>(text.CStr());
  for (unsigned i = 0; i < text.Length(); ++i) PutUTF8(sink, p[i]);
  sink.Flush();
  return out;
}

std::u16string Latin1ToUTF16(const Vek::string& text) { return UTF8ToUTF16(Latin1ToUTF8(text)); }

Vek::string UTF8ToLatin1(const Vek::string& text) {
  Vek::string out;
  ByteSink sink(out);
  DecodeUTF8(text, [&sink](std::uint32_t cp) {
    if (cp <= 0xFF) sink.Put(static_cast<unsigned char>(cp));
  });
  sink.Flush();
  return out;
}

Vek::string ToNarrow(const Vek::string& text) { return text; }
Vek::string ToNarrow(const char* text) { return text ? Vek::string(text) : Vek::string(); }
Vek::string ToNarrow(const std::u16string& text) { return UTF16ToUTF8(text); }

std::u16string ToWide(const std::u16string& text) { return text; }
std::u16string ToWide(const Vek::string& text) { return WidenBytes(text.CStr(), text.Length()); }
std::u16string ToWide(const char* text) { return text ? WidenBytes(text, std::strlen(text)) : std::u16string(); }

}  // namespace Vek::Conversion
