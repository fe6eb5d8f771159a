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
    // `detailScale`: the size the detail view is drawn at (1 on windows wide
    // enough for it), so that the page stands beside its macro panel;
    // `roomTop`: the line the page keeps below (the gold's bar).
    static MacroFolderLayer* create(float detailScale, float roomTop);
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

    ember::Size visibleSize;
    float detailScale = 1.0f;
    float roomTop = 0.0f;
    // The slot column and the pair panel, drawn at `pageScale` (1 on
    // windows high enough for them) from the page's bottom left.
    ember::Node* page = nullptr;
    float pageScale = 1.0f;
    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    std::int32_t selectedSlot = 0;
    // The column behind the slot buttons, and the x of its centre on the
    // screen.
    ember::Sprite* topStrip = nullptr;
    float slotColumnX = 0.0f;
    std::array<ember::Node*, 5> conditionLabels{};
    std::array<ember::Node*, 5> actionLabels{};
    ember::MenuItemSprite* panel = nullptr;
    ember::Vector<ember::MenuItem*> slotButtons;
    ember::MenuItemSprite* saveButton = nullptr;
    ember::MenuItemSprite* loadButton = nullptr;
    UnitDetail* owner = nullptr;
    BoardArt art{BoardArt::Mode::Full, "macro folders"};

private:
    // The x where the page begins, right of the macro panel.
    float pageLeft() const;
    void buildBackdropAndPanel();
    void buildSlotButtons();
    void buildPairRows();
};
