// Starts the platform layer on the host PELVORA_HOST names, the SDL host
// when it is unset. Exit code 0 when it starts; the reason on stderr
// otherwise.
#include <cstdio>

#include "platform/Start.h"

int main() {
  if (!Platform::Start()) return 1;
  std::printf("started\n");
  return 0;
}
