// The game's public headers in one include.
#pragma once

#include "game/model/ClassTable.h"
#include "game/model/DataRecords.h"
#include "game/model/DataTables.h"
#include "game/model/GameData.h"
#include "game/model/GameRandom.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/Language.h"
#include "game/model/MacroCodes.h"
#include "game/model/SaveRecords.h"
#include "game/model/SkillTable.h"
#include "game/model/SpriteLoading.h"
#include "game/model/Stages.h"
#include "game/model/StatMath.h"
#include "game/model/Unit.h"
#include "game/model/UnitBattleState.h"
