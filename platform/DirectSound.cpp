/*
 * Implements the DirectSound interfaces on top of a software mixer: a device creates buffers, and
 * a buffer other than the primary registers a Voice with Mixer::Instance(), which plays from that
 * voice's data and state. Methods that change what is heard first call Mixer::Update(), so that
 * the time already elapsed is mixed with the old values. The primary buffer holds no samples and
 * serves as the home of the listener's 3D settings. A 3D change on a buffer or on the listener
 * goes through the device, which recomputes volume, pan and pitch for its 3D voices. Buffers can
 * be created only after a cooperative level is set. Device and buffers point at each other without
 * holding references, so whichever goes first has to tell the other.
 */
#include "platform/DirectSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "platform/internal/AudioOutput.h"
#include "platform/internal/ComObject.h"
#include "platform/internal/DirectSoundObjects.h"
#include "platform/internal/Event.h"
#include "platform/internal/Modules.h"
#include "platform/internal/SoundMixer.h"

namespace {

using Platform::Audio::Mixer;
using Platform::Audio::Voice;

using Platform::Internal::ComFacet;
using Platform::Internal::ComObject;
using Platform::Internal::Fault;

class SoundDevice;
class Buffer;

// One struct serves both sides of the 3D calculation. A sound uses the position, velocity and two
// distances; the listener uses the position, velocity, two orientation vectors and three factors.
struct Settings3D {
  D3DVECTOR position{0, 0, 0};
  D3DVECTOR velocity{0, 0, 0};
  D3DVECTOR front{0, 0, 1};
  D3DVECTOR top{0, 1, 0};
  float minDistance = 1.0f;
  float maxDistance = 1e9f;
  float distanceFactor = 1.0f;
  float dopplerFactor = 1.0f;
  float rolloffFactor = 1.0f;
};

// The interfaces a buffer answers besides its own.
class Buffer3D final : public ComFacet<IDirectSound3DBuffer, Buffer> {
 public:
  using ComFacet::ComFacet;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
  HRESULT SetMinDistance(float distance, DWORD apply) override;
  HRESULT SetMaxDistance(float distance, DWORD apply) override;
};

// The listener has no state of its own: its values live in the settings of the primary buffer that
// owns it, where Place3DSounds looks for them.
class Listener final : public ComFacet<IDirectSound3DListener, Buffer> {
 public:
  using ComFacet::ComFacet;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
  HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
  HRESULT GetDistanceFactor(float* factor) override;
  HRESULT SetDistanceFactor(float factor, DWORD apply) override;
  HRESULT GetDopplerFactor(float* factor) override;
  HRESULT SetDopplerFactor(float factor, DWORD apply) override;
  HRESULT GetRolloffFactor(float* factor) override;
  HRESULT SetRolloffFactor(float factor, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;
};

class Notify final : public ComFacet<IDirectSoundNotify, Buffer> {
 public:
  using ComFacet::ComFacet;
  HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override;
};

// One class covers primary and secondary buffers, and IsPrimary() separates their behaviour. A
// primary buffer has a null voice.data and is never added to the mixer, so code that touches the
// samples must turn it away first.
class Buffer final : public ComObject<IDirectSoundBuffer, IID_IDirectSoundBuffer> {
 public:
  Buffer(SoundDevice* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes);
  Buffer(SoundDevice* device, const Buffer& original);
  ~Buffer() override;

  HRESULT GetCaps(DSBCAPS* caps) override;
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  HRESULT Restore() override { return DS_OK; }

  bool IsPrimary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
  DWORD Flags() const { return flags_; }
  // Called by the device when it goes: the buffer falls silent for good.
  void Detach();
  // A 3D setting of this buffer changed: the device places its 3D sounds again.
  void Changed3D();
  // Signals the notifications whose offsets the play cursor passed.
  static void Passed(void* owner, std::uint64_t from, std::uint64_t to, bool wrapped, bool stopped);
  // Fires only the entries marked DSBPN_OFFSETSTOP. It is reached from Stop() and from Passed()
  // when the mixer reports an end.
  void SignalStop();

  // The values in force, which the getters return and Place3DSounds reads.
  Settings3D settings;
  // A full copy of the settings with the pending changes applied, meaningful only while
  // hasDeferred is true.
  Settings3D deferred;
  bool hasDeferred = false;
  std::vector<DSBPOSITIONNOTIFY> notifications;
  // The mixer is given this member's address, so the voice must stay in place until it has been
  // removed from the mixer.
  Voice voice;

 private:
  DWORD Bytes() const { return voice.data ? static_cast<DWORD>(voice.data->size()) : 0; }
  DWORD PlayCursor() const;

  void* OtherInterface(REFIID iid) override;
  void LastReleased() override;

  // Null once the device has gone, so it has to be tested before each use.
  SoundDevice* device_;
  DWORD flags_;
  WAVEFORMATEX format_{};
  // The rate the buffer was made with, kept because SetFrequency overwrites voice.frequency and
  // DSBFREQUENCY_ORIGINAL must still find its way back.
  DWORD originalFrequency_ = 0;
  // Allows one lock at a time: set by a successful Lock, cleared by a successful Unlock.
  bool locked_ = false;
  // The three facets exist in every buffer, but OtherInterface hands one out only if the buffer's
  // kind and creation flags permit it.
  Buffer3D buffer3D_{*this};
  Listener listener_{*this};
  Notify notify_{*this};
};

class SoundDevice final : public ComObject<IDirectSound, IID_IDirectSound> {
 public:
  SoundDevice() { ++Platform::Internal::TheDirectSoundCounts().liveDevices; }
  ~SoundDevice() override { --Platform::Internal::TheDirectSoundCounts().liveDevices; }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, IUnknown* outer) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

  // The buffer leaves the set before the sounds are placed again, so the pass does not visit it.
  // If it was the 3D primary buffer, the listener falls back to its defaults.
  void Forget(Buffer* buffer) {
    buffers_.erase(buffer);
    Place3DSounds();
  }
  // The distance attenuation and pan of every 3D buffer from its position
  // and the listener's.
  void Place3DSounds();
  // Compares addresses without looking into the argument, so a foreign pointer is refused before
  // DuplicateSoundBuffer casts it to Buffer.
  bool Owns(IDirectSoundBuffer* buffer) const {
    for (Buffer* b : buffers_)
      if (static_cast<IDirectSoundBuffer*>(b) == buffer) return true;
    return false;
  }

 private:
  // Buffers may outlive the device. Detach clears their device_, so that a later release does not
  // call Forget on a deleted object.
  void LastReleased() override {
    Mixer::Instance().Update();
    for (Buffer* b : std::vector<Buffer*>(buffers_.begin(), buffers_.end())) b->Detach();
    delete this;
  }

  // Zero means that no level has been set yet. SetCooperativeLevel accepts nothing below
  // DSSCL_NORMAL, so the value cannot return to zero.
  DWORD level_ = 0;
  // These pointers hold no references; a buffer takes itself out through Forget on its last
  // release.
  std::set<Buffer*> buffers_;
};

bool ValidFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  // The block size must match the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4 bytes.
  // The average byte rate is not examined, as the Buffer constructor computes its own.
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  return f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// The format a primary buffer reports: the mixer's output.
WAVEFORMATEX OutputFormat() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = Platform::Audio::kOutputChannels;
  f.nSamplesPerSec = Platform::Audio::kOutputRate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND, DWORD level) {
  if (HRESULT hr = Fault("IDirectSound::SetCooperativeLevel")) return hr;
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  level_ = level;
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, IUnknown* outer) {
  // The result pointer is cleared before the remaining checks, so a caller sees null after any
  // later failure.
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
  if (HRESULT hr = Fault("IDirectSound::CreateSoundBuffer")) return hr;
  Buffer* made = nullptr;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // The primary buffer takes its format from the mixer and has no storage, so a size, a format
    // or one of these flags in the request is an error.
    constexpr DWORD kPrimaryRefuses = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_STATIC;
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr || (desc->dwFlags & kPrimaryRefuses))
      return DSERR_INVALIDPARAM;
    made = new Buffer(this, desc->dwFlags, OutputFormat(), 0);
  } else {
    if (!desc->lpwfxFormat || !ValidFormat(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    // A 3D buffer takes mono sound only.
    if ((desc->dwFlags & DSBCAPS_CTRL3D) && desc->lpwfxFormat->nChannels != 1) return DSERR_INVALIDPARAM;
    made = new Buffer(this, desc->dwFlags, *desc->lpwfxFormat, desc->dwBufferBytes);
  }
  // The buffer has to be in the set before placement runs, or a new 3D buffer would start without
  // its computed values, and a new listener would go unnoticed.
  buffers_.insert(made);
  Place3DSounds();
  *buffer = made;
  return DS_OK;
}

HRESULT SoundDevice::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
  if (!duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  // Ownership is checked first because the downcast below is valid only for a Buffer that this
  // device made.
  if (!original || !Owns(original)) return DSERR_INVALIDPARAM;
  auto* source = static_cast<Buffer*>(original);
  if (source->IsPrimary()) return DSERR_INVALIDCALL;
  if (HRESULT hr = Fault("IDirectSound::DuplicateSoundBuffer")) return hr;
  auto* made = new Buffer(this, *source);
  buffers_.insert(made);
  Place3DSounds();
  *duplicate = made;
  return DS_OK;
}

Buffer::Buffer(SoundDevice* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
    : device_(device), flags_(flags), format_(format), originalFrequency_(format.nSamplesPerSec) {
  ++Platform::Internal::TheDirectSoundCounts().liveBuffers;
  // Only the plain WAVEFORMATEX is kept, so no extra bytes follow it. The byte rate is derived
  // here and not taken from the caller, since ValidFormat does not check it.
  format_.cbSize = 0;
  format_.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  if (!IsPrimary()) {
    // The samples sit behind a shared pointer so that duplicates can play the same memory, each
    // with its own position.
    voice.data = std::make_shared<std::vector<std::uint8_t>>(bytes, 0);
    voice.channels = format.nChannels;
    voice.bitsPerSample = format.wBitsPerSample;
    voice.frequency = format.nSamplesPerSec;
    // The mixer gets a callback only for buffers that can hold notifications; the same flag guards
    // access to the Notify interface.
    if (flags & DSBCAPS_CTRLPOSITIONNOTIFY) {
      voice.owner = this;
      voice.passed = &Buffer::Passed;
    }
    Mixer::Instance().Add(&voice);
  }
}

// The position-notify flag is dropped, so a duplicate does not offer the Notify interface. Pending
// deferred 3D settings are not carried over; only those in force are.
Buffer::Buffer(SoundDevice* device, const Buffer& original)
    : device_(device),
      flags_(original.flags_ & ~DSBCAPS_CTRLPOSITIONNOTIFY),
      format_(original.format_),
      originalFrequency_(original.originalFrequency_) {
  ++Platform::Internal::TheDirectSoundCounts().liveBuffers;
  // The duplicate shares the sample data and starts with the original's
  // settings, stopped at the start.
  voice = original.voice;
  voice.playing = false;
  voice.looping = false;
  voice.position = 0;
  // The copied voice still names the original as its owner. Left in place, the duplicate's
  // progress would signal the original's events.
  voice.owner = nullptr;
  voice.passed = nullptr;
  settings = original.settings;
  Mixer::Instance().Add(&voice);
}

// Also runs for a buffer whose voice Detach has already removed.
Buffer::~Buffer() {
  Mixer::Instance().Remove(&voice);
  --Platform::Internal::TheDirectSoundCounts().liveBuffers;
}

// Leaves the object alive for whoever still holds a reference: the samples can still be locked,
// but Play reports DSERR_BUFFERLOST from now on.
void Buffer::Detach() {
  voice.playing = false;
  Mixer::Instance().Remove(&voice);
  device_ = nullptr;
}

void Buffer::LastReleased() {
  // Mixes what has been heard so far while the voice is still registered; the destructor then
  // takes it out.
  Mixer::Instance().Update();
  if (device_) device_->Forget(this);
  delete this;
}

// The casts matter because the result travels as void*: it must hold the address of the requested
// interface, not that of the facet object or the buffer. The listener comes only from a 3D primary
// buffer, the other two only from secondary buffers.
void* Buffer::OtherInterface(REFIID iid) {
  if (iid == IID_IDirectSound3DBuffer && !IsPrimary() && (flags_ & DSBCAPS_CTRL3D))
    return static_cast<IDirectSound3DBuffer*>(&buffer3D_);
  if (iid == IID_IDirectSound3DListener && IsPrimary() && (flags_ & DSBCAPS_CTRL3D))
    return static_cast<IDirectSound3DListener*>(&listener_);
  if (iid == IID_IDirectSoundNotify && !IsPrimary() && (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY))
    return static_cast<IDirectSoundNotify*>(&notify_);
  return nullptr;
}

HRESULT Buffer::GetCaps(DSBCAPS* caps) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
  caps->dwBufferBytes = Bytes();
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

// The position is fixed point with the frame number in the upper 32 bits and a fraction below.
// Dropping the fraction keeps the cursor on a block boundary: frame 100 with 4-byte blocks gives
// 400.
DWORD Buffer::PlayCursor() const { return static_cast<DWORD>(voice.position >> 32) * voice.BlockAlign(); }

HRESULT Buffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (HRESULT hr = Fault("IDirectSoundBuffer::GetCurrentPosition")) return hr;
  if (IsPrimary()) {
    if (playCursor) *playCursor = 0;
    if (writeCursor) *writeCursor = 0;
    return DS_OK;
  }
  // The position moves only when the mixer runs, so without this call the cursor would be out of
  // date.
  Mixer::Instance().Update();
  const DWORD play = PlayCursor();
  if (playCursor) *playCursor = play;
  // The lead wraps at the end: in a 1000-byte buffer with 4-byte blocks, a play cursor of 996
  // gives a write cursor of (996 + 4) % 1000 = 0. In a stopped buffer both cursors are equal.
  if (writeCursor) {
    // The mixer reads a buffer at the moment it mixes it, so data written
    // just past the play cursor is still heard: one block of lead.
    const DWORD size = Bytes();
    *writeCursor = voice.playing && size > 0 ? (play + voice.BlockAlign()) % size : play;
  }
  return DS_OK;
}

HRESULT Buffer::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) {
  // A null format together with a non-null written asks for the size needed. Otherwise a small
  // size truncates the copy, and written tells how many bytes were stored.
  if (!format && !written) return DSERR_INVALIDPARAM;
  const DWORD n = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
  if (format) std::memcpy(format, &format_, n);
  if (written) *written = format ? n : sizeof(WAVEFORMATEX);
  return DS_OK;
}

// What the setters of a buffer's controls do: a control the buffer was not
// made with, or a value outside its range, is refused; the mixer catches up
// with what played before the value changes.
template <typename T>
HRESULT SetControl(bool available, T value, T least, T most, Platform::Faults::FaultPoint call, T& control) {
  if (!available) return DSERR_CONTROLUNAVAIL;
  if (value < least || value > most) return DSERR_INVALIDPARAM;
  if (HRESULT hr = Fault(call)) return hr;
  Mixer::Instance().Update();
  // The control is a reference to a field of the voice, so this assignment is all the mixer needs
  // to pick up the new value.
  control = value;
  return DS_OK;
}

// What the getters of a buffer's controls do: a control the buffer was not
// made with answers nothing.
template <typename T>
HRESULT GetControl(bool available, T* value, T control) {
  if (!value) return DSERR_INVALIDPARAM;
  if (!available) return DSERR_CONTROLUNAVAIL;
  *value = control;
  return DS_OK;
}

HRESULT Buffer::GetVolume(LONG* volume) { return GetControl(flags_ & DSBCAPS_CTRLVOLUME, volume, voice.volume); }

HRESULT Buffer::GetPan(LONG* pan) { return GetControl(flags_ & DSBCAPS_CTRLPAN, pan, voice.pan); }

HRESULT Buffer::GetFrequency(DWORD* frequency) {
  return GetControl(flags_ & DSBCAPS_CTRLFREQUENCY, frequency, voice.frequency);
}

HRESULT Buffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  if (HRESULT hr = Fault("IDirectSoundBuffer::GetStatus")) return hr;
  // Brings the playing state up to the present before it is read. The looping bit is reported only
  // along with the playing bit.
  Mixer::Instance().Update();
  *status = 0;
  if (voice.playing) *status = DSBSTATUS_PLAYING | (voice.looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

// Returns pointers straight into the sample memory, in two parts if the range runs past the end.
// With 1000 bytes, offset 900 and 300 requested, part1 is 100 bytes at 900 and part2 is 200 bytes
// at the start. The outputs are cleared early so that a failed call leaves no old pointers behind.
HRESULT Buffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (IsPrimary()) return DSERR_PRIOLEVELNEEDED;
  if (locked_) return DSERR_INVALIDCALL;
  if (HRESULT hr = Fault("IDirectSoundBuffer::Lock")) return hr;
  const DWORD size = Bytes();
  // The write cursor replaces the caller's offset, which is ignored in this mode.
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD play = 0;
    GetCurrentPosition(&play, &offset);
  }
  // Only the length is replaced. An offset other than zero still gives two parts that together
  // cover the whole buffer.
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  std::uint8_t* base = voice.data->data();
  const DWORD first = std::min(bytes, size - offset);
  *part1 = base + offset;
  *bytes1 = first;
  if (bytes > first) {
    if (part2) *part2 = base;
    // A caller that passes no part2 gets only the stretch up to the end, and a size of zero for
    // the rest.
    if (bytes2) *bytes2 = part2 ? bytes - first : 0;
  }
  locked_ = true;
  return DS_OK;
}

// Nothing is copied here, since the caller wrote directly into the samples. The call checks that
// both parts lie within the buffer and opens it for the next Lock; if the check fails, the buffer
// stays locked.
HRESULT Buffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  if (IsPrimary()) return DSERR_PRIOLEVELNEEDED;
  if (HRESULT hr = Fault("IDirectSoundBuffer::Unlock")) return hr;
  if (!locked_) return DSERR_INVALIDCALL;
  std::uint8_t* base = voice.data->data();
  const DWORD size = Bytes();
  // A null pointer is accepted only with zero bytes. The address one past the end is accepted too,
  // but leaves room for zero bytes only.
  auto inside = [&](void* p, DWORD n) {
    if (!p) return n == 0;
    auto* at = static_cast<std::uint8_t*>(p);
    return at >= base && at <= base + size && n <= static_cast<DWORD>(base + size - at);
  };
  if (!inside(part1, bytes1) || !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
  locked_ = false;
  return DS_OK;
}

// The position is left alone, so playing resumes where the buffer last stood. On a buffer that is
// already playing, only the looping mode changes.
HRESULT Buffer::Play(DWORD, DWORD, DWORD flags) {
  if (!device_) return DSERR_BUFFERLOST;
  if (HRESULT hr = Fault("IDirectSoundBuffer::Play")) return hr;
  if (IsPrimary()) return DS_OK;
  // Must come before playing is set, or the time since the last mix would count as time this
  // buffer played.
  Mixer::Instance().Update();
  voice.playing = true;
  voice.looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT Buffer::Stop() {
  if (HRESULT hr = Fault("IDirectSoundBuffer::Stop")) return hr;
  Mixer::Instance().Update();
  // Read after Update, so a sound found to have ended by itself does not signal its stop again
  // here.
  const bool wasPlaying = voice.playing;
  voice.playing = false;
  if (wasPlaying) SignalStop();
  return DS_OK;
}

void Buffer::SignalStop() {
  for (const DSBPOSITIONNOTIFY& n : notifications)
    if (n.dwOffset == DSBPN_OFFSETSTOP) SetEvent(n.hEventNotify);
}

// The mixer's callback, static because the voice stores a plain function with an owner pointer.
// The range is in frames, including from and excluding to. A wrapped range covers both ends: from
// 900 to 100 passes frames 950 and 50 but not 500.
void Buffer::Passed(void* owner, std::uint64_t from, std::uint64_t to, bool wrapped, bool stopped) {
  auto* buffer = static_cast<Buffer*>(owner);
  const DWORD block = buffer->voice.BlockAlign();
  for (const DSBPOSITIONNOTIFY& n : buffer->notifications) {
    // This value is a marker and not a byte offset, so it must not be divided into a frame number.
    if (n.dwOffset == DSBPN_OFFSETSTOP) continue;
    // Offsets within a block count as the block's first frame: byte 402 with 4-byte blocks is
    // frame 100.
    const std::uint64_t frame = n.dwOffset / block;
    const bool passed = wrapped ? (frame >= from || frame < to) : (frame >= from && frame < to);
    if (passed) SetEvent(n.hEventNotify);
  }
  if (stopped) buffer->SignalStop();
}

void Buffer::Changed3D() {
  // After the device has gone, the new setting is stored but nothing is placed.
  if (device_) device_->Place3DSounds();
}

HRESULT Buffer::SetCurrentPosition(DWORD position) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  if (HRESULT hr = Fault("IDirectSoundBuffer::SetCurrentPosition")) return hr;
  if (position >= Bytes()) return DSERR_INVALIDPARAM;
  Mixer::Instance().Update();
  // Rounds down to a whole block and clears the fraction: byte 403 with 4-byte blocks becomes
  // frame 100. A raw byte offset could split a sample or swap the channels.
  voice.position = static_cast<std::uint64_t>(position / voice.BlockAlign()) << 32;
  return DS_OK;
}

HRESULT Buffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!IsPrimary()) return DSERR_INVALIDCALL;
  if (!format || !ValidFormat(*format)) return DSERR_BADFORMAT;
  // The mixer's output keeps its own format; the request is taken as given.
  return DS_OK;
}

HRESULT Buffer::SetVolume(LONG volume) {
  return SetControl<LONG>(flags_ & DSBCAPS_CTRLVOLUME, volume, DSBVOLUME_MIN, DSBVOLUME_MAX,
                          "IDirectSoundBuffer::SetVolume", voice.volume);
}

HRESULT Buffer::SetPan(LONG pan) {
  return SetControl<LONG>(flags_ & DSBCAPS_CTRLPAN, pan, DSBPAN_LEFT, DSBPAN_RIGHT, "IDirectSoundBuffer::SetPan",
                          voice.pan);
}

HRESULT Buffer::SetFrequency(DWORD frequency) {
  // Translated before the range check, because the marker itself lies below DSBFREQUENCY_MIN and
  // would be refused.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = originalFrequency_;
  return SetControl<DWORD>((flags_ & DSBCAPS_CTRLFREQUENCY) && !IsPrimary(), frequency, DSBFREQUENCY_MIN,
                           DSBFREQUENCY_MAX, "IDirectSoundBuffer::SetFrequency", voice.frequency);
}

bool ValidApply(DWORD apply) { return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED; }

// Writes a 3D setting now or into the deferred copy.
template <class Setter>
HRESULT Apply3D(Buffer& buffer, DWORD apply, Setter set) {
  if (!ValidApply(apply)) return DSERR_INVALIDPARAM;
  if (apply == DS3D_DEFERRED) {
    // The first deferred change starts from the settings in force; later ones add to the same
    // copy, so several can take effect together.
    if (!buffer.hasDeferred) buffer.deferred = buffer.settings;
    buffer.hasDeferred = true;
    set(buffer.deferred);
  } else {
    set(buffer.settings);
    // A commit replaces the settings as a whole, so an immediate change must reach the pending
    // copy too. Otherwise, deferring a position, setting a velocity at once and then committing
    // would bring the old velocity back.
    if (buffer.hasDeferred) set(buffer.deferred);
    buffer.Changed3D();
  }
  return DS_OK;
}

// The callers pass values from settings, so a deferred change is not visible here until it is
// committed.
HRESULT Get3D(const D3DVECTOR& value, D3DVECTOR* out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = value;
  return DS_OK;
}

HRESULT Buffer3D::GetPosition(D3DVECTOR* position) { return Get3D(owner_.settings.position, position); }
HRESULT Buffer3D::SetPosition(float x, float y, float z, DWORD apply) {
  if (HRESULT hr = Fault("IDirectSound3DBuffer::SetPosition")) return hr;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.position = {x, y, z}; });
}
HRESULT Buffer3D::GetVelocity(D3DVECTOR* velocity) { return Get3D(owner_.settings.velocity, velocity); }
HRESULT Buffer3D::SetVelocity(float x, float y, float z, DWORD apply) {
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.velocity = {x, y, z}; });
}
HRESULT Buffer3D::SetMinDistance(float distance, DWORD apply) {
  // Written as a negated comparison so that a NaN is refused as well as zero and negative values.
  if (!(distance > 0)) return DSERR_INVALIDPARAM;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.minDistance = distance; });
}
HRESULT Buffer3D::SetMaxDistance(float distance, DWORD apply) {
  if (!(distance > 0)) return DSERR_INVALIDPARAM;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.maxDistance = distance; });
}

HRESULT Listener::GetPosition(D3DVECTOR* position) { return Get3D(owner_.settings.position, position); }
HRESULT Listener::SetPosition(float x, float y, float z, DWORD apply) {
  if (HRESULT hr = Fault("IDirectSound3DListener::SetPosition")) return hr;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.position = {x, y, z}; });
}
HRESULT Listener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  if (!front || !top) return DSERR_INVALIDPARAM;
  *front = owner_.settings.front;
  *top = owner_.settings.top;
  return DS_OK;
}
HRESULT Listener::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) {
  if (HRESULT hr = Fault("IDirectSound3DListener::SetOrientation")) return hr;
  // Both vectors change in one step, so no placement sees a new front with an old top. They are
  // stored as given; Place3DSounds scales the vector it derives from them.
  return Apply3D(owner_, apply, [&](Settings3D& s) {
    s.front = {fx, fy, fz};
    s.top = {tx, ty, tz};
  });
}
HRESULT Listener::GetVelocity(D3DVECTOR* velocity) { return Get3D(owner_.settings.velocity, velocity); }
HRESULT Listener::SetVelocity(float x, float y, float z, DWORD apply) {
  if (HRESULT hr = Fault("IDirectSound3DListener::SetVelocity")) return hr;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.velocity = {x, y, z}; });
}

namespace {
HRESULT GetFactor(float value, float* out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = value;
  return DS_OK;
}
}  // namespace

HRESULT Listener::GetDistanceFactor(float* factor) { return GetFactor(owner_.settings.distanceFactor, factor); }
HRESULT Listener::SetDistanceFactor(float factor, DWORD apply) {
  if (!(factor > 0)) return DSERR_INVALIDPARAM;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.distanceFactor = factor; });
}
HRESULT Listener::GetDopplerFactor(float* factor) { return GetFactor(owner_.settings.dopplerFactor, factor); }
HRESULT Listener::SetDopplerFactor(float factor, DWORD apply) {
  // The bounds 0 and 10 are both allowed, 0 turning the effect off. The negated form also refuses
  // a NaN.
  if (!(factor >= 0 && factor <= 10)) return DSERR_INVALIDPARAM;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.dopplerFactor = factor; });
}
HRESULT Listener::GetRolloffFactor(float* factor) { return GetFactor(owner_.settings.rolloffFactor, factor); }
HRESULT Listener::SetRolloffFactor(float factor, DWORD apply) {
  if (!(factor >= 0 && factor <= 10)) return DSERR_INVALIDPARAM;
  return Apply3D(owner_, apply, [&](Settings3D& s) { s.rolloffFactor = factor; });
}
HRESULT Listener::CommitDeferredSettings() {
  // The pending copy replaces everything at once. With nothing pending the settings stay as they
  // are, though the sounds are still placed again.
  if (owner_.hasDeferred) owner_.settings = owner_.deferred;
  owner_.hasDeferred = false;
  owner_.Changed3D();
  return DS_OK;
}

namespace {

D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: top (0, 1, 0) with front (0, 0, 1) gives (1, 0, 0),
// the listener's right. Swapped, left and right would change places.
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The largest level difference between the ears, for a sound right beside
// the listener (hundredths of a decibel).
constexpr double kSidePan = 2500.0;

// The speed of sound in air, metres per second.
constexpr double kSpeedOfSound = 343.3;

// How much faster (above 1) a sound at `offset` from the listener plays for
// the speeds of both along the line between them. Speeds are in units per
// second, a unit being distanceFactor metres; the Doppler factor scales the
// effect (0: none). Each speed counts up to half the speed of sound, so the
// shift stays between a third and three times the rate.
double DopplerShift(const D3DVECTOR& offset, double distance, const Settings3D& source, const Settings3D& listener) {
  // At zero distance there is no line between the two to measure speed along, and the division
  // below would fail.
  if (!(distance > 0) || !(listener.dopplerFactor > 0)) return 1.0;
  // Dividing by the distance here turns the dot products with the unscaled offset into speeds
  // along the line, already in metres per second and scaled by the Doppler factor.
  const double scale = static_cast<double>(listener.distanceFactor) * listener.dopplerFactor / distance;
  const double limit = kSpeedOfSound / 2;
  // Positive: the listener moves towards the sound, the sound away from it.
  const double towards = std::clamp(Dot(listener.velocity, offset) * scale, -limit, limit);
  const double away = std::clamp(Dot(source.velocity, offset) * scale, -limit, limit);
  // A sound moving away at 34.33 m/s from a listener at rest gives 343.3 / 377.63, about 0.91, so
  // it plays lower. The clamps keep the divisor at half the speed of sound or more, so it cannot
  // reach zero.
  return (kSpeedOfSound + towards) / (kSpeedOfSound + away);
}

}  // namespace

// Computes each 3D voice afresh from the current settings, so it can be called after any change,
// in any order. The listener must be found in a first pass, because the set's order does not put
// the primary buffer ahead.
void SoundDevice::Place3DSounds() {
  // What has been played so far keeps the placement it was played with.
  Mixer::Instance().Update();
  Settings3D listener;  // without a listener: at the origin, facing +z
  for (Buffer* b : buffers_)
    if (b->IsPrimary() && (b->Flags() & DSBCAPS_CTRL3D)) listener = b->settings;
  // The listener's right hand (the vectors are left-handed: +x right, +y up,
  // +z ahead).
  D3DVECTOR right = Cross(listener.top, listener.front);
  const float rightLength = std::sqrt(Dot(right, right));
  // If front and top are parallel or zero, the vector has no length and stays zero. Every sound is
  // then centred, and no division by zero occurs.
  if (rightLength > 0) right = {right.x / rightLength, right.y / rightLength, right.z / rightLength};
  for (Buffer* b : buffers_) {
    if (b->IsPrimary() || !(b->Flags() & DSBCAPS_CTRL3D)) continue;
    const Settings3D& s = b->settings;
    const D3DVECTOR offset = Minus(s.position, listener.position);
    const double distance = std::sqrt(static_cast<double>(Dot(offset, offset)));
    // Full level up to the minimum distance, then falling with the roll-off
    // factor up to the maximum distance, beyond which it stays.
    LONG attenuation = 0;
    const double reach = std::min<double>(distance, s.maxDistance);
    // With a minimum distance and roll-off of 1, a sound at distance 2 has gain 1/2, and 2000 *
    // log10(0.5) gives -602 hundredths of a decibel. The floor of -10000 limits very distant
    // sounds.
    if (reach > s.minDistance && listener.rolloffFactor > 0) {
      const double gain = s.minDistance / (s.minDistance + listener.rolloffFactor * (reach - s.minDistance));
      attenuation = static_cast<LONG>(std::max<long>(-10000, std::lround(2000.0 * std::log10(gain))));
    }
    // The cosine of the angle to the listener's right: 1 at the right, -1 at the left, 0 straight
    // ahead or behind. At 45 degrees to the right it is about 0.707, a pan of 1768. A sound at the
    // listener's own position is centred.
    const double side = distance > 0 ? Dot(offset, right) / distance : 0.0;
    // The 3D results have fields of their own, so the volume, pan and frequency set by the
    // application stay intact and its getters still return them.
    b->voice.volume3D = attenuation;
    b->voice.pan3D = static_cast<LONG>(std::lround(std::clamp(side, -1.0, 1.0) * kSidePan));
    // Fixed point with 16 fraction bits: 65536 is the unchanged rate, 32768 half of it.
    b->voice.pitch3D = static_cast<std::uint32_t>(std::lround(DopplerShift(offset, distance, s, listener) * 65536.0));
  }
}

HRESULT Notify::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) {
  // A count of zero is valid even with a null pointer, and clears the list.
  if (count > 0 && !positions) return DSERR_INVALIDPARAM;
  if (HRESULT hr = Fault("IDirectSoundNotify::SetNotificationPositions")) return hr;
  // Catches up first, so that a sound which has ended by now is no longer taken for a playing one.
  Mixer::Instance().Update();
  if (owner_.voice.playing) return DSERR_INVALIDCALL;
  std::vector<DSBPOSITIONNOTIFY> list(positions, positions + count);
  owner_.notifications = std::move(list);
  return DS_OK;
}

}  // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, IUnknown* outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (HRESULT hr = Fault("DirectSoundCreate")) return hr;
  // A null pointer and a GUID equal to kNull both select the default output; any other device is
  // reported as having no driver.
  if (device != nullptr) {
    static const GUID kNull{};
    if (!(*device == kNull)) return DSERR_NODRIVER;
  }
  std::string why;
  // The output must open before the device object is made, so a failure leaves nothing to release
  // and the live count untouched.
  if (!Mixer::Instance().Open(why)) return DSERR_NODRIVER;
  *directSound = new SoundDevice();
  return DS_OK;
}

namespace Platform::Internal {

// Lets a lookup by module and function name find DirectSoundCreate.
void RegisterDirectSoundModule() { RegisterModule("dsound.dll", {{"DirectSoundCreate", Export(&DirectSoundCreate)}}); }

// The counts are created on first use, which makes them ready whenever the first constructor needs
// them. Devices and buffers raise them when built and lower them when destroyed, so they return to
// zero once everything is released.
DirectSoundCounts& TheDirectSoundCounts() {
  static DirectSoundCounts counts;
  return counts;
}

}  // namespace Platform::Internal
