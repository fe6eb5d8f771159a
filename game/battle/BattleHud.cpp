// The head-up display's frame updates: clock, ether gauge, situation bar.
#include "game/battle/BattleScene.h"

// Stand-ins: the display keeps the values it was built with.
void BattleScene::update(float) {}
void BattleScene::updateTimeLabel() {}
void BattleScene::updateEtherGauge() {}
