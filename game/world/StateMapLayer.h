// The region map: a panel that drops in over the world map when a region
// button is tapped, with the region's picture and one button per stage.
// Cleared stages carry a flag and can be replayed; the first stage not
// cleared is marked to engage; later stages are locked. A stage button
// leads to the dungeon gate of that stage; the close button or a tap
// anywhere outside the panel's buttons closes the map.
#pragma once

#include <cstdint>
#include <vector>

#include "ember/2d/Layer.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItem;
class Sprite;
}

class GameData;
class UserData;
class WorldMapScene;

class StateMapLayer : public ember::Layer
{
public:
    static StateMapLayer* create();
    bool init() override;

    // Builds the region's map; the caller runs it right after adding the
    // layer. A region without stage places (the endless region, or any
    // number outside 1 to 14) gets an empty panel that can be closed.
    void showStateMap(int region);
    // The stage buttons' places of the layer's region.
    std::vector<ember::Vec2> getStagePositions() const;
    // The close button and the backdrop.
    void closeCallBack(ember::Ref* sender);
    // A stage button; the stage is its tag.
    void selectStageCallBack(ember::Ref* sender);

    // The stage button of a stage (from 1), or null.
    ember::MenuItem* getStageButton(int stage) const;

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    WorldMapScene* ownerScene = nullptr;
    ember::Size visibleSize;
    ember::Sprite* panel = nullptr;
    ember::Sprite* regionPicture = nullptr;
    ember::MenuItem* backdrop = nullptr;
    std::int32_t region = 0;

protected:
    StateMapLayer() = default;

private:
    void addPanelTop();
    void addStage(int stage, const ember::Vec2& place, bool cleared, bool engage);
    // The waving flag of a cleared stage.
    void addFlag(const ember::Vec2& place);
    void addEngageMarks(const ember::Vec2& place);

    BoardArt _art;
    std::vector<ember::MenuItem*> _stageButtons;
    bool _closing = false;
};
