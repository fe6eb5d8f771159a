// The targets of a skill and the skill-name bubble.
#include "game/battle/BattleBoard.h"

// Stand-in: no bubble is shown yet.
void BattleBoard::showSkillName(Unit*) {}
