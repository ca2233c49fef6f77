// The DirectDraw objects alive, for the layer's own use and its test control.
#pragma once

namespace Platform::Internal {

// Every surface of every DirectDraw object is lost (DDERR_SURFACELOST to Lock
// and Flip until it is restored), as when the display mode is taken away.
void LoseDirectDrawSurfaces();
int LiveDirectDrawObjects();

}  // namespace Platform::Internal
