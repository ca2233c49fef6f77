#include "platform/testing/Keys.h"

#include "platform/internal/Reset.h"

namespace Platform::Test {

void ResetKeyState() { Internal::ResetKeys(); }

}  // namespace Platform::Test
