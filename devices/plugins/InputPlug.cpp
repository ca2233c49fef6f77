// The input plug-in: an input service over DirectInput, one per loaded
// library. The service's code lives in the program that loads the library
// (see pelvora_plugin_host in cmake/PelvoraPlugins.cmake).
#include "devices/DXInput.h"

extern "C" __attribute__((visibility("default"))) Ostra::OsInput* GetInterface() {
  static Ostra::CDXInput input;
  return &input;
}
