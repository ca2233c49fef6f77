// Chief header of the winhelpers library.
#pragma once

#include "core/Core.h"
