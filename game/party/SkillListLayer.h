// The skill list: the column the unit detail page opens over the formation
// screen to show the shown unit's skills, one box per entry: its passive
// ability first (when it has one), then every skill it has learned with
// the level it needs, its ether cost, the classes it is bound to, its
// description and the face of its class; a line saying so when there is
// none. The column scrolls with the finger and coasts (ScrollingList).
#pragma once

#include <cstdint>
#include <string>

#include "game/party/ScrollingList.h"
#include "game/ui/BoardArt.h"

class UnitDetail;

class SkillListLayer : public ScrollingList
{
public:
    static SkillListLayer* create();
    ~SkillListLayer() override;
    bool init() override;

    // Builds the entries for the owner's shown unit.
    void setSkillList();

    std::int32_t entryCount = 0;
    UnitDetail* owner = nullptr;
    BoardArt art{BoardArt::Mode::Full, "skill list"};

private:
    // The entry's box at its place in the column.
    ember::Node* addEntryBox();
    // A line of the box in the language's font, its top left at (12, y).
    void addLine(ember::Node* box, const std::string& text, float fontSize, const ember::Size& wrap, float y,
                 const ember::Color3B& colour);
    void addPassiveEntry(std::int32_t passive);
    void addSkillEntry(std::int32_t code);
};
