/*
 * Finds the X11 connection behind an SDL window and sleeps on its socket; with another video
 * driver the connection stays unknown, and the wait answers Failed at once.
 */
#include "platform/host/sdl/SdlDisplayWait.h"

#include <SDL.h>

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/host/Host.h"

#include <SDL_syswm.h>

namespace Platform::Host {

DisplayConnection DisplayConnectionOf(SDL_Window* window) {
  DisplayConnection connection;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout it may fill, so it has to be set before the query.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display) {
    connection.display = info.info.x11.display;
    connection.file = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return connection;
}

DisplayWait WaitOnDisplay(const DisplayConnection& connection, std::uint64_t ns) {
  if (!connection.Known()) return DisplayWait::Failed;
#if defined(SDL_VIDEO_DRIVER_X11)
  // Events already in Xlib's queue no longer make the socket readable, so a poll alone could sleep
  // past them.
  if (QLength(static_cast<Display*>(connection.display)) > 0) return DisplayWait::Woken;
#endif
  const auto second = static_cast<std::uint64_t>(kNsPerSecond);
  const timespec timeout{static_cast<time_t>(ns / second), static_cast<long>(ns % second)};
  pollfd watched{connection.file, POLLIN, 0};
  const int ready = ppoll(&watched, 1, &timeout, nullptr);
  if (ready > 0 || (ready < 0 && errno == EINTR)) return DisplayWait::Woken;
  return ready == 0 ? DisplayWait::TimeUp : DisplayWait::Failed;
}

}  // namespace Platform::Host
