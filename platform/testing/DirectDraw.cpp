/*
 * Raises the shared DirectDraw loss count and reads its live object count for tests.
 */
#include "platform/testing/DirectDraw.h"

#include "platform/internal/DirectDrawObjects.h"

namespace Platform::DirectDrawTest {

void LoseSurfaces() { ++Internal::TheDirectDraw().losses; }

int LiveObjects() { return Internal::TheDirectDraw().liveObjects; }

}  // namespace Platform::DirectDrawTest
