// Test control of DirectDraw objects.
#pragma once

namespace Platform::DirectDrawTest {

// Every surface of every DirectDraw object answers DDERR_SURFACELOST to Lock
// and Flip until it is restored.
void LoseSurfaces();
// Number of DirectDraw objects alive.
int LiveObjects();

}  // namespace Platform::DirectDrawTest
