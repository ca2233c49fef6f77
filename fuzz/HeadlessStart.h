// The start of a fuzz target that needs the layer on the headless host and
// nothing more: included by the target's file alone, whose build gives the
// entry point a name of the target's own, as it does LLVMFuzzerTestOneInput.
#pragma once

#include "platform/Start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Platform::Start("headless");
  return 0;
}
