// Chief header of the devices library.
#pragma once

#include "core/Core.h"
#include "devices/Sound.h"
#include "devices/DXSound.h"
