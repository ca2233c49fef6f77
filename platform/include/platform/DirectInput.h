// DirectInput 8: keyboards, mice and game controllers as COM-style objects,
// read from the host's input devices (platform/internal/InputDevices.h).
//
// The native data format of each device gives every object one slot: a
// keyboard key lies at its scan-code number, the mouse's axes at 0, 4 and 8
// and its buttons from 12 on, a game controller's axes, hats and buttons one
// 32-bit word each in that order. An application's data format places any of
// them where it likes; buttons fill one byte (0x80 while down), axes and hats
// a 32-bit value.
#pragma once

#include "platform/Unknown.h"
#include "platform/Window.h"

// Results.
inline constexpr HRESULT DI_OK = S_OK;
// This and DI_DOWNLOADSKIPPED are successes (not negative), so a test for failure lets them
// through; compare with DI_OK where the difference matters.
inline constexpr HRESULT DI_NOEFFECT = S_FALSE;
inline constexpr HRESULT DI_DOWNLOADSKIPPED = 3;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DIERR_GENERIC = E_FAIL;
inline constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
// Values beginning with 0x8007 carry a Win32 error in the low 16 bits: 0x80070015 holds 0x15 = 21,
// ERROR_NOT_READY. The cast turns the unsigned literal, too large for a positive HRESULT, into the
// negative value that marks failure.
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
inline constexpr HRESULT DIERR_BADDRIVERVER = static_cast<HRESULT>(0x80070077u);
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
inline constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);
inline constexpr HRESULT DIERR_NOTEXCLUSIVEACQUIRED = static_cast<HRESULT>(0x80040205u);
inline constexpr HRESULT DIERR_INCOMPLETEEFFECT = static_cast<HRESULT>(0x80040206u);
inline constexpr HRESULT DIERR_NOTDOWNLOADED = static_cast<HRESULT>(0x80040203u);

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Device classes for EnumDevices and device types (low byte of dwDevType).
inline constexpr DWORD DI8DEVCLASS_ALL = 0;
// Classes 0 to 4 and the device types from 0x12 on do not overlap, so one devType argument can
// carry either and still tell them apart.
inline constexpr DWORD DI8DEVCLASS_DEVICE = 1;
inline constexpr DWORD DI8DEVCLASS_POINTER = 2;
inline constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
inline constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
inline constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
inline constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
inline constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
// Lies above the low byte, so mask a dwDevType before comparing it: 0x00010014 & 0xFF is 0x14, a
// joystick.
inline constexpr DWORD DIDEVTYPE_HID = 0x00010000;
inline constexpr DWORD DIEDFL_ALLDEVICES = 0x00000000;
inline constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;
inline constexpr DWORD DIEDFL_FORCEFEEDBACK = 0x00000100;

inline constexpr BOOL DIENUM_STOP = 0;
inline constexpr BOOL DIENUM_CONTINUE = 1;

// Object types: the kind in the low byte, the instance in bits 8 to 23.
inline constexpr DWORD DIDFT_ALL = 0x00000000;
inline constexpr DWORD DIDFT_RELAXIS = 0x00000001;
inline constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
// The union of the two axis kinds (1 | 2), as DIDFT_BUTTON is of the two button kinds (4 | 8). A
// single kind matches by a non-zero &, not by ==: 0x02 & 0x03 is 0x02.
inline constexpr DWORD DIDFT_AXIS = 0x00000003;
inline constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
inline constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
inline constexpr DWORD DIDFT_BUTTON = 0x0000000C;
inline constexpr DWORD DIDFT_POV = 0x00000010;
inline constexpr DWORD DIDFT_COLLECTION = 0x00000040;
inline constexpr DWORD DIDFT_NODATA = 0x00000080;
inline constexpr DWORD DIDFT_ANYINSTANCE = 0x00FFFF00;
inline constexpr DWORD DIDFT_INSTANCEMASK = DIDFT_ANYINSTANCE;
inline constexpr DWORD DIDFT_FFACTUATOR = 0x01000000;
inline constexpr DWORD DIDFT_OPTIONAL = 0x80000000;
// n has to fit in 16 bits. DIDFT_MAKEINSTANCE(5) | DIDFT_PSHBUTTON is 0x0500 | 0x04 = 0x0504, from
// which DIDFT_GETTYPE gives 4 and DIDFT_GETINSTANCE 5; n = 0x10000 would become 0x01000000, the
// bit of DIDFT_FFACTUATOR.
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) { return n << 8; }
constexpr DWORD DIDFT_GETTYPE(DWORD t) { return t & 0xFF; }
// The mask removes what the shift brings down from bits 24 to 31, so DIDFT_OPTIONAL and
// DIDFT_FFACTUATOR do not show up in the instance.
constexpr DWORD DIDFT_GETINSTANCE(DWORD t) { return (t >> 8) & 0xFFFF; }

// Object flags.
inline constexpr DWORD DIDOI_FFACTUATOR = 0x00000001;

// Cooperative levels.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
// A level takes one bit of this pair and one of the pair below: NONEXCLUSIVE | BACKGROUND is 0x02
// | 0x08 = 0x0A.
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
inline constexpr DWORD DISCL_FOREGROUND = 0x00000004;
inline constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// Property headers.
inline constexpr DWORD DIPH_DEVICE = 0;
// dwHow tells how dwObj is read: as an offset in the data format here, as an object's dwType with
// DIPH_BYID, and with DIPH_DEVICE as 0, for the device as a whole.
inline constexpr DWORD DIPH_BYOFFSET = 1;
inline constexpr DWORD DIPH_BYID = 2;
inline constexpr DWORD DIPROPAUTOCENTER_OFF = 0;
inline constexpr DWORD DIPROPAUTOCENTER_ON = 1;
inline constexpr LONG DIPROPRANGE_NOMIN = static_cast<LONG>(0x80000000u);
inline constexpr LONG DIPROPRANGE_NOMAX = 0x7FFFFFFF;

// Effects.
inline constexpr DWORD DI_FFNOMINALMAX = 10000;
// This and the next flag choose how DIEFFECT's rgdwAxes is read, as object identifiers or as
// offsets in the data format. The three coordinate flags after them do the same for rglDirection.
inline constexpr DWORD DIEFF_OBJECTIDS = 0x00000001;
inline constexpr DWORD DIEFF_OBJECTOFFSETS = 0x00000002;
inline constexpr DWORD DIEFF_CARTESIAN = 0x00000010;
inline constexpr DWORD DIEFF_POLAR = 0x00000020;
inline constexpr DWORD DIEFF_SPHERICAL = 0x00000040;
// All bits are set because 0 is a possible offset of a button and so could not mean "no trigger".
inline constexpr DWORD DIEB_NOTRIGGER = 0xFFFFFFFFu;
// The DIEP bits name the members of DIEFFECT that SetParameters is to take. DIEP_GAIN |
// DIEP_TYPESPECIFICPARAMS = 0x104 changes the strength and leaves the duration as it was.
inline constexpr DWORD DIEP_DURATION = 0x00000001;
inline constexpr DWORD DIEP_SAMPLEPERIOD = 0x00000002;
inline constexpr DWORD DIEP_GAIN = 0x00000004;
inline constexpr DWORD DIEP_TRIGGERBUTTON = 0x00000008;
inline constexpr DWORD DIEP_TRIGGERREPEATINTERVAL = 0x00000010;
inline constexpr DWORD DIEP_AXES = 0x00000020;
inline constexpr DWORD DIEP_DIRECTION = 0x00000040;
inline constexpr DWORD DIEP_ENVELOPE = 0x00000080;
inline constexpr DWORD DIEP_TYPESPECIFICPARAMS = 0x00000100;
inline constexpr DWORD DIEP_STARTDELAY = 0x00000200;
inline constexpr DWORD DIEP_START = 0x20000000;
inline constexpr DWORD DIES_SOLO = 0x00000001;
inline constexpr DWORD DIES_NODOWNLOAD = 0x80000000u;

// Interface, object-type, property and effect identifiers.
inline constexpr IID IID_IDirectInput8A = {0x5E1D1A01,
                                           0x7C3B,
                                           0x4A21,
                                           {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x01}};
inline constexpr IID IID_IDirectInputDevice8A = {0x5E1D1A02,
                                                 0x7C3B,
                                                 0x4A21,
                                                 {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x01}};
inline constexpr IID IID_IDirectInputEffect = {0x5E1D1A03,
                                               0x7C3B,
                                               0x4A21,
                                               {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x01}};
// Within a group the identifiers differ in their first number, and the last byte separates the
// groups: 2 for object types, 3 for system devices, 4 for the effect, 5 for properties. A new one
// needs a first number its group does not use yet.
inline constexpr GUID GUID_XAxis = {0x5E1D1B01, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_YAxis = {0x5E1D1B02, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_ZAxis = {0x5E1D1B03, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_RxAxis = {0x5E1D1B04, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_RyAxis = {0x5E1D1B05, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_RzAxis = {0x5E1D1B06, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_Slider = {0x5E1D1B07, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_Button = {0x5E1D1B08, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_Key = {0x5E1D1B09, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_POV = {0x5E1D1B0A, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x02}};
inline constexpr GUID GUID_SysKeyboard = {0x5E1D1C01, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x03}};
inline constexpr GUID GUID_SysMouse = {0x5E1D1C02, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x03}};
inline constexpr GUID GUID_ConstantForce = {0x5E1D1D01,
                                            0x7C3B,
                                            0x4A21,
                                            {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x04}};
inline constexpr GUID DIPROP_RANGE = {0x5E1D1E01, 0x7C3B, 0x4A21, {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x05}};
inline constexpr GUID DIPROP_AUTOCENTER = {0x5E1D1E02,
                                           0x7C3B,
                                           0x4A21,
                                           {0x9B, 0x10, 0x50, 0x45, 0x4C, 0x56, 0x49, 0x05}};
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline constexpr int kDiNameLength = 260;

struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[kDiNameLength];
  CHAR tszProductName[kDiNameLength];
  GUID guidFFDriver;  // all zero for a device without force feedback
  WORD wUsagePage;
  WORD wUsage;
};
using LPCDIDEVICEINSTANCEA = const DIDEVICEINSTANCEA*;

struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;  // in the device's current data format
  // Kind and instance packed as DIDFT_MAKEINSTANCE does it, so the value can serve as dwObj with
  // DIPH_BYID.
  DWORD dwType;
  DWORD dwFlags;
  CHAR tszName[kDiNameLength];
  DWORD dwFFMaxForce;
  DWORD dwFFForceResolution;
};
using LPCDIDEVICEOBJECTINSTANCEA = const DIDEVICEOBJECTINSTANCEA*;

// One request within a data format: an object that fits pguid and dwType is placed at dwOfs in the
// application's structure. With DIDFT_OPTIONAL in dwType, a device that lacks such an object is
// still accepted.
struct DIOBJECTDATAFORMAT {
  const GUID* pguid;  // null: any
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
};
using LPDIOBJECTDATAFORMAT = DIOBJECTDATAFORMAT*;

// dwObjSize is sizeof(DIOBJECTDATAFORMAT), the step through rgodf; dwDataSize is the size of the
// application's own structure, the same size GetDeviceState is later given. Each object's dwOfs
// has to lie inside it.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;  // a multiple of 4
  DWORD dwNumObjs;
  LPDIOBJECTDATAFORMAT rgodf;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

// Stands first in DIPROPDWORD and DIPROPRANGE, so a pointer to it also points to the whole
// structure. dwSize covers the whole and dwHeaderSize this part: 24 and 16 for DIPROPRANGE, 20 and
// 16 for DIPROPDWORD.
struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
using LPDIPROPHEADER = DIPROPHEADER*;
using LPCDIPROPHEADER = const DIPROPHEADER*;

struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};

struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};

struct DIENVELOPE {
  DWORD dwSize;
  DWORD dwAttackLevel;
  DWORD dwAttackTime;
  DWORD dwFadeLevel;
  DWORD dwFadeTime;
};

struct DICONSTANTFORCE {
  LONG lMagnitude;
};

// cAxes counts the elements of both rgdwAxes and rglDirection, so the two arrays need the same
// length. Times are in microseconds: half a second is 500000. For a constant force
// lpvTypeSpecificParams points to a DICONSTANTFORCE and cbTypeSpecificParams is its size, 4.
struct DIEFFECT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDuration;
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  DWORD cAxes;
  LPDWORD rgdwAxes;
  LPLONG rglDirection;
  DIENVELOPE* lpEnvelope;
  DWORD cbTypeSpecificParams;
  LPVOID lpvTypeSpecificParams;
  DWORD dwStartDelay;
};
using LPCDIEFFECT = const DIEFFECT*;

class IDirectInputEffect : public IUnknown {
 public:
  virtual HRESULT GetEffectGuid(GUID* guid) = 0;
  virtual HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) = 0;
  virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
};
using LPDIRECTINPUTEFFECT = IDirectInputEffect*;

using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context);
using LPDIENUMDEVICESCALLBACKA = BOOL (*)(LPCDIDEVICEINSTANCEA device, LPVOID context);

// SetDataFormat and SetCooperativeLevel come while the device is not acquired, then Acquire, then
// Poll and GetDeviceState for each read. When a read answers DIERR_INPUTLOST or DIERR_NOTACQUIRED,
// the device has to be acquired again before the next one.
class IDirectInputDevice8A : public IUnknown {
 public:
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID context, DWORD flags) = 0;
  virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
  virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) = 0;
  virtual HRESULT CreateEffect(REFGUID effect, LPCDIEFFECT parameters, LPDIRECTINPUTEFFECT* out, IUnknown* outer) = 0;
  virtual HRESULT Poll() = 0;
};
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;

class IDirectInput8A : public IUnknown {
 public:
  virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* out, IUnknown* outer) = 0;
  // The callback steers the walk by its answer, DIENUM_STOP ending it early; context reaches it
  // unchanged, which is how it hands a chosen guidInstance back for CreateDevice.
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(REFGUID instance) = 0;
};
using LPDIRECTINPUT8A = IDirectInput8A*;

// Creates the DirectInput object. Fails with DIERR_INVALIDPARAM without an
// out pointer, DIERR_OLDDIRECTINPUTVERSION for a version before 0x0800 and
// DIERR_NOINTERFACE for an interface other than IID_IDirectInput8A.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, IUnknown* outer);
