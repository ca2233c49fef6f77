// Chief header of the core library.
#pragma once

#include "core/String.h"
#include "core/Debug.h"
#include "core/WinUtil.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "core/Conversion.h"
#include "core/Format.h"
#include "core/FastDelegate.h"
#include "core/EventListener.h"
#include "core/EventProducer.h"
#include "core/EventHandler.h"
#include "core/Service.h"
#include "core/Environment.h"
#include "core/CloneAble.h"
#include "core/CloneFactory.h"
#include "core/XML.h"
