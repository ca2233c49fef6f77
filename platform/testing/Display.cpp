#include "platform/testing/Display.h"

#include "platform/host/Headless.h"
#include "platform/internal/Display.h"

namespace Platform::Test {

void ResetDisplay() {
  Display::DisplayState& s = Display::TheDisplay();
  s.settings = s.started;
  s.windows.clear();
  s.topLevel.clear();
  s.fullscreen = Display::Fullscreen();
  s.cursorShown = -1;
  s.workDue = false;
}

std::vector<HostPicture> HostPictures() {
  std::vector<HostPicture> pictures;
  for (const Host::HeadlessPicture& kept : Host::TheHeadlessDisplay().pictures) {
    HostPicture& picture = pictures.emplace_back();
    picture.window = kept.window;
    picture.fullscreen = kept.fullscreen;
    picture.width = kept.width;
    picture.height = kept.height;
    for (const Host::RowSpan& span : kept.rows) picture.rows.push_back({span.top, span.bottom});
  }
  return pictures;
}

}  // namespace Platform::Test
