#include <cstdio>

#include "core/Core.h"

int main() {
  Vek::string text("pelvora");
  text += Vek::string(" ok");
  // The window service comes with the core alone, as both frameworks take it.
  Ostra::Win32Window window;
  const bool registered = Vek::Service::Environment::Instance()->GetService("Window") ==
                          static_cast<Vek::IService*>(&window);
  std::printf("%s\n", text.CStr());
  return text.Length() == 10 && registered ? 0 : 1;
}
