// The start of a demo of the SDL host. Without the host there is no window to
// show; the program still builds whole, so that variant keeps compiling, and
// it ends with the code by which its driver script skips.
#pragma once

#include <cstdio>

namespace E2E {

inline constexpr int kSkipped = 77;

// Whether the demo was built without the SDL host; it then says so, as NAME.
inline bool BuiltWithoutSdl(const char* name) {
  if (PELVORA_E2E_WITH_SDL) return false;
  std::fprintf(stderr, "%s: built without the SDL host\n", name);
  return true;
}

}  // namespace E2E
