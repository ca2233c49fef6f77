// Sound loading: WAVE data from streams, files and resources, sounds from PCM
// data in memory, and streaming sounds that the caller fills.
#include <cstring>

#include "core/Debug.h"
#include "core/FileStream.h"
#include "devices/DXSound.h"
#include "devices/WaveHeader.h"
#include "platform/Resource.h"

namespace {

// Turns PCM audio from streams, files, resources or memory into DirectSound buffers and registers
// them in sounds_ under an id, with 0 as the answer on failure. The loaders share one path:
// DeviceFormat describes the data, LockedBuffer creates and locks the buffer, the bytes are
// written, Unlock gives the memory back, and only then does StoreSound make the record that owns
// the buffer. Streaming sounds start zeroed and are filled later through LockSound and
// UnlockSound, which must be called in pairs. ReleaseSound stops and frees what StoreSound
// registered.
constexpr std::uint32_t kLoadFlags = 0x140E0;
constexpr std::uint32_t kResourceFlags = 0x140E2;
constexpr std::uint32_t kStreamingFlags = 0x41E0;

WAVEFORMATEX DeviceFormat(std::uint32_t channels, std::uint32_t samplesPerSecond, std::uint32_t blockSize,
                          std::uint32_t bitsPerSample) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = samplesPerSecond;
  format.nBlockAlign = static_cast<WORD>(blockSize);
  // Uses the narrowed block size, so that the product agrees with nBlockAlign. For 16-bit stereo
  // at 44100 Hz the block is 4 bytes and the result 176400.
  format.nAvgBytesPerSec = samplesPerSecond * static_cast<WORD>(blockSize);
  format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
  format.cbSize = 0;
  return format;
}

WAVEFORMATEX DeviceFormat(const Wave::Header& header) {
  return DeviceFormat(header.channels, header.samplesPerSecond, header.blockSize, header.bitsPerSample);
}

// A new device buffer, locked whole.
struct LockedBuffer {
  // Owned here until StoreSound takes the pointer. There is no destructor, so a path that gives up
  // must call Discard or end in a method that does.
  IDirectSoundBuffer* buffer = nullptr;
  void* part1 = nullptr;
  DWORD size1 = 0;
  // Used only when the device hands out the locked range in two pieces; otherwise null with size
  // 0.
  void* part2 = nullptr;
  DWORD size2 = 0;

  // Creates and locks; false (and nothing left behind) when either fails.
  bool Create(IDirectSound* device, const WAVEFORMATEX& format, std::uint32_t bytes, std::uint32_t flags) {
    if (!device) return false;
    // A copy, because the descriptor takes a pointer to a format that is not const.
    WAVEFORMATEX wave = format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &wave;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
      buffer = nullptr;
      return false;
    }
    if (FAILED(buffer->Lock(0, bytes, &part1, &size1, &part2, &size2, 0))) {
      Discard();
      return false;
    }
    return true;
  }
  // Copies from `data` (at most `available` bytes) into the parts in order.
  void Fill(const std::uint8_t* data, std::uint32_t available) {
    // A size of 0 skips the copy, so null data is never passed to memcpy when there is nothing to
    // copy.
    const std::uint32_t first = std::min<std::uint32_t>(size1, available);
    if (first) std::memcpy(part1, data, first);
    // The first part never takes more than is available, so the subtraction cannot wrap. With
    // parts of 600 and 400 bytes and 700 available, 600 go to the first part and 100 to the
    // second.
    const std::uint32_t second = std::min<std::uint32_t>(size2, available - first);
    if (part2 && second) std::memcpy(part2, data + first, second);
  }
  // Unlocks; false (and the buffer released) when that fails.
  bool Unlock() {
    if (FAILED(buffer->Unlock(part1, size1, part2, size2))) {
      Discard();
      return false;
    }
    return true;
  }
  // Does not unlock; a caller that still holds the lock unlocks first. Nulling the pointer makes a
  // second call harmless.
  void Discard() {
    if (buffer) buffer->Release();
    buffer = nullptr;
  }
};

}  // namespace

// Takes over the caller's buffer reference; ReleaseSound gives it back and deletes the record.
// BaseFrequency keeps the rate the data was made for, while Frequency starts equal to it. The
// streaming flag decides whether LockSound and AddNotification accept the sound.
std::uint32_t DXSound::StoreSound(const WAVEFORMATEX& format, IDirectSoundBuffer* buffer, std::uint32_t bytes,
                                  std::uint32_t type, bool streaming) {
  auto* record = new tSoundInfo();
  record->BaseFrequency = format.nSamplesPerSec;
  record->Frequency = format.nSamplesPerSec;
  record->Type = type;
  record->Size = bytes;
  record->Buffer = buffer;
  record->Streaming = streaming;
  const std::uint32_t id = NextFreeId();
  sounds_[id] = record;
  return id;
}

// Once the stream has been found open, every way out closes it, on success as on failure, so the
// caller cannot go on reading from it.
std::uint32_t DXSound::LoadWave(IIOStream& stream, bool is3D, std::uint32_t type) {
  if (!stream.IsOpen()) return 0;
  if (!Ready()) {
    stream.Close();
    return 0;
  }
  std::uint8_t bytes[Wave::kHeaderSize];
  Wave::Header header;
  const std::uint32_t got = stream.ReadBlock(bytes, sizeof bytes);
  if (!Wave::ReadHeader(bytes, got, header)) {
    stream.Close();
    return 0;
  }
  // The data must be in the stream. A stream that knows its size has a size
  // beyond its end refused before any buffer is made for it; any stream has
  // a data part that ends early refused when the read comes up short.
  const std::uint64_t size = stream.GetSize();
  const std::int64_t position = stream.GetPosition();
  // A size of 0 counts as unknown and skips the test. The position is compared with the size
  // first, so the subtraction cannot wrap. A 1044-byte stream at position 44 has 1000 bytes left:
  // a dataSize of 1000 passes, 1001 is refused.
  if (size > 0 && position >= 0 && static_cast<std::uint64_t>(position) <= size &&
      static_cast<std::uint64_t>(header.dataSize) > size - static_cast<std::uint64_t>(position)) {
    stream.Close();
    return 0;
  }
  const WAVEFORMATEX format = DeviceFormat(header);
  LockedBuffer locked;
  if (!locked.Create(device_, format, header.dataSize, is3D ? kLoadFlags | DSBCAPS_CTRL3D : kLoadFlags)) {
    stream.Close();
    return 0;
  }
  // Reads straight into the locked device memory, without a buffer in between. The second part is
  // tried only when the first was filled completely.
  bool whole = stream.ReadBlock(locked.part1, locked.size1) == locked.size1;
  if (whole && locked.part2 && locked.size2) whole = stream.ReadBlock(locked.part2, locked.size2) == locked.size2;
  stream.Close();
  if (!whole) {
    // The lock is given back before the release. The result does not matter, as the buffer is
    // thrown away next.
    locked.buffer->Unlock(locked.part1, locked.size1, locked.part2, locked.size2);
    locked.Discard();
    return 0;
  }
  if (!locked.Unlock()) return 0;
  return StoreSound(format, locked.buffer, header.dataSize, type, false);
}

std::uint32_t DXSound::LoadWave(const Vek::string& fileName, bool is3D, std::uint32_t type) {
  return LoadWave(fileName.CStr(), is3D, type);
}

std::uint32_t DXSound::LoadWave(const char* fileName, bool is3D, std::uint32_t type) {
  if (!fileName) return 0;
  Vek::IO::FileStream stream;
  if (!stream.Open(fileName, 1)) return 0;
  // The stream overload closes the file, so there is nothing to close here.
  return LoadWave(stream, is3D, type);
}

std::uint32_t DXSound::LoadWaveResource(LPCWSTR name, LPCWSTR resourceType, std::uint32_t type) {
  if (!Ready()) return 0;
  // A null name means the module of the running executable; resources that sit only in a DLL are
  // not found.
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceW(module, name, resourceType);
  if (!found) return 0;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return 0;
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, found);
  if (!data || size == 0) {
    FreeResource(loaded);
    return 0;
  }
  Wave::Header header;
  // The size in the header is checked against the bytes that follow it in the resource, in 64
  // bits, before a device buffer is made.
  if (!Wave::ReadHeader(data, size, header) ||
      static_cast<std::uint64_t>(header.dataSize) > static_cast<std::uint64_t>(size) - Wave::kHeaderSize) {
    FreeResource(loaded);
    return 0;
  }
  const WAVEFORMATEX format = DeviceFormat(header);
  LockedBuffer locked;
  if (!locked.Create(device_, format, header.dataSize, kResourceFlags)) {
    FreeResource(loaded);
    return 0;
  }
  // The check above keeps this copy inside the resource. FreeResource has to wait until it is
  // done, since data points into the resource.
  locked.Fill(data + Wave::kHeaderSize, header.dataSize);
  const bool unlocked = locked.Unlock();
  FreeResource(loaded);
  if (!unlocked) return 0;
  return StoreSound(format, locked.buffer, header.dataSize, type, false);
}

std::uint32_t DXSound::CreateSound(std::uint32_t channels, std::uint32_t samplesPerSecond, std::uint32_t blockSize,
                                   std::uint32_t bitsPerSample, const void* data, std::uint32_t bytes, bool is3D,
                                   std::uint32_t type) {
  // Null data is accepted only together with a length of 0.
  if (!device_ || (!data && bytes > 0)) return 0;
  const WAVEFORMATEX format = DeviceFormat(channels, samplesPerSecond, blockSize, bitsPerSample);
  LockedBuffer locked;
  if (!locked.Create(device_, format, bytes, is3D ? kLoadFlags | DSBCAPS_CTRL3D : kLoadFlags)) return 0;
  locked.Fill(static_cast<const std::uint8_t*>(data), bytes);
  if (!locked.Unlock()) return 0;
  return StoreSound(format, locked.buffer, bytes, type, false);
}

std::uint32_t DXSound::CreateStreamingSound(std::uint32_t channels, std::uint32_t samplesPerSecond,
                                            std::uint32_t blockSize, std::uint32_t bitsPerSample, std::uint32_t bytes,
                                            bool is3D, std::uint32_t type) {
  if (!device_) return 0;
  const WAVEFORMATEX format = DeviceFormat(channels, samplesPerSecond, blockSize, bitsPerSample);
  LockedBuffer locked;
  if (!locked.Create(device_, format, bytes, is3D ? kStreamingFlags | DSBCAPS_CTRL3D : kStreamingFlags)) return 0;
  // The contents of a new buffer are not defined. Without the zeros, playing before the caller's
  // first fill would sound whatever the memory held.
  if (locked.size1) std::memset(locked.part1, 0, locked.size1);
  if (locked.part2 && locked.size2) std::memset(locked.part2, 0, locked.size2);
  if (!locked.Unlock()) return 0;
  return StoreSound(format, locked.buffer, bytes, type, true);
}

bool DXSound::LockSound(std::uint32_t id, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1,
                        void** part2, std::uint32_t* size2) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) {
    LogToViewer("%s", "No lock1");
    return false;
  }
  tSoundInfo& sound = *it->second;
  // One lock at a time for each sound: the record has room for a single pair of parts, and a
  // second lock would overwrite what UnlockSound needs.
  if (!sound.Streaming || sound.Locked || !sound.Buffer) {
    LogToViewer("%s", "No lock2");
    return false;
  }
  void* first = nullptr;
  DWORD firstSize = 0;
  void* second = nullptr;
  DWORD secondSize = 0;
  // The range may run past the end of the buffer and go on at its start. In a buffer of 1000
  // bytes, 400 bytes from offset 800 come as 200 at the end and 200 at the beginning.
  if (FAILED(sound.Buffer->Lock(offset, bytes, &first, &firstSize, &second, &secondSize, 0))) {
    LogToViewer("%s", "Lock failed");
    return false;
  }
  // Kept in the record, because the device wants the same pointers back on unlocking. A part the
  // caller did not ask for is stored as null with size 0.
  sound.LockPart1 = part1 ? first : nullptr;
  sound.LockSize1 = part1 ? firstSize : 0;
  sound.LockPart2 = part2 ? second : nullptr;
  sound.LockSize2 = part2 ? secondSize : 0;
  if (part1) *part1 = sound.LockPart1;
  if (size1) *size1 = sound.LockSize1;
  if (part2) *part2 = sound.LockPart2;
  if (size2) *size2 = sound.LockSize2;
  sound.Locked = true;
  return true;
}

bool DXSound::UnlockSound(std::uint32_t id) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return false;
  tSoundInfo& sound = *it->second;
  if (!sound.Streaming || !sound.Locked || !sound.Buffer) return false;
  const HRESULT hr = sound.Buffer->Unlock(sound.LockPart1, sound.LockSize1, sound.LockPart2, sound.LockSize2);
  if (FAILED(hr)) {
    LogToViewer("Unlock failed (%x)", static_cast<unsigned>(hr));
    // Locked stays true here, so the unlock can be tried again and LockSound goes on refusing
    // until it succeeds.
    return false;
  }
  sound.Locked = false;
  return true;
}

bool DXSound::ReleaseSound(std::uint32_t id) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return false;
  tSoundInfo* sound = it->second;
  if (sound->Buffer) {
    // Stopped while the buffer reference is still held; the release comes after.
    StopIfPlaying(sound->Buffer);
    sound->Buffer->Release();
  }
  sounds_.erase(it);
  delete sound;
  // Works from the id alone, as the record is already gone.
  ReleaseDuplicates(id);
  return true;
}
