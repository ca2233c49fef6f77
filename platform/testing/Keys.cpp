/*
 * Gives both key tables, physical and queued, fresh state with nothing carried over.
 */
#include "platform/testing/Keys.h"

#include "platform/internal/KeyState.h"

namespace Platform::Test {

void ResetKeyState() {
  Windows::Physical() = Windows::KeyTable();
  Windows::Queued() = Windows::KeyTable();
}

}  // namespace Platform::Test
