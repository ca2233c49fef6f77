// Chief header of the gamebase library.
#pragma once

#include "core/Core.h"
