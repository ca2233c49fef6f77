// The render frame: an event handler for render-frame events that is also a
// service. Handlers added to it receive the events queued or sent to it.
#pragma once

#include <cstdint>

#include "core/EventHandler.h"
#include "core/Service.h"

namespace Vek {

// One render-frame event, copied whole into the handler's queue.
struct tRenderFrameEvent {
  std::int32_t type = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t param = 0;
};

class RenderFrame : public EventHandler<tRenderFrameEvent>, public Vek::Service::Service {};

}  // namespace Vek
