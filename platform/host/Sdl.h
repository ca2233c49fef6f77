// The real host over SDL2: each top-level window with a picture is shown in an
// SDL window with its title, the picture scaled to the window; DirectDraw's
// full-screen mode uses SDL's desktop full-screen with the mode as the logical
// size. SDL's events become window messages in PumpEvents.
#pragma once

#include "platform/host/Host.h"

namespace Platform::Host {

// The SDL host, or null when SDL is not built in or has no video device.
IHost* CreateSdlHost();

}  // namespace Platform::Host
