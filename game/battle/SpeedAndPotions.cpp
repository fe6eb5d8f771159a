// The speed button and the potion boxes.
#include "game/battle/BattleScene.h"

// Stand-in: no potion boxes are shown yet.
void BattleScene::refreshPotionBoxes() {}
