// The SDL host's record of SDL's failures in the layer's log.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/internal/Log.h"

namespace Platform::Host {

// Logs what SDL says about a call that failed.
inline void LogSdlError(const char* call) { Internal::Log(std::string("SDL: ") + call + " failed: " + SDL_GetError()); }

}  // namespace Platform::Host
