// The macro picker: the column the unit detail page opens beside the macro
// bars when a condition or an action button is pressed. A condition picker
// lists the player's owned codes in their stored order; an action picker
// the shown unit's usable actions that its class may use. A choice writes
// the code into the edited half of the slot and closes the picker. The
// column scrolls with the finger and coasts (ScrollingList).
#pragma once

#include <cstdint>
#include <vector>

#include "game/party/ScrollingList.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Ref;
}

class GameData;
class UnitDetail;

inline constexpr std::int32_t kPickCondition = 0;
inline constexpr std::int32_t kPickAction = 1;

class BattleMacroLayer : public ScrollingList
{
public:
    static BattleMacroLayer* create();
    ~BattleMacroLayer() override;
    bool init() override;

    // Fills `codes` for `pickMode` and `owner` (set before) and makes one
    // button per code, "macro.pick.N" from 1, 64 points apart.
    void buildList();
    // A list button: its code goes to the owner's edited slot; the picker
    // then closes.
    void onItemSelected(ember::Ref* sender);

    // The list button tagged i stands for codes[i].
    std::vector<std::int32_t> codes;
    std::int32_t pickMode = kPickCondition;
    std::int32_t entryCount = 0;
    GameData* gameData = nullptr;
    UnitDetail* owner = nullptr;
    BoardArt art{BoardArt::Mode::Full, "macro picker"};
};
