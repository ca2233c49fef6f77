// Chief header of the platform layer: the Windows-style interfaces the rest of
// the system is written against.
#pragma once

#include "platform/Types.h"
#include "platform/Errors.h"
#include "platform/Time.h"
#include "platform/Messages.h"
#include "platform/Memory.h"
#include "platform/FileInfo.h"
#include "platform/Window.h"
#include "platform/File.h"
#include "platform/Resource.h"
#include "platform/Gdi.h"
#include "platform/DirectDraw.h"
#include "platform/WindowManager.h"
#include "platform/Keyboard.h"
#include "platform/FileMove.h"
#include "platform/CommandLine.h"
#include "platform/Module.h"
#include "platform/Start.h"
#include "platform/Log.h"
