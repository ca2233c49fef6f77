// The sound service: sounds by id played on a fixed set of channels, with
// volume, pan, frequency and 3D position, and the music service. Plug-in
// libraries implement these interfaces, so the order of the operations is
// part of the contract.
//
// Units: volumes and master volumes in percent (0 to 100), pans in percent
// (-100 left to 100 right), frequencies in samples per second, positions in
// bytes of the sound's data. A sound id of 0 means no sound. A channel of -1
// means the first free channel. The type of a sound is its volume group:
// 1 and 2 have master volumes of their own, 3 stands for both.
#pragma once

#include <cstdint>

#include "core/Asset.h"
#include "core/DebugService.h"
#include "core/EventQueue.h"
#include "core/IOStream.h"
#include "core/Service.h"
#include "core/String.h"
#include "platform/Types.h"

class OsSound : public IGlobalEventListener, public Vek::Service::Service {
 public:
  ~OsSound() override = default;

  // Carries out "Sound.Play", "Sound.Loop", "Sound.Stop", "Sound.StopAll"
  // and "Sound.SetMasterVolume".
  void ProcessEvent(const tGlobalEvent& event) override = 0;

  // channelCount 0 makes 16 channels.
  virtual bool Initialize(Vek::IEnvironment* environment, std::int32_t channelCount) = 0;
  virtual bool Release() = 0;
  virtual void ReleaseAssets() = 0;
  virtual bool IsInitialized() = 0;
  virtual bool SetMasterVolume(std::uint32_t volume, std::uint32_t type) = 0;
  virtual std::uint32_t MasterVolume(std::uint32_t type) = 0;
  virtual std::uint32_t LoadWave(IIOStream& stream, bool is3D, std::uint32_t type) = 0;
  virtual std::uint32_t LoadWave(const Vek::string& fileName, bool is3D, std::uint32_t type) = 0;
  virtual std::uint32_t LoadWave(const char* fileName, bool is3D, std::uint32_t type) = 0;
  // The name may be a resource number (MAKEINTRESOURCEW).
  virtual std::uint32_t LoadWaveResource(LPCWSTR name, LPCWSTR resourceType, std::uint32_t type) = 0;
  virtual std::uint32_t CreateSound(std::uint32_t channels, std::uint32_t samplesPerSecond, std::uint32_t blockSize,
                                    std::uint32_t bitsPerSample, const void* data, std::uint32_t bytes, bool is3D,
                                    std::uint32_t type) = 0;
  virtual std::uint32_t CreateStreamingSound(std::uint32_t channels, std::uint32_t samplesPerSecond,
                                             std::uint32_t blockSize, std::uint32_t bitsPerSample, std::uint32_t bytes,
                                             bool is3D, std::uint32_t type) = 0;
  virtual bool LockSound(std::uint32_t id, std::uint32_t offset, std::uint32_t bytes, void** part1,
                         std::uint32_t* size1, void** part2, std::uint32_t* size2) = 0;
  virtual bool UnlockSound(std::uint32_t id) = 0;
  virtual bool ReleaseSound(std::uint32_t id) = 0;
  virtual std::int32_t FindFreeChannel() = 0;
  virtual bool Play(std::uint32_t id, std::uint32_t start) = 0;
  virtual bool PlayChannel(std::uint32_t id, std::int32_t channel, std::uint32_t start, std::uint32_t volume,
                           std::int32_t pan, std::uint32_t frequency, bool loop) = 0;
  virtual bool Loop(std::uint32_t id) = 0;
  virtual bool LoopChannel(std::uint32_t id, std::int32_t channel) = 0;
  virtual bool PlayEx(std::uint32_t id, std::uint32_t volume, std::int32_t pan, std::uint32_t frequency, bool loop) = 0;
  virtual bool Stop(std::uint32_t id) = 0;
  virtual bool StopChannel(std::int32_t channel) = 0;
  virtual bool StopAll() = 0;
  virtual bool IsPlaying(std::uint32_t id) = 0;
  virtual bool IsChannelPlaying(std::int32_t channel) = 0;
  virtual void ReserveChannel(std::int32_t channel) = 0;
  virtual void UnreserveChannel(std::int32_t channel) = 0;
  virtual bool ResumeSound(std::uint32_t id) = 0;
  virtual bool PauseSound(std::uint32_t id) = 0;
  virtual bool SetFrequency(std::uint32_t id, std::uint32_t frequency) = 0;
  virtual std::uint32_t Frequency(std::uint32_t id) = 0;
  virtual std::uint32_t PlayingFrequency(std::uint32_t id) = 0;
  virtual bool SetPosition(std::uint32_t id, std::uint32_t position) = 0;
  virtual std::uint32_t Position(std::uint32_t id) = 0;
  virtual bool SetPan(std::uint32_t id, std::int32_t pan) = 0;
  virtual bool SetVolume(std::uint32_t id, std::uint32_t volume) = 0;
  virtual std::uint32_t Volume(std::uint32_t id) = 0;
  virtual bool SetChannelFrequency(std::int32_t channel, std::uint32_t frequency) = 0;
  virtual std::uint32_t ChannelBaseFrequency(std::int32_t channel) = 0;
  virtual std::uint32_t ChannelFrequency(std::int32_t channel) = 0;
  virtual bool SetChannelPos(std::int32_t channel, std::uint32_t position) = 0;
  virtual std::uint32_t ChannelPos(std::int32_t channel) = 0;
  virtual bool SetChannelPan(std::int32_t channel, std::int32_t pan) = 0;
  virtual bool SetChannelVolume(std::int32_t channel, std::uint32_t volume) = 0;
  virtual std::uint32_t ChannelVolume(std::int32_t channel) = 0;
  virtual bool Create3DListener() = 0;
  virtual bool SetListenerPosition(float x, float y, float z) = 0;
  virtual bool SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) = 0;
  virtual bool SetListener(float x, float y, float z, float frontX, float frontY, float frontZ, float topX, float topY,
                           float topZ, float velocityX, float velocityY, float velocityZ) = 0;
  virtual bool SetDistanceFactor(float factor) = 0;
  virtual bool SetDopplerFactor(float factor) = 0;
  virtual bool SetRolloffFactor(float factor) = 0;
  virtual bool Play3D(std::uint32_t id, float x, float y, float z, bool loop) = 0;
  virtual bool SetSoundPosition3D(std::uint32_t id, float x, float y, float z) = 0;
};

// The shared base of the sound services: the percent-to-attenuation table
// and the logging.
class OsSoundBase : public OsSound {
 public:
  static constexpr int kVolumeSteps = 101;

  OsSoundBase();
  ~OsSoundBase() override = default;

  // Destroys the sound asset objects held by the environment's asset loader
  // and clears their entries; the sounds stay loaded. An object whose
  // destructor takes the loader out of the environment ends the walk.
  void ReleaseAssets() override;
  // The name as a file of the application: through the "ValueStorage"
  // service when there is one, else joined to the executable's folder.
  Vek::string AppPath(const Vek::string& fileName);
  // Passes the line (at most 5000 bytes) to the logger, when there is one.
  void Log(const char* category, const char* text);
  // The attenuation in hundredths of a decibel for a volume percent (0 to 100).
  std::int32_t Attenuation(std::uint32_t percent) const { return volumeTable_[percent]; }

 protected:
  // Loads every sound asset of the environment's asset loader and stores a
  // sound asset object answering its id in the loader (none without one).
  void LoadWaveAssets();

  // The environment's "AssetLoader", or null.
  Ostra::Asset::IAssetLoader* AssetLoader() const;

  std::int32_t volumeTable_[kVolumeSteps];
  IDebugService* logger_ = nullptr;
};

// The silent sound service: everything succeeds and nothing sounds.
class OsNullSound : public OsSound {
 public:
  // The process-wide silent service.
  static OsNullSound& Instance();

  void ProcessEvent(const tGlobalEvent&) override {}
  bool Initialize(Vek::IEnvironment*, std::int32_t) override { return true; }
  bool Release() override { return true; }
  void ReleaseAssets() override {}
  bool IsInitialized() override { return true; }
  bool SetMasterVolume(std::uint32_t, std::uint32_t) override { return true; }
  std::uint32_t MasterVolume(std::uint32_t) override { return 0; }
  std::uint32_t LoadWave(IIOStream&, bool, std::uint32_t) override { return 0; }
  std::uint32_t LoadWave(const Vek::string&, bool, std::uint32_t) override { return 0; }
  std::uint32_t LoadWave(const char*, bool, std::uint32_t) override { return 0; }
  std::uint32_t LoadWaveResource(LPCWSTR, LPCWSTR, std::uint32_t) override { return 0; }
  std::uint32_t CreateSound(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*, std::uint32_t,
                            bool, std::uint32_t) override {
    return 0;
  }
  std::uint32_t CreateStreamingSound(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, bool,
                                     std::uint32_t) override {
    return 0;
  }
  bool LockSound(std::uint32_t, std::uint32_t, std::uint32_t, void** part1, std::uint32_t* size1, void** part2,
                 std::uint32_t* size2) override;
  bool UnlockSound(std::uint32_t) override { return true; }
  bool ReleaseSound(std::uint32_t) override { return true; }
  std::int32_t FindFreeChannel() override { return 0; }
  bool Play(std::uint32_t, std::uint32_t) override { return true; }
  bool PlayChannel(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t,
                   bool) override {
    return true;
  }
  bool Loop(std::uint32_t) override { return true; }
  bool LoopChannel(std::uint32_t, std::int32_t) override { return true; }
  bool PlayEx(std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t, bool) override { return true; }
  bool Stop(std::uint32_t) override { return true; }
  bool StopChannel(std::int32_t) override { return true; }
  bool StopAll() override { return true; }
  bool IsPlaying(std::uint32_t) override { return true; }
  bool IsChannelPlaying(std::int32_t) override { return false; }
  void ReserveChannel(std::int32_t) override {}
  void UnreserveChannel(std::int32_t) override {}
  bool ResumeSound(std::uint32_t) override { return true; }
  bool PauseSound(std::uint32_t) override { return true; }
  bool SetFrequency(std::uint32_t, std::uint32_t) override { return true; }
  std::uint32_t Frequency(std::uint32_t) override { return 1; }
  std::uint32_t PlayingFrequency(std::uint32_t) override { return 1; }
  bool SetPosition(std::uint32_t, std::uint32_t) override { return true; }
  std::uint32_t Position(std::uint32_t) override { return 0; }
  bool SetPan(std::uint32_t, std::int32_t) override { return true; }
  bool SetVolume(std::uint32_t, std::uint32_t) override { return true; }
  std::uint32_t Volume(std::uint32_t) override { return 0; }
  bool SetChannelFrequency(std::int32_t, std::uint32_t) override { return true; }
  std::uint32_t ChannelBaseFrequency(std::int32_t) override { return 0; }
  std::uint32_t ChannelFrequency(std::int32_t) override { return 0; }
  bool SetChannelPos(std::int32_t, std::uint32_t) override { return true; }
  std::uint32_t ChannelPos(std::int32_t) override { return 0; }
  bool SetChannelPan(std::int32_t, std::int32_t) override { return true; }
  bool SetChannelVolume(std::int32_t, std::uint32_t) override { return true; }
  std::uint32_t ChannelVolume(std::int32_t) override { return 0; }
  bool Create3DListener() override { return true; }
  bool SetListenerPosition(float, float, float) override { return true; }
  bool SetListenerOrientation(float, float, float, float, float, float) override { return true; }
  bool SetListener(float, float, float, float, float, float, float, float, float, float, float, float) override {
    return true;
  }
  bool SetDistanceFactor(float) override { return true; }
  bool SetDopplerFactor(float) override { return true; }
  bool SetRolloffFactor(float) override { return true; }
  bool Play3D(std::uint32_t, float, float, float, bool) override { return true; }
  bool SetSoundPosition3D(std::uint32_t, float, float, float) override { return true; }
};

// The music service; the music itself comes from a plug-in library.
class OsMusic : public Vek::Service::Service {
 public:
  ~OsMusic() override = default;
  virtual bool Initialize(Vek::IEnvironment* environment) = 0;
  virtual bool Release() = 0;
  virtual bool Play() = 0;
  // Volume in percent.
  virtual bool SetVolume(std::uint32_t volume) = 0;
  virtual std::uint32_t Volume() = 0;
  virtual bool Load(std::uint32_t track) = 0;
  virtual bool PlayTrack(std::uint32_t track) = 0;
  virtual bool SetLooping(std::uint32_t loop) = 0;
  virtual void Update() = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
};

// The silent music service.
class OsNullMusic : public OsMusic {
 public:
  static OsNullMusic& Instance();

  bool Initialize(Vek::IEnvironment*) override { return true; }
  bool Release() override { return true; }
  bool Play() override { return true; }
  bool SetVolume(std::uint32_t) override { return true; }
  std::uint32_t Volume() override { return 0; }
  bool Load(std::uint32_t) override { return false; }
  bool PlayTrack(std::uint32_t) override { return false; }
  bool SetLooping(std::uint32_t) override { return true; }
  void Update() override {}
  bool Stop() override { return true; }
  bool Pause() override { return true; }
  bool Resume() override { return true; }
};
