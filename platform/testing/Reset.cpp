#include "platform/testing/Reset.h"

#include "platform/internal/Reset.h"
#include "platform/testing/MessageBoxes.h"

namespace Platform::Test {

void ResetLayer() {
  Internal::ResetLayer();
  MessageBoxes().clear();
}

}  // namespace Platform::Test
