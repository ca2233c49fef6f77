// The 3D listener and 3D positions, position notifications of streaming
// sounds, and the sound events of the global queue.
#include <algorithm>

#include "core/Debug.h"
#include "devices/DXSound.h"
#include "devices/SoundAsset.h"

// Reaches the 3D listener, places single sounds in space, gives streaming buffers their
// notification lists and turns global events into calls such as Play, Loop and Stop. The listener
// setters pass a lambda to WithListener, which queries the interface from the listener buffer,
// makes the one call and releases it, so no listener pointer is kept in between. Create3DListener
// has to come first: without its buffer these setters answer false. Play3D sets the place through
// SetSoundPosition3D before it starts the buffer, and both notification methods edit the sound's
// list and then send the whole list again.
template <class Call>
bool DXSound::WithListener(Call call) {
  if (!listenerBuffer_) return false;
  IDirectSound3DListener* listener = nullptr;
  if (FAILED(listenerBuffer_->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener))) ||
      !listener)
    return false;
  const bool ok = call(listener);
  listener->Release();
  return ok;
}

// Can be called again: the earlier buffer is released and the member nulled first, so a failed
// creation leaves no stale pointer for WithListener to query.
bool DXSound::Create3DListener() {
  if (!device_) return false;
  if (listenerBuffer_) {
    listenerBuffer_->Release();
    listenerBuffer_ = nullptr;
  }
  // DirectSound wants a size of 0 and no format for a primary buffer, so the zeroed fields are
  // needed. DSBCAPS_CTRL3D is what lets this buffer give out the listener interface.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  if (FAILED(device_->CreateSoundBuffer(&desc, &listenerBuffer_, nullptr))) {
    listenerBuffer_ = nullptr;
    return false;
  }
  return true;
}

bool DXSound::SetListenerPosition(float x, float y, float z) {
  return WithListener([&](IDirectSound3DListener* l) { return SUCCEEDED(l->SetPosition(x, y, z, DS3D_IMMEDIATE)); });
}

bool DXSound::SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) {
  return WithListener([&](IDirectSound3DListener* l) {
    return SUCCEEDED(l->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_IMMEDIATE));
  });
}

bool DXSound::SetListener(float x, float y, float z, float frontX, float frontY, float frontZ, float topX, float topY,
                          float topZ, float velocityX, float velocityY, float velocityZ) {
  return WithListener([&](IDirectSound3DListener* l) {
    // Deferred settings wait until CommitDeferredSettings applies them together. With immediate
    // ones the sound would for a moment be mixed with the new position and the old orientation.
    l->SetPosition(x, y, z, DS3D_DEFERRED);
    l->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_DEFERRED);
    const bool ok = SUCCEEDED(l->SetVelocity(velocityX, velocityY, velocityZ, DS3D_DEFERRED));
    l->CommitDeferredSettings();
    return ok;
  });
}

bool DXSound::SetDistanceFactor(float factor) {
  return WithListener(
      [&](IDirectSound3DListener* l) { return SUCCEEDED(l->SetDistanceFactor(factor, DS3D_IMMEDIATE)); });
}

bool DXSound::SetDopplerFactor(float factor) {
  return WithListener(
      [&](IDirectSound3DListener* l) { return SUCCEEDED(l->SetDopplerFactor(factor, DS3D_IMMEDIATE)); });
}

bool DXSound::SetRolloffFactor(float factor) {
  return WithListener(
      [&](IDirectSound3DListener* l) { return SUCCEEDED(l->SetRolloffFactor(factor, DS3D_IMMEDIATE)); });
}

// Uses the sound's own buffer, so a sound that is already playing is stopped and starts again from
// its beginning at volume 100.
bool DXSound::Play3D(std::uint32_t id, float x, float y, float z, bool loop) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  DWORD status = 0;
  if (FAILED(sound->Buffer->GetStatus(&status))) return false;
  if (status != 0) sound->Buffer->Stop();
  sound->Buffer->SetCurrentPosition(0);
  sound->Buffer->SetVolume(DeviceVolume(100, sound->Type));
  sound->Volume = 100;
  // Placed before Play, so that the first samples are already heard from the new position.
  SetSoundPosition3D(id, x, y, z);
  sound->Buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
  return true;
}

bool DXSound::SetSoundPosition3D(std::uint32_t id, float x, float y, float z) {
  if (!Ready()) return false;
  tSoundInfo* sound = FindSound(id);
  if (!sound) return false;
  IDirectSound3DBuffer* buffer3D = nullptr;
  // The query fails for a buffer made without DSBCAPS_CTRL3D, that is, for a sound loaded with
  // is3D false.
  if (FAILED(sound->Buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3D))) || !buffer3D)
    return false;
  if (FAILED(buffer3D->SetPosition(x, y, z, DS3D_IMMEDIATE))) LogToViewer("%s", "Failed to set sound 3d position\n");
  buffer3D->Release();
  return true;
}

// Sends the complete list from the record in one call. The interface reference is needed only for
// that call and is released whatever the result.
bool DXSound::SendNotifications(tSoundInfo& sound) {
  IDirectSoundNotify* notify = nullptr;
  if (FAILED(sound.Buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify))) || !notify)
    return false;
  const HRESULT hr = notify->SetNotificationPositions(static_cast<DWORD>(sound.Notifications.size()),
                                                      sound.Notifications.data());
  notify->Release();
  return SUCCEEDED(hr);
}

bool DXSound::AddNotification(std::uint32_t id, std::uint32_t offset, HANDLE event) {
  tSoundInfo* sound = FindSound(id);
  if (!sound || !sound->Streaming) return false;
  // Asked for before the list is touched, so a buffer without notification support leaves the list
  // as it was. SendNotifications queries its own reference.
  IDirectSoundNotify* notify = nullptr;
  if (FAILED(sound->Buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify))) || !notify)
    return false;
  notify->Release();
  sound->Notifications.push_back(_DSBPOSITIONNOTIFY{offset, event});
  return SendNotifications(*sound);
}

bool DXSound::RemoveNotification(std::uint32_t id, std::uint32_t offset, HANDLE event) {
  tSoundInfo* sound = FindSound(id);
  if (!sound || !sound->Streaming) return false;
  auto& list = sound->Notifications;
  // Offset and event must both match. With (0, A), (0, B) and (4410, A) in the list, removing (0,
  // A) leaves the other two; repeated equal entries go together.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const _DSBPOSITIONNOTIFY& n) {
                              return n.dwOffset == offset && n.hEventNotify == event;
                            }),
             list.end());
  return SendNotifications(*sound);
}

void DXSound::ProcessEvent(const tGlobalEvent& event) {
  if (!listening_) return;
  const bool stop = event.Type == eventStop_;
  const bool playOrLoop = event.Type == eventPlay_ || event.Type == eventLoop_;
  // Other event types end here, which is why the last else below can only be the master volume.
  if (!stop && !playOrLoop && event.Type != eventStopAll_ && event.Type != eventSetMasterVolume_) return;
  // The id used when the event carries no name. A name that resolves to an asset replaces it.
  auto id = static_cast<std::uint32_t>(event.Param1);
  if ((stop || playOrLoop) && event.Text.Length() > 0) {
    // A sound named by asset: its id comes from the asset loader.
    Ostra::Asset::IAssetLoader* loader = AssetLoader();
    // The cast gives null for an asset of another class, which is then handled like a missing one.
    auto* asset = loader ? dynamic_cast<Ostra::Asset::OsAssetSound*>(
                               loader->Asset(Ostra::Asset::AssetSound, event.Text.CStr()))
                         : nullptr;
    if (asset) {
      if (stop) {
        Stop(asset->SoundId());
        return;
      }
      id = asset->SoundId();
    } else if (stop) {
      LogErrorToViewer(loader ? "OsSound: Stop Asset Sound %s not found"
                              : "OsSound: Stop Asset Sound %s without Asset Loader!",
                       event.Text.CStr());
    } else {
      LogErrorToViewer(loader ? "OsSound: Loop/Play Asset Sound %s not found"
                              : "OsSound: Loop/Play Asset Sound %s without Asset Loader!",
                       event.Text.CStr());
    }
  }
  if (event.Type == eventPlay_) {
    Play(id, 0);
  } else if (event.Type == eventLoop_) {
    Loop(id);
  } else if (stop) {
    Stop(id);
  } else if (event.Type == eventStopAll_) {
    StopAll();
  } else {
    // Only the low byte counts: a Param1 of 0x0132 sets 0x32, which is 50.
    SetMasterVolume(static_cast<std::uint32_t>(event.Param1) & 0xFF, 1);
  }
}
