// Waiting for the display server's next word without SDL's event pumps: on
// X11 the SDL host waits on the connection that SDL's windows share, which
// costs a wait and nothing more, where SDL's own wait for events reads the
// machine's events (and its devices') as it begins and ends. Only the SDL
// host uses it. X11's headers stay in the one file that needs them.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace Platform::Host {

// The connection of SDL's windows to the display server, where it is one
// the host can wait on (X11); unknown otherwise.
struct DisplayConnection {
  void* display = nullptr;  // the X display
  int file = -1;            // its socket

  bool Known() const { return file >= 0; }
};

// The connection `window` shows through.
DisplayConnection DisplayConnectionOf(SDL_Window* window);

// How a wait on the connection ended.
enum class DisplayWait {
  Woken,   // the connection has something, or the client library holds
           // events it read already (for SDL's next pump), or a signal came
  TimeUp,  // nothing came
  Failed,  // the connection cannot be waited on
};

// Waits until the connection has something to read, for `ns` nanoseconds
// at most.
DisplayWait WaitOnDisplay(const DisplayConnection& connection, std::uint64_t ns);

}  // namespace Platform::Host
