// Another player's details on a 960 x 640 screen: the board and the party
// on it, the placeholders until the reply about the player asked for, the
// unit and item panels, the taps.
#include <gtest/gtest.h>

#include "ArenaScreenTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/ArenaRecords.h"
#include "game/model/Item.h"
#include "game/model/MacroNames.h"
#include "game/model/StatusTexts.h"
#include "game/ui/MacroLabels.h"
#include "game/ui/PopupTestSupport.h"

namespace {

using arenatest::ArenaScreenTest;
using ember::Vec2;

ItemRecord itemRecord(std::int32_t type, std::int32_t itemId, std::int32_t reqLevel, std::int32_t weaponType)
{
    ItemRecord made;
    made.type = type;
    made.itemId = itemId;
    made.level = 1;
    made.reqLevel = reqLevel;
    made.weaponType = weaponType;
    made.attack = type == kItemWeapon ? 25 : 0;
    made.defence = type == kItemHead ? 3 : 0;
    made.speed = type == kItemHead ? 2 : 0;
    return made;
}

UnitRecord unitAt(std::int32_t classId, std::int32_t level, std::int32_t column, std::int32_t row)
{
    UnitRecord made;
    made.classId = classId;
    made.unitId = 10001;
    made.level = level;
    made.classLevels[classId - 1] = level;
    made.memoryOnly[0] = column;
    made.memoryOnly[1] = row;
    made.name = "Unit " + std::to_string(classId);
    return made;
}

class RankerInfoTest : public ArenaScreenTest
{
protected:
    // The details of "Rival" opened, with the reply not yet in.
    RankerInfoLayer* openDetails()
    {
        arena = openArena();
        arena->requestPlayerInfo("Rival");
        seconds(0.5f);
        return arena->rankerInfoLayer;
    }

    // The reply about `nickname`: a soldier of level 12 on (1, 2) with a
    // head item and a weapon, a scout on (0, 0), and a unit off the board.
    void replyAbout(const std::string& nickname)
    {
        auto player = std::make_shared<ArenaPlayerInfo>();
        player->nickname = nickname;
        player->ranking = 0;
        player->win = 3;
        player->defeat = 1;
        player->point = 40;
        player->comment = "Come at me";
        player->nation = "jp";
        UnitRecord soldier = unitAt(1, 12, 1, 2);
        soldier.equipment[kSlotHead] = itemRecord(kItemHead, 10003, 10, 0);
        soldier.equipment[kSlotWeapon] = itemRecord(kItemWeapon, 30001, 5, 7);
        soldier.conditions[0] = 0;
        soldier.actions[0] = 2001;
        player->units = {soldier, unitAt(3, 4, 0, 0), unitAt(3, 4, 3, 0)};
        game()->arenaOpponent = player;
        arena->showPlayerInfo();
    }

    ArenaScene* arena = nullptr;
};

TEST_F(RankerInfoTest, TheUnitPanelsTopStandsAsTheDesignPlacesIt)
{
    popuptest::writeSheetInto(dir.path(), "ui/arenaBattle",
                              {{"arena_detailInfo_1.png", 220, 380}, {"classLvBar.png", 200, 32}});
    popuptest::writeSheetInto(dir.path(), "ui/infoFace", {{"face_holyKnight.png", 96, 96}});
    arena = openArena(BoardArt::Mode::Full);
    ASSERT_NE(arena, nullptr);
    arena->requestPlayerInfo("Rival");
    seconds(0.5f);
    RankerInfoLayer* details = arena->rankerInfoLayer;
    ASSERT_NE(details, nullptr);
    const ember::Node* panel = details->faceSprite->getParent();
    const float cx = panel->getContentSize().width / 2;
    const float offset = game()->labelOffsetY;
    const ember::Node* bar = panel->getChildByName("arena.classbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPosition(), Vec2(cx, 270));
    EXPECT_EQ(bar->getLocalZOrder(), 4);
    EXPECT_EQ(details->faceSprite->getPosition(), Vec2(cx, 255));
    EXPECT_EQ(details->faceSprite->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(details->faceSprite->getLocalZOrder(), 2);
    struct Placed
    {
        const ember::Node* label;
        Vec2 position;
    };
    for (const Placed& placed : {Placed{details->classLevelLabel, {cx - 56, 260}},
                                 Placed{details->classNameLabel, {cx - 4, 256 + offset}},
                                 Placed{details->levelLabel, {cx - 92, 226}},
                                 Placed{details->unitNameLabel, {cx - 28, 218 + offset}}}) {
        EXPECT_EQ(placed.label->getPosition(), placed.position) << labelText(placed.label);
        EXPECT_EQ(placed.label->getAnchorPoint(), Vec2::ZERO) << labelText(placed.label);
    }
    // The bar, drawn over the portrait's foot, is under the class words
    // and over nothing else of the page.
    EXPECT_GT(bar->getLocalZOrder(), details->faceSprite->getLocalZOrder());
    EXPECT_LT(bar->getLocalZOrder(), details->classNameLabel->getLocalZOrder());
}

TEST_F(RankerInfoTest, ThePartyStandsOnTheBoardAtTheLayersPlaces)
{
    RankerInfoLayer* details = openDetails();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->getLocalZOrder(), kRankerInfoZ);
    EXPECT_EQ(details->getPosition(), Vec2(0, 0)) << "slid down in 0.4 s";
    EXPECT_EQ(details->boardOrigin, Vec2(508, 210));
    ASSERT_EQ(details->tiles.size(), 12u);
    const MapTile* corner = details->tiles.at(11);
    EXPECT_EQ(corner->column, 2);
    EXPECT_EQ(corner->row, 3);
    EXPECT_EQ(corner->centre + details->boardOrigin, Vec2(448, 300));
    EXPECT_EQ(details->tiles.at(0)->centre + details->boardOrigin, Vec2(508, 150));
    // 62 apart in a row under the unit panel.
    const Vec2 slots[] = {{15, 144}, {77, 144}, {139, 144}, {201, 144}};
    for (int part = 1; part <= 4; ++part) EXPECT_EQ(details->equipmentSlot(part), slots[part - 1]) << part;

    // A point inside a diamond's edges hits it; one at its corner does not.
    EXPECT_EQ(details->tileAt(Vec2(508 + 29, 150 + 15)), details->tiles.at(0));
    EXPECT_EQ(details->tileAt(Vec2(508 + 60, 150)), nullptr);

    replyAbout("Rival");
    ASSERT_EQ(details->units.size(), 2u) << "the unit off the board is left out";
    const Unit* soldier = details->units.at(0);
    EXPECT_EQ(soldier->getPosition(), Vec2(448, 240));
    EXPECT_EQ(soldier->getLocalZOrder(), 760);
    EXPECT_EQ(soldier->getParent(), details);
    EXPECT_EQ(details->selectedUnit, soldier);
    EXPECT_EQ(details->cursor->getPosition(), Vec2(448, 340));
    EXPECT_EQ(details->cursor->getLocalZOrder(), 761);
}

TEST_F(RankerInfoTest, PlaceholdersStayUntilTheReplyAboutThatPlayer)
{
    RankerInfoLayer* details = openDetails();
    EXPECT_EQ(labelText(details->rankLabel), "Unranked");
    EXPECT_EQ(labelText(details->commentLabel), "Hi!");
    EXPECT_FALSE(details->hasPlayer());

    // A reply about someone looked at before is not this player.
    replyAbout("Someone Else");
    EXPECT_EQ(labelText(details->rankLabel), "Unranked");
    EXPECT_TRUE(details->units.empty());
    arena->friendlyCallback(arena->friendlyButton);
    EXPECT_TRUE(arena->rankerInfoOpen) << "no friendly match against a stale record";
    EXPECT_EQ(arena->mode, kArenaHome);

    replyAbout("Rival");
    EXPECT_TRUE(details->hasPlayer());
    EXPECT_EQ(labelText(details->nicknameLabel), "Rival");
    EXPECT_EQ(labelText(details->rankLabel), "0") << "the figure as the reply gives it";
    EXPECT_EQ(labelText(details->winLabel), "3");
    EXPECT_EQ(labelText(details->defeatLabel), "1");
    EXPECT_EQ(labelText(details->pointLabel), "40");
    EXPECT_EQ(labelText(details->commentLabel), "Come at me");
    EXPECT_EQ(details->flagSprite->getOpacity(), 255);
}

TEST_F(RankerInfoTest, TheUnitPanelShowsTheSelectedUnit)
{
    RankerInfoLayer* details = openDetails();
    replyAbout("Rival");
    Unit* soldier = details->units.at(0);
    EXPECT_EQ(labelText(details->levelLabel), "12");
    EXPECT_EQ(labelText(details->classLevelLabel), std::to_string(soldier->getLevel()));
    EXPECT_EQ(labelText(details->unitNameLabel), "Unit 1");
    EXPECT_EQ(labelText(details->hpLabel), std::to_string(soldier->maxHp));
    EXPECT_EQ(labelText(details->defenceLabel), defencePercentText(soldier->defence, soldier->equipDefence));
    EXPECT_EQ(labelText(details->conditionLabels[0]), getMacroName(0));
    // An empty half in the design's dark grey, on its pale plate; a filled
    // one on the panel.
    EXPECT_EQ(details->conditionLabels[0]->getColor(), ember::Color3B(50, 50, 50));
    EXPECT_TRUE(details->emptyConditionPlates[0]->isVisible());
    EXPECT_EQ(labelText(details->actionLabels[0]), getMacroName(2001));
    EXPECT_EQ(details->actionLabels[0]->getColor(), kMacroActionColour);
    EXPECT_FALSE(details->emptyActionPlates[0]->isVisible());
    for (std::size_t i = 0; i < details->conditionLabels.size(); ++i) {
        for (const auto& [label, plate] : {std::pair{details->conditionLabels[i], details->emptyConditionPlates[i]},
                                           std::pair{details->actionLabels[i], details->emptyActionPlates[i]}}) {
            EXPECT_LT(plate->getLocalZOrder(), label->getLocalZOrder());
            EXPECT_EQ(plate->getPosition(), label->getPosition() + Vec2(-6, 4)) << "from 6 left of the word, 4 above it";
        }
    }
    // The stand-in art has no face pictures: no face rather than a wrong one.
    EXPECT_FALSE(details->faceSprite->isVisible());
    // The worn items' icons in their slots.
    EXPECT_NE(details->getChildByTag(11), nullptr);
    EXPECT_NE(details->getChildByTag(13), nullptr);
    EXPECT_EQ(details->getChildByTag(12), nullptr);
    EXPECT_EQ(details->getChildByTag(11)->getPosition(), details->equipmentSlot(kItemHead));
}

TEST_F(RankerInfoTest, TapsSelectUnitsAndOpenItems)
{
    RankerInfoLayer* details = openDetails();
    replyAbout("Rival");
    Unit* soldier = details->units.at(0);
    Unit* scout = details->units.at(1);
    const Vec2 hiddenPanel(0, -900);

    // The weapon's slot: the item panel, for the weapon.
    details->tapAt(Vec2(139 + 20, 144 - 20));
    EXPECT_EQ(details->itemPanel->getPosition(), Vec2(280, 120));
    EXPECT_EQ(labelText(details->itemNameLabel), soldier->getEquipment(kSlotWeapon)->name);
    EXPECT_EQ(labelText(details->itemStatLabel), "Att +25\n");
    // Weapon type 7 is not a soldier's: the requirement shows red.
    EXPECT_EQ(details->itemInfoLabel->getColor(), soldier->weaponType == 7 ? ember::Color3B(160, 241, 131)
                                                                            : ember::Color3B::RED);
    // An empty slot hides the panel.
    details->tapAt(Vec2(77, 144));
    EXPECT_EQ(details->itemPanel->getPosition(), hiddenPanel);
    // The head item fits: its requirement text is green.
    details->tapAt(Vec2(15, 144));
    EXPECT_EQ(details->itemInfoLabel->getColor(), ember::Color3B(160, 241, 131));
    EXPECT_EQ(labelText(details->itemStatLabel), "Def +3%\nSpeed +2\n");

    // Another unit's tile selects it and hides the panel.
    services.calls.clear();
    details->tapAt(Vec2(508, 150));
    EXPECT_EQ(details->selectedUnit, scout);
    EXPECT_EQ(details->cursor->getPosition(), scout->getPosition() + Vec2(0, 100));
    EXPECT_EQ(details->itemPanel->getPosition(), hiddenPanel);
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_select.wav"});
    EXPECT_EQ(details->getChildByTag(11), nullptr) << "the soldier's icons went";

    // An empty tile hides the cursor.
    details->tapAt(Vec2(568, 180));
    EXPECT_EQ(details->cursor->getPosition(), Vec2(2000, 1000));
    EXPECT_EQ(details->selectedUnit, scout);
}

TEST_F(RankerInfoTest, ARequirementAboveTheUnitsLevelShowsRed)
{
    RankerInfoLayer* details = openDetails();
    replyAbout("Rival");
    Unit* soldier = details->units.at(0);
    soldier->level = 8;
    details->tapAt(Vec2(15, 144));
    EXPECT_EQ(details->itemNameLabel->getColor(), ember::Color3B::RED);
    EXPECT_EQ(details->itemInfoLabel->getColor(), ember::Color3B::RED);
}

// On the 853-point design the unit panel's place leaves its head slot
// wholly outside the window, and the macro panel's and the comment box's
// words would run past its right edge: those three move in until they lie
// inside it. The standing's box keeps its place, its figures inside the
// window; their words are its picture's own.
class NarrowRankerInfoTest : public ArenaScreenTest
{
protected:
    NarrowRankerInfoTest() : ArenaScreenTest(853.0f) {}
};

TEST_F(NarrowRankerInfoTest, ThePanelsWhosePlacesLeaveTheWindowMoveIn)
{
    popuptest::writeSheetInto(dir.path(), "ui/arenaBattle",
                              {{"arena_detailInfo_1.png", 220, 380},
                               {"arena_detailInfo_2.png", 220, 380},
                               {"arena_introBox.png", 240, 114},
                               {"arena_rankScore.png", 210, 120},
                               {"arena_nickNameBar.png", 300, 48}});
    writeCaptionSheet({{"local_arenaRank.png", 64, 28},
                       {"local_arenaWins.png", 64, 28},
                       {"local_arenaLosses.png", 64, 28},
                       {"local_arenaPoints.png", 64, 28}});
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    ASSERT_NE(arena, nullptr);
    arena->requestPlayerInfo("Rival");
    seconds(0.5f);
    RankerInfoLayer* details = arena->rankerInfoLayer;
    ASSERT_NE(details, nullptr);
    struct Case
    {
        const char* what;
        const ember::Node* node;
        float x;
    };
    for (const Case& c : {Case {"unit panel", details->levelLabel->getParent(), 110.0f},
                          Case {"macro panel", details->conditionLabels[0]->getParent(), 853.0f - 110.0f},
                          Case {"comment box", details->commentLabel->getParent(), 853.0f - 120.0f},
                          Case {"standing", details->rankLabel->getParent(), 853.0f / 2.0f - 372.0f},
                          Case {"nickname bar", details->nicknameLabel->getParent(), 853.0f / 2.0f}}) {
        EXPECT_EQ(c.node->getPositionX(), c.x) << c.what;
    }
    for (int part = 1; part <= 4; ++part)
        EXPECT_EQ(details->equipmentSlot(part), Vec2(15.0f + 62.0f * static_cast<float>(part - 1), 144))
            << part;
    const ember::Node* standing = details->rankLabel->getParent();
    EXPECT_EQ(standing->getChildrenCount(), 4u) << "the four figures, their words in the picture";
    EXPECT_GE(standing->convertToWorldSpace(details->rankLabel->getPosition()).x, 0.0f);
}

TEST_F(RankerInfoTest, ScriptedPlayersFindTheTilesAndTheEquipmentSlots)
{
    openDetails();
    std::vector<std::string> names;
    const auto listing = ember::ui::inspector::listScreen();
    for (const auto& button : listing.buttons) names.push_back(button.name);
    for (const char* name : {"arena.tile.0.0", "arena.tile.2.3", "arena.equipment.1", "arena.equipment.4"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

} // namespace
