#include "platform/testing/Display.h"

#include "platform/host/Headless.h"

namespace Platform::Test {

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

std::vector<std::uint32_t> HostShows(HWND window, bool fullscreen) {
  const auto& shown = Host::TheHeadlessDisplay().shown;
  const auto it = shown.find({window, fullscreen});
  return it == shown.end() ? std::vector<std::uint32_t>() : it->second.pixels;
}

}  // namespace Platform::Test
