// The shell's tests run on the headless host, also when started by hand.
#include <cstdlib>

namespace {
const bool headless = [] { return setenv("PELVORA_HOST", "headless", 1) == 0; }();
}  // namespace
