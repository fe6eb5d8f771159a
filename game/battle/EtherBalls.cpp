// Ether pickups flying to the gauge, and the new-macro notice.
#include "game/battle/BattleScene.h"

// Stand-ins: the gains are counted already; nothing flies yet.
void BattleScene::drawEtherBall(const ember::Vec2&) {}
void BattleScene::showNewMacroBanner(std::int32_t) {}
