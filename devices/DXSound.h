// The sound service over DirectSound, loaded at run time from "dsound.dll".
//
// Every loaded sound owns one device buffer. Plays go to a fixed vector of
// channels, each playing its own duplicate of the sound's buffer, so one
// sound can sound on several channels at once without copying its data.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "devices/Sound.h"
#include "platform/DirectSound.h"

class DXSound : public OsSoundBase {
 public:
  // A loaded sound (in the sound map and the duplicate lists) or a channel.
  struct tSoundInfo {
    std::uint8_t Volume = 100;
    std::int32_t Pan = 0;
    std::uint32_t Frequency = 0;
    std::uint32_t BaseFrequency = 0;
    std::uint32_t Flags = 0;  // bit 0: the play position was set explicitly
    std::uint32_t Size = 0;
    IDirectSoundBuffer* Buffer = nullptr;
    bool Loop = false;
    bool Streaming = false;
    bool Locked = false;
    std::uint32_t SoundId = 0;
    void* LockPart1 = nullptr;
    void* LockPart2 = nullptr;
    std::uint32_t LockSize1 = 0;
    std::uint32_t LockSize2 = 0;
    std::uint32_t Type = 0;
    std::vector<_DSBPOSITIONNOTIFY> Notifications;
  };

  static constexpr std::uint32_t kPositionSet = 1;

  // The process-wide service; its destructor releases everything.
  static DXSound& Instance();

  DXSound();
  ~DXSound() override;
  DXSound(const DXSound&) = delete;
  DXSound& operator=(const DXSound&) = delete;

  void ProcessEvent(const tGlobalEvent& event) override;
  bool Initialize(Vek::IEnvironment* environment, std::int32_t channelCount) override;
  bool Release() override;
  bool IsInitialized() override { return initialized_; }
  bool SetMasterVolume(std::uint32_t volume, std::uint32_t type) override;
  std::uint32_t MasterVolume(std::uint32_t type) override;

  std::uint32_t LoadWave(IIOStream& stream, bool is3D, std::uint32_t type) override;
  std::uint32_t LoadWave(const Vek::string& fileName, bool is3D, std::uint32_t type) override;
  std::uint32_t LoadWave(const char* fileName, bool is3D, std::uint32_t type) override;
  std::uint32_t LoadWaveResource(LPCWSTR name, LPCWSTR resourceType, std::uint32_t type) override;
  std::uint32_t CreateSound(std::uint32_t channels, std::uint32_t samplesPerSecond, std::uint32_t blockSize,
                            std::uint32_t bitsPerSample, const void* data, std::uint32_t bytes, bool is3D,
                            std::uint32_t type) override;
  std::uint32_t CreateStreamingSound(std::uint32_t channels, std::uint32_t samplesPerSecond, std::uint32_t blockSize,
                                     std::uint32_t bitsPerSample, std::uint32_t bytes, bool is3D,
                                     std::uint32_t type) override;
  bool LockSound(std::uint32_t id, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1,
                 void** part2, std::uint32_t* size2) override;
  bool UnlockSound(std::uint32_t id) override;
  bool ReleaseSound(std::uint32_t id) override;

  std::int32_t FindFreeChannel() override;
  bool Play(std::uint32_t id, std::uint32_t start) override;
  bool PlayChannel(std::uint32_t id, std::int32_t channel, std::uint32_t start, std::uint32_t volume, std::int32_t pan,
                   std::uint32_t frequency, bool loop) override;
  bool Loop(std::uint32_t id) override;
  bool LoopChannel(std::uint32_t id, std::int32_t channel) override;
  bool PlayEx(std::uint32_t id, std::uint32_t volume, std::int32_t pan, std::uint32_t frequency, bool loop) override;
  bool Stop(std::uint32_t id) override;
  bool StopChannel(std::int32_t channel) override;
  bool StopAll() override;
  bool IsPlaying(std::uint32_t id) override;
  bool IsChannelPlaying(std::int32_t channel) override;
  void ReserveChannel(std::int32_t channel) override;
  void UnreserveChannel(std::int32_t channel) override;

  bool ResumeSound(std::uint32_t id) override;
  bool PauseSound(std::uint32_t id) override;
  bool SetFrequency(std::uint32_t id, std::uint32_t frequency) override;
  std::uint32_t Frequency(std::uint32_t id) override;
  std::uint32_t PlayingFrequency(std::uint32_t id) override;
  bool SetPosition(std::uint32_t id, std::uint32_t position) override;
  std::uint32_t Position(std::uint32_t id) override;
  bool SetPan(std::uint32_t id, std::int32_t pan) override;
  bool SetVolume(std::uint32_t id, std::uint32_t volume) override;
  std::uint32_t Volume(std::uint32_t id) override;
  bool SetChannelFrequency(std::int32_t channel, std::uint32_t frequency) override;
  std::uint32_t ChannelBaseFrequency(std::int32_t channel) override;
  std::uint32_t ChannelFrequency(std::int32_t channel) override;
  bool SetChannelPos(std::int32_t channel, std::uint32_t position) override;
  std::uint32_t ChannelPos(std::int32_t channel) override;
  bool SetChannelPan(std::int32_t channel, std::int32_t pan) override;
  bool SetChannelVolume(std::int32_t channel, std::uint32_t volume) override;
  std::uint32_t ChannelVolume(std::int32_t channel) override;

  bool Create3DListener() override;
  bool SetListenerPosition(float x, float y, float z) override;
  bool SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) override;
  bool SetListener(float x, float y, float z, float frontX, float frontY, float frontZ, float topX, float topY,
                   float topZ, float velocityX, float velocityY, float velocityZ) override;
  bool SetDistanceFactor(float factor) override;
  bool SetDopplerFactor(float factor) override;
  bool SetRolloffFactor(float factor) override;
  bool Play3D(std::uint32_t id, float x, float y, float z, bool loop) override;
  bool SetSoundPosition3D(std::uint32_t id, float x, float y, float z) override;

  // Position notifications of a streaming sound.
  virtual bool AddNotification(std::uint32_t id, std::uint32_t offset, HANDLE event);
  virtual bool RemoveNotification(std::uint32_t id, std::uint32_t offset, HANDLE event);

  std::uint32_t SoundCount() const { return static_cast<std::uint32_t>(sounds_.size()); }
  bool StartDuplicate(std::uint32_t id);
  bool ReleaseBuffer(std::uint32_t id);

 private:
  bool Ready() const { return initialized_ && !busy_; }
  bool InRange(std::int32_t channel) const {
    return static_cast<std::uint32_t>(channel) < static_cast<std::uint32_t>(channels_.size());
  }
  // The sound with the id while it still has its own buffer, else null.
  tSoundInfo* FindSound(std::uint32_t id);
  std::uint32_t NextFreeId() const;
  // The table entry for a volume in a volume group at its master volume.
  std::int32_t DeviceVolume(std::uint32_t volume, std::uint32_t type) const;
  std::uint32_t GroupMaster(std::uint32_t type) const;
  // The device's pan (hundredths of a decibel) for a pan in percent.
  static LONG DevicePan(std::int32_t pan);
  // A buffer of `bytes` bytes in the given format, filled by `fill` through a
  // lock of the whole buffer. Null when creating, locking or unlocking fails.
  IDirectSoundBuffer* MakeBuffer(const WAVEFORMATEX& format, std::uint32_t bytes, std::uint32_t flags,
                                 const std::uint8_t* data, std::uint32_t available);
  std::uint32_t StoreSound(const WAVEFORMATEX& format, IDirectSoundBuffer* buffer, std::uint32_t bytes,
                           std::uint32_t type, bool streaming);
  // Stops a buffer when its status query shows it playing.
  static void StopIfPlaying(IDirectSoundBuffer* buffer);
  static bool BufferPlays(IDirectSoundBuffer* buffer);
  bool ChannelFree(const tSoundInfo& channel) const;
  void ReleaseDuplicates(std::uint32_t id);
  void ForgetEvents();
  // Runs `call` on the listener interface; false without one.
  template <class Call>
  bool WithListener(Call call);
  // Hands the sound's notification entries to the device.
  bool SendNotifications(tSoundInfo& sound);

  bool initialized_ = false;
  bool busy_ = false;
  IDirectSound* device_ = nullptr;
  HMODULE library_ = nullptr;
  std::uint32_t masterVolume1_ = 100;
  std::uint32_t masterVolume2_ = 100;
  IDirectSoundBuffer* listenerBuffer_ = nullptr;
  std::vector<tSoundInfo> channels_;
  IEventQueue* eventQueue_ = nullptr;
  std::map<std::uint32_t, tSoundInfo*> sounds_;
  std::map<std::uint32_t, std::list<tSoundInfo*>> duplicates_;
  std::set<std::int32_t> reserved_;
  int eventPlay_ = 0;
  int eventLoop_ = 0;
  int eventStop_ = 0;
  int eventStopAll_ = 0;
  int eventSetMasterVolume_ = 0;
  bool listening_ = false;
};
