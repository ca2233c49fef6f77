// The sound plug-in: the DirectSound sound service of the program that loads
// it. Its code lives in that program, which exports it (see
// pelvora_plugin_host in cmake/PelvoraPlugins.cmake).
#include "devices/DXSound.h"

extern "C" __attribute__((visibility("default"))) OsSound* GetInterface() { return &DXSound::Instance(); }
