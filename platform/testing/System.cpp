#include "platform/testing/System.h"

#include "platform/internal/Reset.h"

namespace Platform::System {

void ResetFacts() { Internal::ResetSystemFacts(); }

}  // namespace Platform::System
