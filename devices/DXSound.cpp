/*
 * Sets up DirectSound at run time and plays loaded sounds by duplicating their buffers onto
 * channels. Initialize must succeed with a free device before playback works: the play and stop
 * methods ask Ready() first and return false otherwise. A play request looks up the sound by id,
 * picks or checks a channel, replaces that channel's old buffer with a new duplicate and starts
 * it. StartDuplicate works beside the channels with its own pool of copies per sound. Volumes pass
 * through a group master and a table before they reach the device. Release undoes everything and
 * also runs at the start of Initialize and in the destructor.
 */
#include "devices/DXSound.h"

#include <algorithm>
#include <cstdio>

#include "core/AppWindow.h"
#include "core/Debug.h"
#include "platform/Errors.h"
#include "platform/Module.h"

namespace {

constexpr const char* kGeneral = "Sound.General";

}  // namespace

// Built on the first call and destroyed at program exit, where the destructor runs Release.
DXSound& DXSound::Instance() {
  static DXSound sound;
  return sound;
}

DXSound::DXSound() = default;

DXSound::~DXSound() { Release(); }

// ---------------------------------------------------------------------------
// Set-up and release

bool DXSound::Initialize(Vek::IEnvironment* environment, std::int32_t channelCount) {
  // A second set-up lets go of everything the first one holds.
  Release();

  SetEnvironment(environment);
  // Zero asks for the default of 16 channels. A negative count gives an empty vector, so
  // FindFreeChannel then returns -1 and no channel can be played.
  channels_.assign(channelCount == 0 ? 16 : static_cast<std::size_t>(std::max<std::int32_t>(channelCount, 0)),
                   tSoundInfo{});
  initialized_ = false;
  busy_ = false;
  masterVolume1_ = 100;
  masterVolume2_ = 100;

  eventQueue_ = nullptr;
  logger_ = nullptr;
  HWND window = nullptr;
  Ostra::IAppWindow* windowService = nullptr;
  if (environment) {
    eventQueue_ = dynamic_cast<IEventQueue*>(environment->GetService("GlobalQueue"));
    logger_ = dynamic_cast<IDebugService*>(environment->GetService("Logger"));
    windowService = dynamic_cast<Ostra::IAppWindow*>(environment->GetService("Window"));
  }
  if (windowService) {
    window = windowService->Handle();
  } else {
    LogToViewer("%s", "No Window service found in environment");
  }

  char line[256];
  library_ = LoadLibraryA("dsound.dll");
  if (!library_) {
    std::snprintf(line, sizeof line, "Could not open dsound.dll (%x)", static_cast<unsigned>(GetLastError()));
    Log(kGeneral, line);
    LogToViewer("%s", "kein DSOUND installiert?");
    return false;
  }
  auto create = reinterpret_cast<LPDIRECTSOUNDCREATE>(GetProcAddress(library_, "DirectSoundCreate"));
  if (!create) {
    FreeLibrary(library_);
    library_ = nullptr;
    Log(kGeneral, "DirectSoundCreate not found in dsound.dll");
    return false;
  }

  const HRESULT created = create(nullptr, &device_, nullptr);
  // A missing driver does not fail the set-up: initialized_ stays false, so Ready() refuses
  // playback, but the events are still registered below and the result is true.
  if (created == DSERR_NODRIVER) {
    Log(kGeneral, "DirectSoundCreate returned DSERR_NODRIVER");
  } else if (created == DSERR_ALLOCATED) {
    Log(kGeneral, "DirectSoundCreate returned DSERR_ALLOCATED");
    // The device is in use elsewhere. Both flags together make Ready() false while IsInitialized()
    // reports true, and Release still runs its full clean-up.
    initialized_ = true;
    busy_ = true;
  } else if (FAILED(created)) {
    device_ = nullptr;
    std::snprintf(line, sizeof line, "DirectSoundCreate returned unknown error (%x)", static_cast<unsigned>(created));
    Log(kGeneral, line);
    return false;
  } else {
    if (FAILED(device_->SetCooperativeLevel(window, DSSCL_EXCLUSIVE))) {
      Log(kGeneral, "SetCooperativeLevel failed");
      return false;
    }
  }

  if (eventQueue_) {
    eventPlay_ = eventQueue_->RegisterEvent("Sound.Play");
    eventLoop_ = eventQueue_->RegisterEvent("Sound.Loop");
    eventStop_ = eventQueue_->RegisterEvent("Sound.Stop");
    eventStopAll_ = eventQueue_->RegisterEvent("Sound.StopAll");
    eventSetMasterVolume_ = eventQueue_->RegisterEvent("Sound.SetMasterVolume");
    // The event ids are stored before the listener is added, so no event can arrive while they are
    // still unset.
    eventQueue_->AddListener(this);
    listening_ = true;
  }
  // The allocated case has set initialized_ above but has no usable device, so wave assets are
  // loaded only after a real success.
  if (SUCCEEDED(created)) {
    initialized_ = true;
    LoadWaveAssets();
    Log(kGeneral, "Initialize done");
  }
  return true;
}

// The listening_ flag makes repeated calls harmless. This must run while eventQueue_ still points
// to the queue that issued the ids, which is why Initialize calls Release before it looks up a new
// queue.
void DXSound::ForgetEvents() {
  if (!listening_ || !eventQueue_) return;
  eventQueue_->UnregisterEvent(eventPlay_);
  eventQueue_->UnregisterEvent(eventLoop_);
  eventQueue_->UnregisterEvent(eventStop_);
  eventQueue_->UnregisterEvent(eventStopAll_);
  eventQueue_->UnregisterEvent(eventSetMasterVolume_);
  eventQueue_->RemoveListener(this);
  listening_ = false;
}

// Each list entry owns both its buffer reference and its heap record, so both are freed before the
// map entry goes.
void DXSound::ReleaseDuplicates(std::uint32_t id) {
  auto it = duplicates_.find(id);
  if (it == duplicates_.end()) return;
  for (tSoundInfo* info : it->second) {
    if (info->Buffer) {
      StopIfPlaying(info->Buffer);
      info->Buffer->Release();
    }
    delete info;
  }
  duplicates_.erase(it);
}

bool DXSound::Release() {
  // The queue listener goes whenever it was added, also when the set-up
  // found no driver.
  ForgetEvents();
  if (initialized_) {
    // Assets go while initialized_ is still true; the flag is cleared only afterwards.
    ReleaseAssets();
    reserved_.clear();
    initialized_ = false;
    busy_ = false;
    if (listenerBuffer_) {
      listenerBuffer_->Release();
      listenerBuffer_ = nullptr;
    }
    while (!sounds_.empty()) ReleaseSound(sounds_.begin()->first);
    while (!duplicates_.empty()) ReleaseDuplicates(duplicates_.begin()->first);
    // The channels' duplicates go before the device that made them.
    for (tSoundInfo& channel : channels_) {
      if (channel.Buffer) {
        StopIfPlaying(channel.Buffer);
        channel.Buffer->Release();
      }
      // Resetting the record clears the released pointer and keeps the vector's size.
      channel = tSoundInfo{};
    }
  }
  // Device and library are released even when initialized_ is false, because a set-up that fails
  // at the cooperative level leaves both held. The device goes first, since its code lives in the
  // library.
  if (device_) {
    device_->Release();
    device_ = nullptr;
  }
  if (library_) {
    FreeLibrary(library_);
    library_ = nullptr;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Helpers

DXSound::tSoundInfo* DXSound::FindSound(std::uint32_t id) {
  auto it = sounds_.find(id);
  // An entry can outlive its buffer: ReleaseBuffer clears the pointer but leaves the id in the
  // map.
  if (it == sounds_.end() || !it->second->Buffer) return nullptr;
  return it->second;
}

// Relies on the map's ascending order: the first key that differs from the counter marks a gap.
// With ids 1, 2 and 4 in use the result is 3; with none in use it is 1.
std::uint32_t DXSound::NextFreeId() const {
  std::uint32_t id = 1;
  for (const auto& entry : sounds_) {
    if (entry.first != id) break;
    ++id;
  }
  return id;
}

LONG DXSound::DevicePan(std::int32_t pan) {
  // The product is formed in 64 bits so that a large pan cannot overflow before the clamp. A pan
  // of 50 gives 5000, and 30000000 is held at INT32_MAX.
  return static_cast<LONG>(std::clamp<std::int64_t>(static_cast<std::int64_t>(pan) * 100, INT32_MIN, INT32_MAX));
}

std::uint32_t DXSound::GroupMaster(std::uint32_t type) const {
  if (type == 1) return masterVolume1_;
  if (type == 2) return masterVolume2_;
  // A type outside both groups has master 0, so DeviceVolume picks table entry 0 for it.
  return 0;
}

std::int32_t DXSound::DeviceVolume(std::uint32_t volume, std::uint32_t type) const {
  // Volume is capped at 100 and scaled by the master in whole numbers, rounding down: volume 50 at
  // master 80 gives index 40, and volume 33 at master 50 gives 16.
  const std::uint32_t index = GroupMaster(type) * std::min<std::uint32_t>(volume, 100) / 100;
  return volumeTable_[std::min<std::uint32_t>(index, 100)];
}

void DXSound::StopIfPlaying(IDirectSoundBuffer* buffer) {
  DWORD status = 0;
  if (SUCCEEDED(buffer->GetStatus(&status)) && status != 0) buffer->Stop();
}

bool DXSound::BufferPlays(IDirectSoundBuffer* buffer) {
  DWORD status = 0;
  return SUCCEEDED(buffer->GetStatus(&status)) && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
}

bool DXSound::ChannelFree(const tSoundInfo& channel) const {
  if (!channel.Buffer) return true;
  DWORD status = 0;
  // A failed status query counts as not free, so a channel in an unknown state is not handed out.
  // BufferPlays answers false for the same failure, so the two are not exact opposites.
  return SUCCEEDED(channel.Buffer->GetStatus(&status)) && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) == 0;
}

// ---------------------------------------------------------------------------
// Master volume and channels

bool DXSound::SetMasterVolume(std::uint32_t volume, std::uint32_t type) {
  // Without a set-up the call succeeds but stores nothing.
  if (!initialized_) return true;
  if (volume > 100) return false;
  if (type == 1 || type == 3) masterVolume1_ = volume;
  if (type == 2 || type == 3) masterVolume2_ = volume;
  // Only reserved channels are adjusted at once; the others take the new master when they next
  // start. ReserveChannel accepts any number, hence the range check.
  for (std::int32_t number : reserved_) {
    if (!InRange(number)) continue;
    tSoundInfo& channel = channels_[static_cast<std::size_t>(number)];
    if (!channel.Buffer) continue;
    const bool matches = type == 3 ? (channel.Type == 1 || channel.Type == 2) : channel.Type == type;
    if (matches) channel.Buffer->SetVolume(DeviceVolume(channel.Volume, channel.Type));
  }
  return true;
}

std::uint32_t DXSound::MasterVolume(std::uint32_t type) {
  // Type 3 sets both groups, but reading it back reports the first group's value.
  if (type == 1 || type == 3) return masterVolume1_;
  if (type == 2) return masterVolume2_;
  return 0;
}

// Returns the lowest unreserved channel that is empty or has finished, or -1. It does not claim
// the channel, so a second call before a play starts can return the same number.
std::int32_t DXSound::FindFreeChannel() {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const auto number = static_cast<std::int32_t>(i);
    if (reserved_.count(number) == 0 && ChannelFree(channels_[i])) return number;
  }
  return -1;
}

// Reservations are a set, not a count: reserving a channel twice is undone by one
// UnreserveChannel. A reserved channel is skipped by the automatic choice but can still be played
// by its number.
void DXSound::ReserveChannel(std::int32_t channel) { reserved_.insert(channel); }

void DXSound::UnreserveChannel(std::int32_t channel) { reserved_.erase(channel); }

// ---------------------------------------------------------------------------
// Playing

bool DXSound::Play(std::uint32_t id, std::uint32_t start) { return PlayChannel(id, -1, start, 100, 0, 0, false); }

bool DXSound::PlayEx(std::uint32_t id, std::uint32_t volume, std::int32_t pan, std::uint32_t frequency, bool loop) {
  return PlayChannel(id, -1, 0, volume, pan, frequency, loop);
}

bool DXSound::Loop(std::uint32_t id) { return LoopChannel(id, -1); }

// Channel -1 means any free one. The id and channel are checked before the slot is touched, so a
// bad request leaves the current sound playing; a failed duplication, however, leaves the channel
// empty.
bool DXSound::PlayChannel(std::uint32_t id, std::int32_t channel, std::uint32_t start, std::uint32_t volume,
                          std::int32_t pan, std::uint32_t frequency, bool loop) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  if (channel == -1) channel = FindFreeChannel();
  if (channel == -1 || !InRange(channel)) return false;
  // Zero stands for the sound's own rate, and the resolved value is what the channel stores.
  if (frequency == 0) frequency = sound->BaseFrequency;

  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  if (slot.Buffer) {
    StopIfPlaying(slot.Buffer);
    // COM's Release returns the remaining reference count, so nonzero means something else still
    // holds the buffer. The channel drops its pointer either way.
    if (slot.Buffer->Release() != 0) LogToViewer("%s", "DXSound::PlayChannel Release failed");
    slot.Buffer = nullptr;
  }
  const HRESULT duplicated = device_->DuplicateSoundBuffer(sound->Buffer, &slot.Buffer);
  if (FAILED(duplicated)) {
    slot.Buffer = nullptr;
    LogToViewer("DXSound::PlayChannel DuplicateSoundBuffer failed (%x)", static_cast<unsigned>(duplicated));
    return false;
  }

  // The cap comes before the narrowing to 8 bits; otherwise a volume of 300 would wrap to 44.
  slot.Volume = static_cast<std::uint8_t>(std::min<std::uint32_t>(volume, 100));
  slot.BaseFrequency = sound->BaseFrequency;
  slot.Type = sound->Type;
  slot.Frequency = frequency;
  slot.Pan = pan;
  slot.Loop = loop;
  slot.SoundId = id;

  IDirectSoundBuffer* buffer = slot.Buffer;
  buffer->SetCurrentPosition(start);
  // From here on a failed device call is logged but does not end the play; the result is true once
  // the duplicate exists.
  if (HRESULT hr = buffer->SetFrequency(frequency); FAILED(hr))
    LogToViewer("DXSound::PlayChannel SetFrequency failed (%x)", static_cast<unsigned>(hr));
  if (HRESULT hr = buffer->SetPan(DevicePan(pan)); FAILED(hr))
    LogToViewer("DXSound::PlayChannel SetPan failed (%x)", static_cast<unsigned>(hr));
  if (HRESULT hr = buffer->SetVolume(DeviceVolume(slot.Volume, sound->Type)); FAILED(hr))
    LogToViewer("DXSound::PlayChannel SetVolume failed (%x)", static_cast<unsigned>(hr));
  if (HRESULT hr = buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0); FAILED(hr))
    LogToViewer("DXSound::PlayChannel Play failed (%x)", static_cast<unsigned>(hr));
  return true;
}

bool DXSound::LoopChannel(std::uint32_t id, std::int32_t channel) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  // The channel argument is ignored in this case and no channel is taken.
  if (sound->Streaming) {
    // A streaming sound loops its own buffer.
    sound->Frequency = sound->BaseFrequency;
    sound->Pan = 0;
    sound->Buffer->SetCurrentPosition(0);
    if (FAILED(sound->Buffer->Play(0, 0, DSBPLAY_LOOPING))) LogToViewer("%s", "Play failed!");
    sound->Loop = true;
    return true;
  }
  if (channel == -1) channel = FindFreeChannel();
  if (channel == -1 || !InRange(channel)) return false;

  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  if (slot.Buffer) {
    StopIfPlaying(slot.Buffer);
    slot.Buffer->Release();
    slot.Buffer = nullptr;
  }
  if (FAILED(device_->DuplicateSoundBuffer(sound->Buffer, &slot.Buffer))) {
    slot.Buffer = nullptr;
    return false;
  }
  slot.SoundId = id;
  slot.BaseFrequency = sound->BaseFrequency;
  slot.Frequency = sound->BaseFrequency;
  slot.Type = sound->Type;
  slot.Pan = 0;
  // Loops start at full volume, which the group's master still scales below.
  slot.Volume = 100;
  slot.Buffer->SetCurrentPosition(0);
  slot.Buffer->SetVolume(DeviceVolume(100, sound->Type));
  slot.Buffer->Play(0, 0, DSBPLAY_LOOPING);
  slot.Loop = true;
  return true;
}

// Plays a sound once through a pool kept for its id: an idle copy is reused, and a new one is
// added only when none is idle. The pool therefore grows to the largest number of overlapping
// plays.
bool DXSound::StartDuplicate(std::uint32_t id) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  auto& list = duplicates_[id];
  tSoundInfo* chosen = nullptr;
  for (tSoundInfo* info : list) {
    DWORD status = 0;
    if (info->Buffer && SUCCEEDED(info->Buffer->GetStatus(&status)) &&
        (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) == 0) {
      chosen = info;
      break;
    }
  }
  if (!chosen) {
    IDirectSoundBuffer* copy = nullptr;
    if (FAILED(device_->DuplicateSoundBuffer(sound->Buffer, &copy))) {
      // The lookup above created an empty list for a new id; it is removed again so that a failure
      // leaves no empty pool behind.
      if (list.empty()) duplicates_.erase(id);
      return false;
    }
    chosen = new tSoundInfo(*sound);
    // The record copied from the sound still points to the sound's own buffer, so the pointer must
    // be replaced or both records would release the same one.
    chosen->Buffer = copy;
    list.push_back(chosen);
  }
  chosen->Volume = 100;
  chosen->Frequency = chosen->BaseFrequency;
  chosen->Pan = 0;
  // A copy whose record carries the position flag is not rewound to the start.
  if ((chosen->Flags & kPositionSet) == 0) {
    if (HRESULT hr = chosen->Buffer->SetCurrentPosition(0); FAILED(hr))
      LogToViewer("DXSound::StartDuplicate SetCurrentPosition failed (%x)", static_cast<unsigned>(hr));
  }
  if (HRESULT hr = chosen->Buffer->SetVolume(DeviceVolume(100, chosen->Type)); FAILED(hr))
    LogToViewer("DXSound::StartDuplicate SetVolume failed (%x)", static_cast<unsigned>(hr));
  if (HRESULT hr = chosen->Buffer->Play(0, 0, 0); FAILED(hr))
    LogToViewer("DXSound::StartDuplicate Play failed (%x)", static_cast<unsigned>(hr));
  return true;
}

bool DXSound::ReleaseBuffer(std::uint32_t id) {
  if (!initialized_) return false;
  tSoundInfo* sound = FindSound(id);
  // An unknown id or an already released buffer counts as done, so repeated calls succeed.
  if (!sound) return true;
  DWORD status = 0;
  if (FAILED(sound->Buffer->GetStatus(&status))) return false;
  if (status != 0) sound->Buffer->Stop();
  sound->Buffer->Release();
  // The map entry stays, so the id is not reused, but FindSound now returns null and new plays of
  // it fail.
  sound->Buffer = nullptr;
  return true;
}

bool DXSound::Stop(std::uint32_t id) {
  if (!Ready() || !FindSound(id)) return false;
  // Stops every channel playing this id. The channels keep their stopped buffers, which the next
  // play on them releases.
  for (tSoundInfo& channel : channels_)
    if (channel.Buffer && channel.SoundId == id) channel.Buffer->Stop();
  return true;
}

bool DXSound::StopChannel(std::int32_t channel) {
  if (!Ready() || !InRange(channel)) return false;
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  if (slot.Buffer) slot.Buffer->Stop();
  return true;
}

bool DXSound::StopAll() {
  if (!Ready()) return false;
  // Reserved channels are stopped too, and their reservations stay.
  for (tSoundInfo& channel : channels_)
    if (channel.Buffer) channel.Buffer->Stop();
  return true;
}

bool DXSound::IsPlaying(std::uint32_t id) {
  if (!Ready()) return false;
  // SoundId remains after a sound has ended, so a matching id is not enough and the buffer's
  // status decides.
  for (tSoundInfo& channel : channels_)
    if (channel.Buffer && channel.SoundId == id && BufferPlays(channel.Buffer)) return true;
  return false;
}

bool DXSound::IsChannelPlaying(std::int32_t channel) {
  if (!Ready() || !InRange(channel)) return false;
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  if (!slot.Buffer) return true;
  DWORD status = 0;
  return SUCCEEDED(slot.Buffer->GetStatus(&status)) && status != 0;
}
