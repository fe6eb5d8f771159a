#include "game/battle/BattleExit.h"

#include "ember/2d/Scene.h"

// Until the result and loading screens are written, an empty scene named
// for the screen stands in for each.
ember::Scene* createSceneAfterBattle(bool arenaBattle)
{
    ember::Scene* scene = ember::Scene::create();
    if (scene) scene->setName(arenaBattle ? kLoadingSceneName : kResultSceneName);
    return scene;
}
