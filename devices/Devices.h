// Chief header of the devices library.
#pragma once

#include "core/Core.h"
