#include "platform/host/Headless.h"

namespace Platform::Host {

Headless* CurrentHeadless() { return dynamic_cast<Headless*>(&Current()); }

}  // namespace Platform::Host
