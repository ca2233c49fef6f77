// The colour table of the indexed pixel formats: a counted array of
// red-green-blue entries (no alpha). New and resized entries are black.
#pragma once

#include <cstdint>

class IIOStream;

class Palette {
 public:
  Palette();  // 256 black entries
  explicit Palette(int count);
  Palette(const Palette& other);
  ~Palette();

  Palette& operator=(const Palette& other);
  bool operator==(const Palette& other) const;
  bool operator!=(const Palette& other) const { return !(*this == other); }

  // count black entries; false (and an empty palette) when they cannot be had.
  bool Resize(unsigned count);
  bool Clear();

  int Entries() const { return count_; }
  uint8_t* Data() { return entries_; }
  const uint8_t* Data() const { return entries_; }

  uint8_t Red(unsigned index) const;
  uint8_t Green(unsigned index) const;
  uint8_t Blue(unsigned index) const;
  bool SetColor(unsigned index, uint8_t red, uint8_t green, uint8_t blue);

  // The first exact match, else the nearest entry by 3 * (|dr| + |dg| + |db|)
  // closer than 945; 0 when none is that close.
  int FindNearestColor(unsigned colour) const;

  // The process-wide grey ramp, refilled with count entries on every call.
  static Palette& GreyPalette(unsigned count);

  // Native palette file: 4, 8, 768 and the entries; the reader takes up to
  // 256 of them and leaves the rest black.
  bool Load(const char* fileName);
  bool Load(IIOStream& stream);
  bool LoadAt(IIOStream& stream);
  // Raw 768-byte PAL file.
  bool LoadPAL(const char* fileName);
  bool LoadPALAt(IIOStream& stream);
  bool Save(const char* fileName);
  bool SaveAt(IIOStream& stream);

 private:
  bool ReadNative(IIOStream& stream);
  bool WriteNative(IIOStream& stream) const;
  uint8_t Channel(unsigned index, int channel, const char* outOfBounds, const char* noPalette) const;

  uint8_t* entries_;
  int count_;
};
