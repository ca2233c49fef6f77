// The real host over SDL2: each top-level window with a picture is shown in an
// SDL window with its title, the picture scaled to the window; DirectDraw's
// full-screen mode uses SDL's desktop full-screen with the mode as the logical
// size. SDL's events become host events in PumpEvents.
#pragma once

#include <string>

#include "platform/host/Host.h"

namespace Platform::Host {

// The SDL host, or null with why (SDL's own message) when SDL is not built in
// or its video cannot start, or when the only video driver that starts shows
// nothing (offscreen, dummy) and SDL_VIDEODRIVER does not name it.
IHost* CreateSdlHost(std::string& why);

}  // namespace Platform::Host

namespace Platform::Host {
// Whether this build has the SDL host.
extern const bool kSdlBuilt;
}  // namespace Platform::Host
