// Dropping what an input service still holds for its one-shot queries, for a
// program that moves to another screen: a press made for the screen before
// must not act in the next one.
#pragma once

#include "devices/OsInput.h"

namespace Ostra {

// Takes every pending one-shot press and tap of every virtual key and drops
// them: the one-shot query of any key then answers false until the key goes
// down anew. Keys held now stay held for `KeyPressed`; a held key is not
// reported again until it has been let go and pressed. Works through the
// service's own queries, so any input service will do; nothing when it is
// not initialised.
void ForgetPresses(OsInput& input);

}  // namespace Ostra
