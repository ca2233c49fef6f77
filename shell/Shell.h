// Chief header of the shell library.
#pragma once

#include "core/Core.h"
#include "shell/GameState.h"
#include "shell/Rondel.h"
#include "shell/Rondel2d.h"
#include "shell/RondelEvent.h"
