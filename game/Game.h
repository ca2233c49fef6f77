// Chief header of the game library.
#pragma once

#include "core/Core.h"
#include "game/EditSession.h"
#include "game/GameData.h"
#include "game/GameObject.h"
#include "game/GameServices.h"
#include "game/GameStates.h"
#include "game/Level.h"
#include "game/PlaySession.h"
#include "game/Player.h"
#include "game/Quillon.h"
#include "game/TextScreen.h"
#include "game/TileCodes.h"
#include "game/TileLayer2D.h"
#include "game/TitleScreens.h"
