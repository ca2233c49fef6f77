// Chief header of the shell library.
#pragma once

#include "core/Core.h"
