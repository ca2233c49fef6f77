// Chief header of the winhelpers library.
#pragma once

#include "core/Core.h"
#include "winhelpers/Bitmaps.h"
#include "winhelpers/FileUtil.h"
#include "winhelpers/Processes.h"
#include "winhelpers/Registry.h"
#include "winhelpers/Shell.h"
#include "winhelpers/SystemInfo.h"
