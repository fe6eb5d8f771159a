// The macro folders: ten saved sets of five macro pairs, shown as slots 1
// to 10 in a column in the middle of the screen, with the pairs of the
// selected set on the right over a panel with a save button (the shown
// unit's pairs into the set) and a load button (the set's pairs into the
// unit, without what the unit may not use; the actions it lacks are named
// in a notice). Built once with the formation screen; the unit detail
// page's folder button shows and hides it.
#pragma once

#include <array>
#include <cstdint>

#include "ember/2d/Layer.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/math/Geometry.h"
#include "ember/base/Vector.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItemSprite;
class Node;
class Ref;
class Sprite;
}

class GameData;
class UnitDetail;
class UserData;

class MacroFolderLayer : public ember::Layer
{
public:
    static MacroFolderLayer* create();
    ~MacroFolderLayer() override;
    bool init() override;

    // The ten codes of folder `selectedSlot` into the ten labels.
    void showFolder();
    // Slot buttons "macro.folder.1" to "macro.folder.10".
    void selectSlot(ember::Ref* sender);
    // "macro.save": the shown unit's five pairs into the folder as they
    // are; the folder reaches the file with the next save of the slot.
    void saveFolder(ember::Ref* sender);
    // "macro.load": the folder's pairs the unit may use into its slots.
    void loadFolder(ember::Ref* sender);
    // The backdrop and the panel take the touches that land on them.
    void blockTouch(ember::Ref* sender);

    // How far left of their places the panel and the pair rows stand in a
    // window of that width: 0 where the pairs' words stay in it, else just
    // enough to bring them in (the pairs reach 480 right of the middle).
    static float narrowWindowShift(float windowWidth, float labelWidth);

    ember::Size visibleSize;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    std::int32_t selectedSlot = 0;
    // The column behind the slot buttons.
    ember::Sprite* topStrip = nullptr;
    std::array<ember::Node*, 5> conditionLabels{};
    std::array<ember::Node*, 5> actionLabels{};
    std::array<ember::Sprite*, 5> emptyConditionPlates{};
    std::array<ember::Sprite*, 5> emptyActionPlates{};
    // The five pair rows, pair k in row k.
    std::array<ember::Sprite*, 5> pairBars{};
    ember::MenuItemSprite* backdrop = nullptr;
    ember::MenuItemSprite* panel = nullptr;
    ember::Vector<ember::MenuItem*> slotButtons;
    ember::MenuItemSprite* saveButton = nullptr;
    ember::MenuItemSprite* loadButton = nullptr;
    UnitDetail* owner = nullptr;
    BoardArt art{BoardArt::Mode::Full, "macro folders"};

private:
    void buildBackdropAndPanel(float shift);
    void buildSlotButtons();
    void buildPairRows(float shift);
};
