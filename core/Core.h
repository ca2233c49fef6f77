// Chief header of the core library.
#pragma once

#include "core/String.h"
#include "core/Debug.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "core/Conversion.h"
