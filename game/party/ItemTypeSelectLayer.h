// The inventory's grade selection panel: during a sale selection, eleven
// toggles mark or unmark whole groups of items at once, the grades 1 to 10
// (never accessories) and all accessories. It is parked off the screen
// while no sale selection runs; the unit detail page opens and closes it.
#pragma once

#include "ember/2d/Layer.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Vector.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Sprite;
}

class UnitDetail;

inline constexpr int kGradeToggleCount = 11;

class ItemTypeSelectLayer : public ember::Layer
{
public:
    static ItemTypeSelectLayer* create();
    ~ItemTypeSelectLayer() override;
    bool init() override;

    // The eleven toggles, bound to the owner's selectItemsByGrade; called
    // once the owner is set.
    void createToggles();
    // On the screen, every toggle on (a selection that began with every
    // item marked) or off.
    void open(bool everyToggleOn);
    // Parked with every toggle off.
    void close();
    void setToggles(unsigned int index);
    // Where toggle `index` stands, from the window's middle.
    static ember::Vec2 togglePosition(int index);

    ember::Size visibleSize;
    ember::Sprite* background = nullptr;
    ember::Vector<ember::MenuItemToggle*> toggles;
    UnitDetail* owner = nullptr;
    BoardArt art;

};
