// Chief header of the gui library.
#pragma once

#include "core/ComponentEvents.h"
#include "core/Core.h"
#include "gui/Component.h"
#include "gui/ComponentContainer.h"
#include "gui/ComponentDisplayerBase.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/TextLayout.h"
