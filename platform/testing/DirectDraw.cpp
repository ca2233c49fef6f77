#include "platform/testing/DirectDraw.h"

#include "platform/internal/DirectDrawObjects.h"

namespace Platform::DirectDrawTest {

void LoseSurfaces() { Internal::LoseDirectDrawSurfaces(); }

int LiveObjects() { return Internal::LiveDirectDrawObjects(); }

}  // namespace Platform::DirectDrawTest
