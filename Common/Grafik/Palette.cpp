/*
 * Keeps a colour table as one heap array of three bytes an entry, red first, and moves it to and
 * from streams. Resize, Clear and assignment are where the array is made or freed; the
 * constructors and the stream readers go through them. Between calls entries_ is null exactly when
 * count_ is 0, which the lookups and the comparison lean on. ReadNative checks a six-byte header
 * and leaves the entries to LoadAt; WriteNative puts the same header before them.
 */
#include "Common/Grafik/Palette.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Debug.h"
#include "core/IOStream.h"

Palette::Palette() : entries_(nullptr), count_(0) { Resize(256); }

Palette::Palette(int count) : entries_(nullptr), count_(0) {
  if (count > 0) Resize(static_cast<unsigned>(count));
}

// The fields start null and zero because assignment begins with Clear, which would otherwise
// delete an unset pointer.
Palette::Palette(const Palette& other) : entries_(nullptr), count_(0) { *this = other; }

Palette::~Palette() { Clear(); }

Palette& Palette::operator=(const Palette& other) {
  // Without this, Clear would free the very entries that are to be copied.
  if (this == &other) return *this;
  Clear();
  if (other.entries_ != nullptr && other.count_ > 0) {
    entries_ = new (std::nothrow) uint8_t[static_cast<size_t>(other.count_) * 3];
    if (entries_ != nullptr) {
      std::memcpy(entries_, other.entries_, static_cast<size_t>(other.count_) * 3);
      count_ = other.count_;
    }
  }
  return *this;
}

bool Palette::operator==(const Palette& other) const {
  if (count_ != other.count_) return false;
  if (count_ == 0) return true;
  return std::memcmp(entries_, other.entries_, static_cast<size_t>(count_) * 3) == 0;
}

bool Palette::Resize(unsigned count) {
  Clear();
  // The limit keeps count * 3 within an int: 715,827,882 entries pass, one more is refused. Zero
  // succeeds with no array. Clear has already run, so a refusal loses the old entries too.
  if (count == 0 || count > 0x7FFFFFFFu / 3) return count == 0;
  entries_ = new (std::nothrow) uint8_t[static_cast<size_t>(count) * 3]();
  if (entries_ == nullptr) return false;
  count_ = static_cast<int>(count);
  return true;
}

bool Palette::Clear() {
  delete[] entries_;
  entries_ = nullptr;
  count_ = 0;
  return true;
}

uint8_t Palette::Channel(unsigned index, int channel, const char* outOfBounds, const char* noPalette) const {
  if (entries_ == nullptr) {
    LogToViewer("%s", noPalette);
    return 0;
  }
  if (index >= static_cast<unsigned>(count_)) {
    LogToViewer(outOfBounds, index, count_);
    return 0;
  }
  // Green of entry 2 is byte 2 * 3 + 1 = 7.
  return entries_[index * 3 + channel];
}

uint8_t Palette::Red(unsigned index) const {
  return Channel(index, 0, "Palette::Red Index out of bounds (%d > %d)", "Fehler: Palette.GetRed Keine Palette da.");
}

uint8_t Palette::Green(unsigned index) const {
  return Channel(index, 1, "Palette::Green Index out of bounds (%d > %d)",
                 "Fehler: Palette.GetGreen Keine Palette da.");
}

uint8_t Palette::Blue(unsigned index) const {
  return Channel(index, 2, "Palette::Blue Index out of bounds (%d > %d)", "Fehler: Palette.GetBlue Keine Palette da.");
}

bool Palette::SetColor(unsigned index, uint8_t red, uint8_t green, uint8_t blue) {
  if (entries_ == nullptr) {
    LogToViewer("Fehler: Palette.SetColor Keine Palette da.");
    return false;
  }
  if (index >= static_cast<unsigned>(count_)) {
    LogToViewer("Palette::SetColor Index out of bounds (%d>%d)\n", index, count_);
    return false;
  }
  entries_[index * 3] = red;
  entries_[index * 3 + 1] = green;
  entries_[index * 3 + 2] = blue;
  return true;
}

int Palette::FindNearestColor(unsigned colour) const {
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  for (int i = 0; i < count_; ++i) {
    const uint8_t* e = entries_ + i * 3;
    if (e[0] == r && e[1] == g && e[2] == b) return i;
  }
  // 945 is 3 * 315, so the channel differences must sum to 314 or less: white against an all-black
  // palette gives 3 * 765 = 2295 and falls back to 0. The strict comparison keeps the first of
  // equally near entries. An empty palette answers 0 as well, so the result does not prove that an
  // entry exists.
  int best = 0;
  int bound = 945;
  for (int i = 0; i < count_; ++i) {
    const uint8_t* e = entries_ + i * 3;
    int distance = 3 * (std::abs(e[0] - r) + std::abs(e[1] - g) + std::abs(e[2] - b));
    if (distance < bound) {
      bound = distance;
      best = i;
    }
  }
  return best;
}

// Callers share one object, so a later call changes what an earlier reference shows. The loop runs
// to Entries(), so nothing is written after a failed Resize. With count 4 the ramp is 0, 85, 170,
// 255.
Palette& Palette::GreyPalette(unsigned count) {
  static Palette grey(0);
  grey.Resize(count);
  for (unsigned i = 0; i < static_cast<unsigned>(grey.Entries()); ++i) {
    // A ramp of one entry has no step: it stays black.
    uint8_t v = count < 2 ? 0 : static_cast<uint8_t>(i * 255 / (count - 1));
    grey.SetColor(i, v, v, v);
  }
  return grey;
}

bool Palette::Load(IIOStream& stream) {
  if (!stream.IsOpen()) return false;
  return ReadNative(stream);
}

bool Palette::ReadNative(IIOStream& stream) {
  stream.ReadU8();  // 4, not looked at
  uint8_t bits = 0;
  const bool bitsRead = stream.ReadBlock(&bits, 1) == 1;
  const uint32_t size = stream.ReadU32();
  // A wrong header returns before LoadAt resizes anything, so the palette keeps its old entries.
  if (!bitsRead || bits != 8 || size != 768) {
    LogToViewer("Fehler: Palette.Load Wrong Paletteformat.");
    return false;
  }
  return LoadAt(stream);
}

bool Palette::LoadAt(IIOStream& stream) {
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Palette.LoadAt Could'nt load Palette.");
    return false;
  }
  if (!Resize(256)) return false;
  stream.ReadBlock(entries_, 768);  // a short read leaves the rest black
  return true;
}

bool Palette::LoadPALAt(IIOStream& stream) {
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Palette.LoadPALAt Could'nt load Palette.");
    return false;
  }
  if (!Resize(256)) return false;
  stream.ReadBlock(entries_, 768);
  return true;
}

// Writes no header: 256 entries make the 768 bytes that LoadAt reads back.
bool Palette::SaveAt(IIOStream& stream) {
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Palette.SaveAt Could'nt save Palette.");
    return false;
  }
  if (count_ > 0) stream.WriteBlock(entries_, static_cast<uint32_t>(count_) * 3);
  return true;
}

bool Palette::WriteNative(IIOStream& stream) const {
  stream.WriteU8(4);
  stream.WriteU8(8);
  stream.WriteU32(768);
  if (!stream.IsOpen()) {
    LogToViewer("Fehler: Palette.SaveAt Could'nt save Palette.");
    return false;
  }
  // The palette's own entries, whatever the header says: the reader fills
  // its 256 from them and leaves the rest black.
  if (count_ > 0) stream.WriteBlock(entries_, static_cast<uint32_t>(count_) * 3);
  return true;
}
