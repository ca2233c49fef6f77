// Chief header of the gui library.
#pragma once

#include "core/Core.h"
