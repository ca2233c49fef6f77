// The base of the COM-style objects of the layer (DirectDraw and the others):
// reference counting and interface queries. Objects are made by the layer's
// creation functions and destroyed by their last Release, never by delete.
#pragma once

#include "platform/Types.h"

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
