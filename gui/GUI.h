// Chief header of the gui library.
#pragma once

#include "core/Core.h"
#include "core/ComponentEvents.h"
#include "gui/ComponentContainer.h"
#include "gui/Component.h"
#include "gui/TextLayout.h"
#include "gui/ComponentDisplayerBase.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/GUIComponent.h"
