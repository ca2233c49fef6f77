// Chief header of the game library.
#pragma once

#include "core/Core.h"
