#include "platform/testing/Reset.h"

#include "platform/internal/Reset.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/Shell.h"

namespace Platform::Test {

void ResetLayer() {
  Internal::ResetLayer();
  MessageBoxes().clear();
  FolderRequests().clear();
}

}  // namespace Platform::Test
