// The start of the platform layer. A program calls Platform::Start once,
// before it makes windows or asks the screen: it creates the host, which
// answers the desktop and its modes from then on. No other call starts a
// host; before the start the layer works without a display (the machine's
// clock, nothing shown).
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Creates the host: `host` names it ("sdl", "headless"); empty takes the
// environment setting PELVORA_HOST, and without it the real host where the
// program has it, else the headless one. The real host is the SDL host, a
// library of its own (Pelvora::sdlhost): only a program that links it has it.
// False when the host cannot start, the program lacks the host asked for,
// or the name is unknown: why is written to standard error and to the
// layer's log and kept in StartError(); the program should then end with a
// non-zero code.
// The headless host then begins the run that an input script drives when
// PELVORA_SCRIPT names one; a script it cannot play fails the start the same
// way. A failed start leaves nothing started, so a later call tries again.
// Starting again answers whether the host asked for is the one running.
bool Start(std::string_view host = {});
// Whether Start has created a host.
bool Started();
// Why the last Start failed (empty when it did not).
const std::string& StartError();

}  // namespace Platform
