// Chief header of the grafik library.
#pragma once

#include "core/Core.h"
