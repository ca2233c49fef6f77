// The headless host: virtual devices that tests drive and read back.
#pragma once

#include "platform/host/Host.h"

namespace Platform::Host {

class Headless final : public IHost {
 public:
  const char* Name() const override { return "headless"; }
};

// The current host when it is the headless one, else null.
Headless* CurrentHeadless();

}  // namespace Platform::Host
