// Chief header of the game library.
#pragma once

#include "core/Core.h"
#include "game/GameServices.h"
#include "game/TextScreen.h"
#include "game/GameData.h"
#include "game/TileLayer2D.h"
#include "game/TileCodes.h"
#include "game/Level.h"
#include "game/GameObject.h"
#include "game/Player.h"
#include "game/PlaySession.h"
#include "game/EditSession.h"
#include "game/TitleScreens.h"
#include "game/GameStates.h"
#include "game/Quillon.h"
