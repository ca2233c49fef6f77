// Volume, pan, frequency and play position of sounds and channels; pausing
// and resuming a sound's own buffer. A device call that fails makes the
// setter answer false; the record is updated all the same.
#include "core/Debug.h"
#include "devices/DXSound.h"

// Sets and reads the playing properties of a sound by id and of a channel by index. Most id
// methods act on the sound's own buffer, but SetFrequency and PlayingFrequency look through
// channels_ for slots with that SoundId. Volume and pan are converted for the device, while the
// record keeps the caller's units, so the volume getters answer from the record without asking the
// device. Pausing stops the buffer without rewinding it, and resuming plays on from there. Setting
// a play position also marks the record with kPositionSet.
bool DXSound::PauseSound(std::uint32_t id) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  DWORD status = 0;
  if (FAILED(sound->Buffer->GetStatus(&status)) || status == 0) return false;
  return SUCCEEDED(sound->Buffer->Stop());
}

// Starts only a buffer whose status is 0, so a playing sound is refused. Play goes on from where
// Stop left the position, and the Loop field of the record decides whether it repeats.
bool DXSound::ResumeSound(std::uint32_t id) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  DWORD status = 0;
  if (FAILED(sound->Buffer->GetStatus(&status)) || status != 0) return false;
  return SUCCEEDED(sound->Buffer->Play(0, 0, sound->Loop ? DSBPLAY_LOOPING : 0));
}

// Changes every channel that holds the sound, going on after a device failure so that the others
// still follow. The sound's own record is left alone, and with no matching channel the answer is
// true.
bool DXSound::SetFrequency(std::uint32_t id, std::uint32_t frequency) {
  if (!Ready() || !FindSound(id)) return false;
  bool ok = true;
  for (tSoundInfo& channel : channels_) {
    if (!channel.Buffer || channel.SoundId != id) continue;
    if (FAILED(channel.Buffer->SetFrequency(frequency))) ok = false;
    channel.Frequency = frequency;
  }
  return ok;
}

// The rate the sound was loaded with; SetFrequency does not change it. PlayingFrequency gives the
// rate set on a channel.
std::uint32_t DXSound::Frequency(std::uint32_t id) {
  if (!Ready()) return 0;
  tSoundInfo* sound = FindSound(id);
  return sound ? sound->BaseFrequency : 0;
}

// When several channels hold the sound, the first in channel order answers. With none the result
// is 0.
std::uint32_t DXSound::PlayingFrequency(std::uint32_t id) {
  if (!Ready() || !FindSound(id)) return 0;
  for (const tSoundInfo& channel : channels_)
    if (channel.Buffer && channel.SoundId == id) return channel.Frequency;
  return 0;
}

// The position is a byte offset into the buffer, not a time. In 16-bit stereo at 44100 Hz, one
// second in is 176400.
bool DXSound::SetPosition(std::uint32_t id, std::uint32_t position) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  const bool ok = SUCCEEDED(sound->Buffer->SetCurrentPosition(position));
  sound->Flags |= kPositionSet;
  return ok;
}

// The answer is 1 while Ready() is false, but 0 for an unknown sound or a failed device call.
std::uint32_t DXSound::Position(std::uint32_t id) {
  if (!Ready()) return 1;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return 0;
  DWORD play = 0;
  if (FAILED(sound->Buffer->GetCurrentPosition(&play, nullptr))) return 0;
  return play;
}

bool DXSound::SetPan(std::uint32_t id, std::int32_t pan) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  const bool ok = SUCCEEDED(sound->Buffer->SetPan(DevicePan(pan)));
  sound->Pan = pan;
  return ok;
}

bool DXSound::SetVolume(std::uint32_t id, std::uint32_t volume) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  // Limited before both uses: 150 becomes 100 for the device and for the record, and the value
  // then fits the 8-bit field.
  volume = std::min<std::uint32_t>(volume, 100);
  const bool ok = SUCCEEDED(sound->Buffer->SetVolume(DeviceVolume(volume, sound->Type)));
  sound->Volume = static_cast<std::uint8_t>(volume);
  return ok;
}

std::uint32_t DXSound::Volume(std::uint32_t id) {
  if (!Ready()) return 0;
  tSoundInfo* sound = FindSound(id);
  return sound ? sound->Volume : 0;
}

bool DXSound::SetChannelFrequency(std::int32_t channel, std::uint32_t frequency) {
  if (!Ready() || !InRange(channel)) return false;
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  // Stored even when the slot has no buffer, unlike pan and volume, which are left unchanged on an
  // empty slot.
  slot.Frequency = frequency;
  return !slot.Buffer || SUCCEEDED(slot.Buffer->SetFrequency(frequency));
}

std::uint32_t DXSound::ChannelBaseFrequency(std::int32_t channel) {
  if (!Ready() || !InRange(channel)) return 0;
  return channels_[static_cast<std::size_t>(channel)].BaseFrequency;
}

std::uint32_t DXSound::ChannelFrequency(std::int32_t channel) {
  if (!Ready() || !InRange(channel)) return 0;
  return channels_[static_cast<std::size_t>(channel)].Frequency;
}

// An index out of range answers false, while an empty slot is logged and answers true without
// setting kPositionSet.
bool DXSound::SetChannelPos(std::int32_t channel, std::uint32_t position) {
  if (!Ready()) {
    LogToViewer("%s", "DXSound::SetChannelPos Not initialized");
    return false;
  }
  if (!InRange(channel)) {
    LogToViewer("DXSound::SetChannelPos Channel out of bounds %d >= %d", channel, static_cast<int>(channels_.size()));
    return false;
  }
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  if (!slot.Buffer) {
    LogToViewer("%s", "DXSound::SetChannelPos No SoundBuffer");
    return true;
  }
  const bool ok = SUCCEEDED(slot.Buffer->SetCurrentPosition(position));
  if (!ok) LogToViewer("%s", "DXSound::SetCurrentPosition failed");
  slot.Flags |= kPositionSet;
  return ok;
}

// A result of 0 can mean the start of the buffer, an empty slot, a bad index or a failed call.
std::uint32_t DXSound::ChannelPos(std::int32_t channel) {
  if (!Ready() || !InRange(channel)) return 0;
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  if (!slot.Buffer) return 0;
  DWORD play = 0;
  if (FAILED(slot.Buffer->GetCurrentPosition(&play, nullptr))) return 0;
  return play;
}

bool DXSound::SetChannelPan(std::int32_t channel, std::int32_t pan) {
  if (!Ready() || !InRange(channel)) return false;
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  // An empty slot counts as success, and the pan is not kept for a sound that takes the slot
  // later.
  if (!slot.Buffer) return true;
  const bool ok = SUCCEEDED(slot.Buffer->SetPan(DevicePan(pan)));
  slot.Pan = pan;
  return ok;
}

bool DXSound::SetChannelVolume(std::int32_t channel, std::uint32_t volume) {
  if (!Ready() || !InRange(channel)) return false;
  tSoundInfo& slot = channels_[static_cast<std::size_t>(channel)];
  volume = std::min<std::uint32_t>(volume, 100);
  if (!slot.Buffer) return true;
  // The slot's Type goes into the conversion, so the same volume can give different device levels
  // for different types.
  const bool ok = SUCCEEDED(slot.Buffer->SetVolume(DeviceVolume(volume, slot.Type)));
  slot.Volume = static_cast<std::uint8_t>(volume);
  return ok;
}

std::uint32_t DXSound::ChannelVolume(std::int32_t channel) {
  if (!Ready() || !InRange(channel)) return 0;
  return channels_[static_cast<std::size_t>(channel)].Volume;
}
