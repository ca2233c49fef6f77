// DirectSound: a device object, secondary sound buffers with volume, pan and
// frequency control, duplicates that share their sample data, a primary
// buffer that carries the 3D listener, and the 3D buffer and position
// notification interfaces.
//
// Every playing buffer is mixed in software (platform/internal/SoundMixer.h)
// into the audio output of the host (platform/internal/AudioOutput.h). The
// built-in module "dsound.dll" (LoadLibraryA) exports DirectSoundCreate. The
// mix catches up with the output's clock whenever a buffer is asked for its
// status or position and when the output is pumped, so the play cursors, the
// status and the end of a sound that plays once follow what has been heard.
#pragma once

#include "platform/Types.h"
#include "platform/Unknown.h"

constexpr HRESULT MakeDirectSoundError(unsigned code) { return static_cast<HRESULT>(0x88780000u | code); }

inline constexpr HRESULT DS_OK = S_OK;
inline constexpr HRESULT DSERR_ALLOCATED = MakeDirectSoundError(10);       // 0x8878000A
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeDirectSoundError(30);  // 0x8878001E
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = MakeDirectSoundError(50);  // 0x88780032
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDirectSoundError(70);  // 0x88780046
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_BADFORMAT = MakeDirectSoundError(100);  // 0x88780064
inline constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DSERR_NODRIVER = MakeDirectSoundError(120);  // 0x88780078
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeDirectSoundError(130);
inline constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT DSERR_BUFFERLOST = MakeDirectSoundError(150);  // 0x88780096
inline constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;

// Cooperative levels.
inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

// Buffer status bits.
inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;

// Hundredths of a decibel.
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;

// 3D settings are applied at once or kept until CommitDeferredSettings.
inline constexpr DWORD DS3D_IMMEDIATE = 0;
inline constexpr DWORD DS3D_DEFERRED = 1;

inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// dwSize must be sizeof(DSBUFFERDESC).
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

// dwSize must be sizeof(DSBCAPS).
struct DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};

// An offset in the buffer and the event signalled when the play cursor
// passes it.
struct _DSBPOSITIONNOTIFY {
  DWORD dwOffset;
  HANDLE hEventNotify;
};
using DSBPOSITIONNOTIFY = _DSBPOSITIONNOTIFY;
// The offset of a notification that fires when the buffer stops.
inline constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFFu;
using LPCDSBPOSITIONNOTIFY = const DSBPOSITIONNOTIFY*;

struct D3DVECTOR {
  float x;
  float y;
  float z;
};

inline constexpr IID IID_IDirectSound = {0x5045C002, 0x6473, 0x4444, {0x53, 0x4E, 0x44, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr IID IID_IDirectSoundBuffer = {0x5045C002,
                                               0x6473,
                                               0x4444,
                                               {0x53, 0x4E, 0x44, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr IID IID_IDirectSound3DBuffer = {0x5045C002,
                                                 0x6473,
                                                 0x4444,
                                                 {0x53, 0x4E, 0x44, 0x00, 0x00, 0x00, 0x00, 0x03}};
inline constexpr IID IID_IDirectSound3DListener = {0x5045C002,
                                                   0x6473,
                                                   0x4444,
                                                   {0x53, 0x4E, 0x44, 0x00, 0x00, 0x00, 0x00, 0x04}};
inline constexpr IID IID_IDirectSoundNotify = {0x5045C002,
                                               0x6473,
                                               0x4444,
                                               {0x53, 0x4E, 0x44, 0x00, 0x00, 0x00, 0x00, 0x05}};

class IDirectSoundBuffer : public IUnknown {
 public:
  virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
  // The play cursor and the write cursor, in bytes; either may be null.
  virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  // Copies at most `size` bytes of the format; `written` gets the count.
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // Two parts when the region runs across the end of the buffer: the first
  // up to the end, the second from the start.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;
};

class IDirectSound3DBuffer : public IUnknown {
 public:
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
  virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
  virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
};

class IDirectSound3DListener : public IUnknown {
 public:
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
  virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
  virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                 DWORD apply) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
  virtual HRESULT GetDistanceFactor(float* factor) = 0;
  virtual HRESULT SetDistanceFactor(float factor, DWORD apply) = 0;
  virtual HRESULT GetDopplerFactor(float* factor) = 0;
  virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;
  virtual HRESULT GetRolloffFactor(float* factor) = 0;
  virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;
  virtual HRESULT CommitDeferredSettings() = 0;
};

class IDirectSoundNotify : public IUnknown {
 public:
  // Replaces the buffer's notification positions; refused while it plays.
  virtual HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) = 0;
};

class IDirectSound : public IUnknown {
 public:
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, IUnknown* outer) = 0;
  virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

using LPDIRECTSOUND = IDirectSound*;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;
using LPDIRECTSOUND3DBUFFER = IDirectSound3DBuffer*;
using LPDIRECTSOUND3DLISTENER = IDirectSound3DListener*;
using LPDIRECTSOUNDNOTIFY = IDirectSoundNotify*;

// Only the default device (null GUID) exists. Without an audio output the
// answer is DSERR_NODRIVER. Releasing the device stops and detaches every
// buffer it made: they stay valid objects until their own last Release, but
// are silent and refuse to play.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, IUnknown* outer);
using LPDIRECTSOUNDCREATE = HRESULT (*)(const GUID*, IDirectSound**, IUnknown*);
