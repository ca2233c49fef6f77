/*
 * Hands a test's request to begin a scripted run to the layer, and returns its answer.
 */
#include "platform/testing/ScriptedRun.h"

#include "platform/internal/ScriptedRun.h"

namespace Platform::Test {

bool BeginScriptedRun() { return ScriptedRun::Begin(); }

}  // namespace Platform::Test
