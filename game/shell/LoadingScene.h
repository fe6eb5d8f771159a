// The screen between the big screens: after 1.5 s it frees the cached
// pictures that nothing holds, starts the music of the screen that follows
// and fades to it, by GameData's game state: the title, a battle (the
// second battle theme on a region's last stage), the arena or the world
// map. The next screen's pictures load meanwhile, its picture moving; when
// they take longer than the 1.5 s, it waits for them, frame by frame.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Layer.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"

namespace ember {
class Scene;
}
class GameData;

// What the loading screen opens next and the music it starts there.
struct LoadingDestination
{
    ScreenId screen;
    std::string music;
};

// By the game state (and, for a battle, the region and stage).
LoadingDestination loadingDestination(std::int32_t gameState, std::int32_t region, std::int32_t stage);

class LoadingScene : public ember::LayerColor
{
public:
    static ember::Scene* createScene();
    static LoadingScene* create();
    ~LoadingScene() override;
    bool init() override;

    // After the wait: to the next screen once its pictures are in.
    void goNextScene(float dt);

    GameData* gameData = nullptr;

private:
    void openNextScreen();

    NextScreenArt _nextArt;
};
