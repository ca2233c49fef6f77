// Chief header of the gamebase library.
#pragma once

#include "core/Asset.h"
#include "core/Core.h"
#include "core/IValueStorage.h"
#include "core/RenderFrame.h"
#include "gamebase/AssetLoader.h"
#include "gamebase/Assets.h"
#include "gamebase/Database.h"
#include "gamebase/KeyTable.h"
#include "gamebase/MultiColumnTable.h"
#include "gamebase/SimpleTable.h"
#include "gamebase/Spline.h"
#include "gamebase/Table.h"
#include "gamebase/ValueStorage.h"
