// Item packs and macro-code drops.
#include "ember/2d/Sprite.h"
#include "game/battle/BattleBoard.h"

// Stand-in: the packs leave the board without their flight to the gauge.
void BattleBoard::clearItemPackList()
{
    for (ember::Sprite* pack : itemPacks) pack->removeFromParent();
    itemPacks.clear();
}
