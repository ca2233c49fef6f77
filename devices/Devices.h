// Chief header of the devices library.
#pragma once

#include "core/Core.h"
#include "devices/DXInput.h"
#include "devices/DXSound.h"
#include "devices/InputEvent.h"
#include "devices/InputPresses.h"
#include "devices/OsBasicInput.h"
#include "devices/OsInput.h"
#include "devices/Sound.h"
#include "devices/WinInput.h"
