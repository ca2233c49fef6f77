#include "devices/InputPresses.h"

namespace Ostra {

void ForgetPresses(OsInput& input) {
  if (!input.IsInitialized()) return;
  const std::uint32_t count = input.VKeyCount();
  // A key holds at most two one-shots (a new press and an earlier tap); each
  // query takes one.
  for (std::uint32_t key = 1; key < count; ++key)
    for (int taken = 0; taken < 2 && input.ReleasedVKeyPressed(key); ++taken) {
    }
}

}  // namespace Ostra
