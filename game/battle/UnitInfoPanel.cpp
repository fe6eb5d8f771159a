// The unit panel: faces, hit points and skill cooldown bars of the party.
#include "game/battle/BattleScene.h"

// Stand-ins: no panel is shown yet.
void BattleScene::createUnitInfoPanel() {}
void BattleScene::updateUnitInfo(Unit*) {}
void BattleScene::updateSkillCooldownBars(Unit*) {}
