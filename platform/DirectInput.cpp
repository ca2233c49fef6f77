/*
 * Presents the host's keyboards, mice and joysticks as DirectInput 8 devices with constant-force
 * effects. The DirectInput object lists devices and makes a Device from a listed GUID. A Device
 * needs a data format before it can be acquired, and must be acquired before its state can be
 * read. GetDeviceState then reads the raw controls, scales the axes and stores the values at the
 * application's offsets. Effects and their Device point at each other without references: the
 * Device detaches its effects when destroyed, and an Effect has itself forgotten when released.
 * Losing the hardware ends the acquisition and stops the effects.
 */
#include "platform/DirectInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/WindowManager.h"
#include "platform/internal/ComObject.h"
#include "platform/internal/InputDevices.h"

namespace {

using namespace Platform::Input;
using Platform::Internal::ComObject;
using Platform::Internal::Fault;

// The tail is fixed, so two GUIDs differ only in data1 and the last byte. That byte is 0x06 for
// instances, 0x07 for products and 0x08 for the force driver, which keeps the three groups apart.
GUID MakeGuid(DWORD data1, BYTE last) {
  return GUID{data1, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, last}};
}

// The instance GUID of a host device: the first keyboard and mouse are the
// system keyboard and mouse.
GUID InstanceGuid(const DeviceInfo& d, bool firstOfType) {
  if (firstOfType && d.type == DeviceType::Keyboard) return GUID_SysKeyboard;
  if (firstOfType && d.type == DeviceType::Mouse) return GUID_SysMouse;
  // The host id makes the GUID unique: a second mouse with id 7 gets data1 0x5E1D3007. It stays
  // the same for as long as the host keeps the id.
  return MakeGuid(0x5E1D3000 + d.id, 0x06);
}

// The low byte is the device type and the next byte its subtype. InClass compares the low byte
// alone.
DWORD DevType(DeviceType t) {
  switch (t) {
    case DeviceType::Keyboard: return DI8DEVTYPE_KEYBOARD | (4u << 8);
    case DeviceType::Mouse: return DI8DEVTYPE_MOUSE | (1u << 8);
    case DeviceType::Joystick: return DI8DEVTYPE_JOYSTICK | (2u << 8) | DIDEVTYPE_HID;
  }
  return 0;
}

void CopyName(CHAR (&to)[kDiNameLength], const std::string& from) {
  // Longer names are cut to leave room for the terminating zero.
  const size_t n = std::min(from.size(), static_cast<size_t>(kDiNameLength - 1));
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

// One object in the device's native data format.
struct NativeObject {
  GUID type;
  // Position in the native format, used until the application's own format places the object.
  DWORD offset;
  DWORD typeBits;  // kind and instance (and DIDFT_FFACTUATOR)
  DWORD flags;
  std::string name;
  // Index into the device's controls and equally into the values that ReadState returns.
  size_t control;
  ControlKind kind;
  // The limits of the raw value as the host reports it. Scale maps them onto low and high, which
  // the application can change.
  LONG sourceLow;
  LONG sourceHigh;
  LONG low;  // the range property
  LONG high;
};

GUID AxisGuid(Axis a) {
  switch (a) {
    case Axis::X: return GUID_XAxis;
    case Axis::Y: return GUID_YAxis;
    case Axis::Z: return GUID_ZAxis;
    case Axis::RX: return GUID_RxAxis;
    case Axis::RY: return GUID_RyAxis;
    case Axis::RZ: return GUID_RzAxis;
    case Axis::Slider: return GUID_Slider;
    case Axis::None: break;
  }
  return GUID_NULL;
}

std::vector<NativeObject> NativeLayout(const DeviceInfo& d) {
  std::vector<NativeObject> objects;
  // Axes of both kinds share one instance counter, while buttons and hats have their own. A device
  // with two axes and a hat gets axis instances 0 and 1 and hat instance 0.
  DWORD axes = 0, buttons = 0, povs = 0;
  for (size_t i = 0; i < d.controls.size(); ++i) {
    const ControlInfo& c = d.controls[i];
    NativeObject o{};
    o.name = c.name;
    o.control = i;
    o.kind = c.kind;
    o.sourceLow = c.low;
    o.sourceHigh = c.high;
    switch (c.kind) {
      case ControlKind::AbsoluteAxis:
      case ControlKind::RelativeAxis:
        o.type = AxisGuid(c.axis);
        o.typeBits = (c.kind == ControlKind::AbsoluteAxis ? DIDFT_ABSAXIS : DIDFT_RELAXIS) | DIDFT_MAKEINSTANCE(axes++);
        // Both the device and the axis must support force feedback before the axis is marked as an
        // actuator.
        if (c.forceFeedback && d.forceFeedback) {
          o.typeBits |= DIDFT_FFACTUATOR;
          o.flags = DIDOI_FFACTUATOR;
        }
        // Absolute axes start with the range 0 to 65535. Relative axes have no limits, and their
        // values are never scaled.
        if (c.kind == ControlKind::AbsoluteAxis) {
          o.low = 0;
          o.high = 65535;
        } else {
          o.low = DIPROPRANGE_NOMIN;
          o.high = DIPROPRANGE_NOMAX;
        }
        break;
      case ControlKind::Button:
        o.type = d.type == DeviceType::Keyboard ? GUID_Key : GUID_Button;
        o.typeBits = DIDFT_PSHBUTTON |
                     DIDFT_MAKEINSTANCE(d.type == DeviceType::Keyboard ? static_cast<DWORD>(c.key) : buttons);
        ++buttons;
        break;
      case ControlKind::Pov:
        o.type = GUID_POV;
        o.typeBits = DIDFT_POV | DIDFT_MAKEINSTANCE(povs++);
        break;
    }
    objects.push_back(o);
  }
  // Offsets: keys at their numbers; the mouse's axes, then its buttons as
  // bytes; a controller's axes, hats and buttons a word each.
  DWORD next = 0;
  // Gives the objects of one kind consecutive offsets, in list order. A mouse with three relative
  // axes and four buttons gets 0, 4 and 8 for the axes and 12 to 15 for the buttons.
  auto place = [&](ControlKind kind, DWORD step) {
    for (NativeObject& o : objects)
      if (o.kind == kind) o.offset = next, next += step;
  };
  if (d.type == DeviceType::Keyboard) {
    for (NativeObject& o : objects) o.offset = DIDFT_GETINSTANCE(o.typeBits);
  } else if (d.type == DeviceType::Mouse) {
    place(ControlKind::RelativeAxis, 4);
    place(ControlKind::AbsoluteAxis, 4);
    place(ControlKind::Pov, 4);
    place(ControlKind::Button, 1);
  } else {
    place(ControlKind::AbsoluteAxis, 4);
    place(ControlKind::RelativeAxis, 4);
    place(ControlKind::Pov, 4);
    place(ControlKind::Button, 4);
  }
  return objects;
}

class Device;

// Devices holding an exclusive acquisition, by host device.
std::map<unsigned, Device*>& ExclusiveOwners() {
  // Never destroyed, so a Device that is released during exit can still remove its entry.
  static auto* owners = new std::map<unsigned, Device*>();
  return *owners;
}

class Effect final : public ComObject<IDirectInputEffect, IID_IDirectInputEffect> {
 public:
  // No reference is taken on the device, so an effect does not keep it alive. The device calls
  // Detach before it goes, and from then on most calls return DIERR_NOTINITIALIZED.
  Effect(Device* device, const GUID& guid) : device_(device), guid_(guid) {}

  HRESULT GetEffectGuid(GUID* guid) override {
    if (!guid) return DIERR_INVALIDPARAM;
    *guid = guid_;
    return DI_OK;
  }
  HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) override;
  HRESULT Start(DWORD iterations, DWORD flags) override;
  HRESULT Stop() override;
  void LastReleased() override;

  // The device went away or unacquired: the effect stops.
  void Halt() { playing_ = false; }
  void Detach() {
    device_ = nullptr;
    playing_ = false;
  }
  bool Playing() const { return playing_; }
  LONG Magnitude() const;

  HRESULT Apply(LPCDIEFFECT effect, DWORD flags, bool creating);

 private:
  Device* device_;
  GUID guid_;
  bool playing_ = false;
  DWORD gain_ = DI_FFNOMINALMAX;
  LONG magnitude_ = 0;
  // Offsets of the actuator axes in the device's current data format. Start refuses while this is
  // empty.
  std::vector<DWORD> axes_;
  std::vector<LONG> directions_;
};

class Device final : public ComObject<IDirectInputDevice8A, IID_IDirectInputDevice8A> {
 public:
  Device(const DeviceInfo& info, const GUID& instance)
      : info_(info), instance_(instance), objects_(NativeLayout(info)) {
    // Until the application sets its own, the native format is the current one.
    for (size_t i = 0; i < objects_.size(); ++i) format_.push_back({objects_[i].offset, i});
  }
  ~Device() override {
    ReleaseExclusive();
    // The application may still hold references to these effects, so they are detached and not
    // deleted.
    for (Effect* e : effects_) e->Detach();
  }

  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID context, DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    if (HRESULT hr = Fault("IDirectInputDevice8A::EnumObjects")) return hr;
    const Platform::Internal::HeldReference held(*this);  // the callback may release the device
    const DWORD kinds = flags & 0xFF;
    for (size_t i = 0; i < objects_.size(); ++i) {
      const NativeObject& o = objects_[i];
      // No kind bits means every kind. Otherwise one shared bit is enough, so a request for axes
      // matches both absolute and relative ones.
      if (kinds && !(DIDFT_GETTYPE(o.typeBits) & kinds)) continue;
      if ((flags & DIDFT_FFACTUATOR) && !(o.typeBits & DIDFT_FFACTUATOR)) continue;
      DIDEVICEOBJECTINSTANCEA instance{};
      instance.dwSize = sizeof instance;
      instance.guidType = o.type;
      instance.dwOfs = CurrentOffset(i);
      instance.dwType = o.typeBits;
      instance.dwFlags = o.flags;
      CopyName(instance.tszName, o.name);
      if (o.flags & DIDOI_FFACTUATOR) instance.dwFFMaxForce = DI_FFNOMINALMAX;
      // The instance lives on the stack, so the callback must copy what it wants to keep.
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  // What GetProperty and SetProperty check first: the header, the fault
  // point, and what the property asks of the header and of the device. DI_OK
  // for a property they go on with.
  HRESULT CheckProperty(REFGUID property, const DIPROPHEADER* header, Platform::Faults::FaultPoint call) const {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    if (HRESULT hr = Fault(call)) return hr;
    // A range applies to one object or the whole device, so dwHow is left for the caller to judge.
    // Autocentering below is a matter of the whole device only.
    if (property == DIPROP_RANGE) return header->dwSize == sizeof(DIPROPRANGE) ? DI_OK : DIERR_INVALIDPARAM;
    if (property != DIPROP_AUTOCENTER) return DIERR_UNSUPPORTED;
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
    return info_.forceFeedback ? DI_OK : DIERR_UNSUPPORTED;
  }

  HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override {
    if (HRESULT hr = CheckProperty(property, header, "IDirectInputDevice8A::GetProperty")) return hr;
    if (property == DIPROP_RANGE) {
      // Reading needs a single object. DIPH_DEVICE names none, so Find returns null and the call
      // reports DIERR_OBJECTNOTFOUND.
      NativeObject* o = Find(header->dwObj, header->dwHow);
      if (!o) return DIERR_OBJECTNOTFOUND;
      if (o->kind != ControlKind::AbsoluteAxis && o->kind != ControlKind::RelativeAxis) return DIERR_UNSUPPORTED;
      auto* range = reinterpret_cast<DIPROPRANGE*>(header);
      range->lMin = o->low;
      range->lMax = o->high;
      return DI_OK;
    }
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = autoCenter_ ? DIPROPAUTOCENTER_ON : DIPROPAUTOCENTER_OFF;
    return DI_OK;
  }

  HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    if (HRESULT hr = CheckProperty(property, header, "IDirectInputDevice8A::SetProperty")) return hr;
    if (property == DIPROP_RANGE) {
      // Ranges stay fixed during an acquisition, so readings taken within one share the same
      // scale.
      if (acquired_) return DIERR_ACQUIRED;
      const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
      // An empty or reversed range is refused, so low is below high for each absolute axis.
      if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
      bool any = false;
      for (size_t i = 0; i < objects_.size(); ++i) {
        NativeObject& o = objects_[i];
        if (o.kind != ControlKind::AbsoluteAxis) continue;
        // DIPH_DEVICE changes all absolute axes; other requests change just the object that Find
        // returns. Relative axes were skipped above, so naming one ends in DIERR_OBJECTNOTFOUND.
        if (header->dwHow != DIPH_DEVICE && &o != Find(header->dwObj, header->dwHow)) continue;
        o.low = range->lMin;
        o.high = range->lMax;
        any = true;
      }
      return any ? DI_OK : DIERR_OBJECTNOTFOUND;
    }
    if (acquired_) return DIERR_ACQUIRED;
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (value != DIPROPAUTOCENTER_OFF && value != DIPROPAUTOCENTER_ON) return DIERR_INVALIDPARAM;
    autoCenter_ = value == DIPROPAUTOCENTER_ON;
    return DI_OK;
  }

  HRESULT Acquire() override {
    // DI_NOEFFECT is a success code, so a repeated call passes a FAILED test.
    if (acquired_) return DI_NOEFFECT;
    if (HRESULT hr = Fault("IDirectInputDevice8A::Acquire")) return hr;
    if (!formatSet_) return DIERR_INVALIDPARAM;
    if (!Platform::Input::Attached(info_.id)) return DIERR_UNPLUGGED;
    if ((cooperative_ & DISCL_FOREGROUND) && GetActiveWindow() != window_) return DIERR_OTHERAPPHASPRIO;
    auto& owners = ExclusiveOwners();
    // The map is keyed by host device, so two Device objects made for the same hardware meet here.
    // Only exclusive acquisitions are entered in it.
    auto owner = owners.find(info_.id);
    if (owner != owners.end() && owner->second != this) return DIERR_OTHERAPPHASPRIO;
    if (cooperative_ & DISCL_EXCLUSIVE) owners[info_.id] = this;
    acquired_ = true;
    return DI_OK;
  }

  HRESULT Unacquire() override {
    if (!acquired_) return DI_NOEFFECT;
    Drop();
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (!data) return DIERR_INVALIDPARAM;
    if (!acquired_) return DIERR_NOTACQUIRED;
    // The size must equal the one given in SetDataFormat. This, with the checks made there, keeps
    // all the writes below inside the buffer.
    if (size != dataSize_) return DIERR_INVALIDPARAM;
    if (HRESULT hr = Fault("IDirectInputDevice8A::GetDeviceState")) return hr;
    if (!Platform::Input::ReadState(info_.id, state_)) {
      // The acquisition ends here, so the application has to call Acquire again before it can read
      // further.
      Drop();
      return DIERR_INPUTLOST;
    }
    auto* bytes = static_cast<BYTE*>(data);
    // Bytes that no object is placed at, such as those of optional objects the device lacks, read
    // as zero.
    std::memset(bytes, 0, size);
    for (const Placed& p : format_) {
      const NativeObject& o = objects_[p.object];
      // A state with fewer values than the device has controls gives 0 for the rest.
      const LONG v = o.control < state_.size() ? state_[o.control] : 0;
      if (o.kind == ControlKind::Button) {
        // A button fills one byte, with the high bit set while it is down; the other kinds fill
        // four.
        bytes[p.offset] = v ? 0x80 : 0;
        continue;
      }
      DWORD word = 0;
      switch (o.kind) {
        case ControlKind::AbsoluteAxis: word = static_cast<DWORD>(Scale(o, v)); break;
        case ControlKind::RelativeAxis: word = static_cast<DWORD>(v); break;
        // A negative hat value means centred and is reported as all bits set.
        case ControlKind::Pov: word = v < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(v); break;
        case ControlKind::Button: break;
      }
      std::memcpy(bytes + p.offset, &word, sizeof word);
    }
    return DI_OK;
  }

  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
    if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT))
      return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    if (HRESULT hr = Fault("IDirectInputDevice8A::SetDataFormat")) return hr;
    if (format->dwDataSize % 4 || (format->dwNumObjs && !format->rgodf)) return DIERR_INVALIDPARAM;
    // Collected separately and stored only after every entry has passed, so a refused format
    // leaves the earlier one in force.
    std::vector<Placed> placed;
    std::vector<bool> taken(objects_.size(), false);
    for (DWORD i = 0; i < format->dwNumObjs; ++i) {
      const DIOBJECTDATAFORMAT& f = format->rgodf[i];
      const size_t match = Match(f, taken);
      if (match == objects_.size()) {
        // An optional entry with no match is left out, and its bytes in the buffer stay zero.
        if (f.dwType & DIDFT_OPTIONAL) continue;
        return DIERR_INVALIDPARAM;
      }
      const bool button = objects_[match].kind == ControlKind::Button;
      const DWORD bytes = button ? 1 : 4;
      // Comparing the offset first keeps the subtraction from wrapping. In a 16-byte format an
      // axis at offset 14 has 2 bytes left and needs 4, so it is refused. Buttons alone may stand
      // at offsets that are not a multiple of 4.
      if (f.dwOfs > format->dwDataSize || format->dwDataSize - f.dwOfs < bytes || (!button && f.dwOfs % 4))
        return DIERR_INVALIDPARAM;
      // An object serves one entry only, so several entries asking for any button receive
      // different buttons.
      taken[match] = true;
      placed.push_back({f.dwOfs, match});
    }
    format_ = std::move(placed);
    dataSize_ = format->dwDataSize;
    formatSet_ = true;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    if (HRESULT hr = Fault("IDirectInputDevice8A::SetCooperativeLevel")) return hr;
    const bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
    const bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
    // Equal values mean that both flags of a pair are set or neither is; exactly one of each is
    // required.
    if (exclusive == nonExclusive || foreground == background) return DIERR_INVALIDPARAM;
    // Nonexclusive background access is the one combination that needs no window.
    if ((exclusive || foreground) && !IsWindow(hwnd)) return DIERR_INVALIDPARAM;
    if (exclusive && background && info_.type == DeviceType::Keyboard) return DIERR_UNSUPPORTED;
    if (acquired_) return DIERR_ACQUIRED;
    cooperative_ = flags;
    window_ = hwnd;
    return DI_OK;
  }

  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override {
    if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    FillInstance(info_, instance_, *instance);
    return DI_OK;
  }

  HRESULT CreateEffect(REFGUID guid, LPCDIEFFECT parameters, LPDIRECTINPUTEFFECT* out, IUnknown* outer) override {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_INVALIDPARAM;
    if (HRESULT hr = Fault("IDirectInputDevice8A::CreateEffect")) return hr;
    if (!info_.forceFeedback) return DIERR_UNSUPPORTED;
    if (!(guid == GUID_ConstantForce)) return DIERR_DEVICENOTREG;
    // With no parameters the effect is created empty, and Start refuses it until SetParameters
    // supplies axes.
    auto* effect = new Effect(this, guid);
    if (parameters) {
      const HRESULT hr = effect->Apply(parameters, DIEP_AXES | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_GAIN,
                                       true);
      if (FAILED(hr)) {
        // The effect is not yet in effects_, so it is deleted directly; nothing has to be
        // forgotten.
        delete effect;
        return hr;
      }
    }
    effects_.push_back(effect);
    *out = effect;
    return DI_OK;
  }

  HRESULT Poll() override {
    if (HRESULT hr = Fault("IDirectInputDevice8A::Poll")) return hr;
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (!Platform::Input::Attached(info_.id)) {
      Drop();
      return DIERR_INPUTLOST;
    }
    // Only joysticks report DI_OK; for keyboards and mice polling is a successful call without
    // effect.
    return info_.type == DeviceType::Joystick ? DI_OK : DI_NOEFFECT;
  }

  // What effects need of their device.
  bool ExclusivelyAcquired() const { return acquired_ && (cooperative_ & DISCL_EXCLUSIVE); }
  // Offsets are compared in the current data format, so effect axes must be given as the
  // application's own offsets once it has set a format.
  bool IsActuatorOffset(DWORD offset) const {
    for (size_t i = 0; i < objects_.size(); ++i)
      if ((objects_[i].typeBits & DIDFT_FFACTUATOR) && CurrentOffset(i) == offset) return true;
    return false;
  }
  size_t Actuators() const {
    return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(),
                                             [](const NativeObject& o) { return o.typeBits & DIDFT_FFACTUATOR; }));
  }
  // Effects are not added together. With magnitudes 3000 and 7000 playing, the device gets 7000,
  // and with none playing it gets 0.
  void Play() {
    LONG strongest = 0;
    for (Effect* e : effects_)
      if (e->Playing()) strongest = std::max(strongest, e->Magnitude());
    Platform::Input::SetForce(info_.id, strongest);
  }
  void Forget(Effect* effect) {
    std::erase(effects_, effect);
    // Worked out again without the removed effect, so its force does not linger while weaker ones
    // play on.
    Play();
  }

  static void FillInstance(const DeviceInfo& info, const GUID& guid, DIDEVICEINSTANCEA& out) {
    // The size is the caller's and is saved across the clearing, which would otherwise set it to
    // zero.
    const DWORD size = out.dwSize;
    out = DIDEVICEINSTANCEA{};
    out.dwSize = size;
    out.guidInstance = guid;
    out.guidProduct = MakeGuid(0x5E1D4000 + static_cast<DWORD>(info.type), 0x07);
    out.dwDevType = DevType(info.type);
    CopyName(out.tszInstanceName, info.name);
    CopyName(out.tszProductName, info.name);
    if (info.forceFeedback) out.guidFFDriver = MakeGuid(0x5E1D5001, 0x08);
    out.wUsagePage = 1;
    out.wUsage = info.type == DeviceType::Keyboard ? 6 : info.type == DeviceType::Mouse ? 2 : 4;
  }

 private:
  struct Placed {
    DWORD offset;   // in the application's buffer
    size_t object;  // index into objects_
  };

  // Maps the raw value linearly from the source limits to the range property, clamping it first.
  // For a source of 0 to 255 and a range of -1000 to 1000, 128 gives -1000 + 128 * 2000 / 255 = 3.
  // The products are 64 bits wide, because 65535 * 65535 already exceeds a LONG.
  static LONG Scale(const NativeObject& o, LONG v) {
    const long long span = static_cast<long long>(o.sourceHigh) - o.sourceLow;
    // A control without a usable source range would divide by zero below, so it rests at the low
    // end.
    if (span <= 0) return o.low;
    const long long clamped = std::clamp<long long>(v, o.sourceLow, o.sourceHigh);
    const long long range = static_cast<long long>(o.high) - o.low;
    return static_cast<LONG>(o.low + (clamped - o.sourceLow) * range / span);
  }

  DWORD CurrentOffset(size_t object) const {
    for (const Placed& p : format_)
      if (p.object == object) return p.offset;
    // An object that the application's format leaves out keeps its native offset.
    return objects_[object].offset;
  }

  NativeObject* Find(DWORD obj, DWORD how) {
    for (size_t i = 0; i < objects_.size(); ++i) {
      NativeObject& o = objects_[i];
      // The top byte holds flags such as DIDFT_FFACTUATOR. Masking it off lets an id match with or
      // without them.
      if (how == DIPH_BYID && (o.typeBits & 0x00FFFFFF) == (obj & 0x00FFFFFF)) return &o;
      if (how == DIPH_BYOFFSET && CurrentOffset(i) == obj) return &o;
    }
    return nullptr;
  }

  // The first free object a format entry asks for.
  size_t Match(const DIOBJECTDATAFORMAT& f, const std::vector<bool>& taken) const {
    // DIDFT_NODATA is removed because no object carries it and it would act as a filter. A null
    // GUID or an empty set of kinds filters nothing.
    const DWORD kinds = DIDFT_GETTYPE(f.dwType) & ~DIDFT_NODATA;
    const DWORD instance = f.dwType & DIDFT_INSTANCEMASK;
    for (size_t i = 0; i < objects_.size(); ++i) {
      const NativeObject& o = objects_[i];
      if (taken[i]) continue;
      if (f.pguid && !(*f.pguid == o.type)) continue;
      if (kinds && !(DIDFT_GETTYPE(o.typeBits) & kinds)) continue;
      if (instance != DIDFT_ANYINSTANCE && instance != (o.typeBits & DIDFT_INSTANCEMASK)) continue;
      if ((f.dwType & DIDFT_FFACTUATOR) && !(o.typeBits & DIDFT_FFACTUATOR)) continue;
      return i;
    }
    return objects_.size();
  }

  void ReleaseExclusive() {
    auto& owners = ExclusiveOwners();
    auto it = owners.find(info_.id);
    // The entry may belong to another Device for the same hardware, so it is erased only if it is
    // this one's.
    if (it != owners.end() && it->second == this) owners.erase(it);
  }

  // Unacquired: the device's effects stop.
  void Drop() {
    acquired_ = false;
    ReleaseExclusive();
    bool any = false;
    // Playing is read before Halt clears it, and the comma makes Halt run for every effect, even
    // once any is true.
    for (Effect* e : effects_) any = any || e->Playing(), e->Halt();
    if (any) Platform::Input::SetForce(info_.id, 0);
  }

  DeviceInfo info_;
  GUID instance_;
  std::vector<NativeObject> objects_;
  std::vector<Placed> format_;
  // Zero until a format is set; GetDeviceState is not reachable before then, as Acquire requires
  // formatSet_.
  DWORD dataSize_ = 0;
  bool formatSet_ = false;
  bool acquired_ = false;
  // The starting level is the one that needs no window, so a device can be acquired without
  // SetCooperativeLevel.
  DWORD cooperative_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  HWND window_ = nullptr;
  bool autoCenter_ = true;
  std::vector<Effect*> effects_;
  DeviceState state_;
};

void Effect::LastReleased() {
  // A detached effect has no device left to tell. Otherwise it must leave the device's list before
  // it is deleted, or Play would use a dead pointer.
  if (device_) device_->Forget(this);
  delete this;
}

LONG Effect::Magnitude() const {
  // The sign is dropped and the gain applied as a share of DI_FFNOMINALMAX, 10000: magnitude -8000
  // with gain 5000 gives 4000. Widening first lets even the lowest LONG be negated.
  const long long m = std::abs(static_cast<long long>(magnitude_)) * gain_ / DI_FFNOMINALMAX;
  return static_cast<LONG>(std::min<long long>(m, DI_FFNOMINALMAX));
}

// Everything is checked before anything is stored, so a refused call leaves the effect as it was.
// Only the parts named in flags are read.
HRESULT Effect::Apply(LPCDIEFFECT effect, DWORD flags, bool creating) {
  if (!effect || effect->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
  if (!device_) return DIERR_NOTINITIALIZED;
  // Works on a copy, so that an axis refused in the loop below does not disturb the axes in use.
  std::vector<DWORD> axes = axes_;
  if (flags & DIEP_AXES) {
    if (!effect->cAxes || !effect->rgdwAxes || effect->cAxes > device_->Actuators()) return DIERR_INVALIDPARAM;
    if (!(effect->dwFlags & DIEFF_OBJECTOFFSETS)) return DIERR_INVALIDPARAM;
    axes.assign(effect->rgdwAxes, effect->rgdwAxes + effect->cAxes);
    for (DWORD a : axes)
      if (!device_->IsActuatorOffset(a)) return DIERR_INVALIDPARAM;
  }
  if ((flags & DIEP_DIRECTION) && effect->cAxes && !effect->rglDirection) return DIERR_INVALIDPARAM;
  if (flags & DIEP_TYPESPECIFICPARAMS) {
    if (effect->cbTypeSpecificParams != sizeof(DICONSTANTFORCE) || !effect->lpvTypeSpecificParams)
      return DIERR_INVALIDPARAM;
  }
  axes_ = std::move(axes);
  if (flags & DIEP_DIRECTION) directions_.assign(effect->rglDirection, effect->rglDirection + effect->cAxes);
  if (flags & DIEP_TYPESPECIFICPARAMS)
    magnitude_ = static_cast<const DICONSTANTFORCE*>(effect->lpvTypeSpecificParams)->lMagnitude;
  // A gain above the maximum is cut to it on creation but ignored later: 20000 becomes 10000 for a
  // new effect and leaves an existing one's gain alone.
  if ((flags & DIEP_GAIN) && (creating || effect->dwGain <= DI_FFNOMINALMAX))
    gain_ = std::min(effect->dwGain, DI_FFNOMINALMAX);
  // A playing effect passes its new strength on at once.
  if (playing_) device_->Play();
  return DI_OK;
}

HRESULT Effect::SetParameters(LPCDIEFFECT effect, DWORD flags) {
  if (HRESULT hr = Fault("IDirectInputEffect::SetParameters")) return hr;
  const HRESULT hr = Apply(effect, flags, false);
  if (FAILED(hr)) return hr;
  // The new parameters stay stored even if this start fails.
  if (flags & DIEP_START) return Start(1, 0);
  return DI_OK;
}

HRESULT Effect::Start(DWORD, DWORD) {
  if (HRESULT hr = Fault("IDirectInputEffect::Start")) return hr;
  if (!device_) return DIERR_NOTINITIALIZED;
  // Force needs an exclusive acquisition, so an application has to choose that level and acquire
  // the device before starting an effect.
  if (!device_->ExclusivelyAcquired()) return DIERR_NOTEXCLUSIVEACQUIRED;
  if (axes_.empty()) return DIERR_INCOMPLETEEFFECT;
  playing_ = true;
  device_->Play();
  return DI_OK;
}

HRESULT Effect::Stop() {
  if (!device_) return DIERR_NOTINITIALIZED;
  if (!device_->ExclusivelyAcquired()) return DIERR_NOTEXCLUSIVEACQUIRED;
  playing_ = false;
  // The force is worked out afresh, so other effects on the device keep playing.
  device_->Play();
  return DI_OK;
}

class DirectInput final : public ComObject<IDirectInput8A, IID_IDirectInput8A> {
 public:
  HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* out, IUnknown* outer) override {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOINTERFACE;
    if (HRESULT hr = Fault("IDirectInput8A::CreateDevice")) return hr;
    for (const auto& [guid, info] : Listed())
      if (guid == instance) {
        *out = new Device(info, guid);
        return DI_OK;
      }
    return DIERR_DEVICENOTREG;
  }

  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    if (HRESULT hr = Fault("IDirectInput8A::EnumDevices")) return hr;
    for (const auto& [guid, info] : Listed()) {
      if (!InClass(info, devType)) continue;
      if ((flags & DIEDFL_FORCEFEEDBACK) && !info.forceFeedback) continue;
      DIDEVICEINSTANCEA instance{};
      instance.dwSize = sizeof instance;
      Device::FillInstance(info, guid, instance);
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  HRESULT GetDeviceStatus(REFGUID instance) override {
    for (const auto& [guid, info] : Listed())
      if (guid == instance) return DI_OK;
    // Also a success code, so callers must compare with DI_OK to learn whether the device is
    // attached.
    return DI_NOEFFECT;
  }

 private:
  static bool InClass(const DeviceInfo& info, DWORD devType) {
    switch (devType) {
      case DI8DEVCLASS_ALL:
      case DI8DEVCLASS_DEVICE: return true;
      case DI8DEVCLASS_POINTER: return info.type == DeviceType::Mouse;
      case DI8DEVCLASS_KEYBOARD: return info.type == DeviceType::Keyboard;
      case DI8DEVCLASS_GAMECTRL: return info.type == DeviceType::Joystick;
      // Other values are taken as a device type; the subtype in the higher byte is ignored.
      default: return (DevType(info.type) & 0xFF) == (devType & 0xFF);
    }
  }

  // Pairs each host device with its GUID, afresh on every call. The system GUIDs go to the first
  // keyboard and the first mouse in the host's order, so they can pass to another device when that
  // order changes.
  static std::vector<std::pair<GUID, DeviceInfo>> Listed() {
    std::vector<std::pair<GUID, DeviceInfo>> listed;
    bool keyboard = false, mouse = false;
    for (const DeviceInfo& d : Platform::Input::Devices()) {
      // A joystick picks the mouse flag here, but isFirst is false for it and the flag stays
      // untouched.
      bool& first = d.type == DeviceType::Keyboard ? keyboard : mouse;
      const bool isFirst = d.type != DeviceType::Joystick && !first;
      if (isFirst) first = true;
      listed.emplace_back(InstanceGuid(d, isFirst), d);
    }
    return listed;
  }
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID* out, IUnknown* outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Versions newer than DIRECTINPUT_VERSION are accepted; only older ones are refused.
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (!(iid == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  if (outer) return DIERR_NOINTERFACE;
  if (HRESULT hr = Fault("DirectInput8Create")) return hr;
  *out = static_cast<IDirectInput8A*>(new DirectInput());
  return DI_OK;
}
