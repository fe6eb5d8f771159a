// The class change page and its purchase: the ring of 25 classes around
// the unit's own, the held arrows on a fixed clock, what the class in front
// shows and costs (0 when locked), and the confirmed change with its gold,
// class, returned weapon, macros, records, save and rebuilt screen, besides
// the refusals and the prices beyond 2^31.
#include <gtest/gtest.h>

#include <algorithm>

#include "InventoryTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/Language.h"
#include "game/model/SkillTable.h"
#include "game/party/ClassChangeLayer.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/BattleText.h"
#include "game/ui/PopupTestSupport.h"

namespace {

using inventorytest::InventoryTest;
using inventorytest::kHeight;
using inventorytest::kWidth;
using inventorytest::kWornWeapon;
using ember::Vec2;

constexpr std::int32_t kThiefCost = 12;
constexpr std::int32_t kScoutCost = 14;
constexpr std::int32_t kWizardCost = 300'000'000;

class ClassChangeTest : public InventoryTest
{
protected:
    void adjustTables(gametest::FixtureTables& tables) override
    {
        UnitParam thief{.classid = 4, .hp = 80, .att = 11, .range = 1, .def = 3, .speed = 11, .ratio = 2,
                        .cost = kThiefCost};
        thief.star_hp = 7;
        thief.star_speed = 4;
        thief.star_cri = 2;
        UnitParam wizard{.classid = 25, .hp = 70, .matt = 30, .range = 3, .mdef = 9, .speed = 7, .ratio = 5,
                         .cost = kWizardCost};
        tables.unitParams.push_back(thief);
        tables.unitParams.push_back(wizard);
        tables.texts.push_back({30001, "None", "", ""});
        tables.texts.push_back({21250, "Swords", "", ""});
    }

    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        UnitRecord& first = user->roster[0];
        first.classLevels[2] = 12; // scout open
        first.conditions = {1102, 1103, 0, 0, 0};
        first.actions = {2106, 2001, 0, 0, 0};
    }

    // The detail view with the class change page slid in.
    ClassChangeLayer* openPage()
    {
        game()->hasPartySelection = false;
        if (!openDetail()) return nullptr;
        screen->onClassChange(screen->classChangeButton);
        frames(30);
        return screen->unitDetail->classChangeLayer;
    }

    // Turns the ring until the class stands in front.
    static void bringToFront(ClassChangeLayer* page, std::int32_t classId)
    {
        for (int i = 0; i < kRingPlaces && page->selectedUnit->classId != classId; ++i) page->rotateRight();
    }

    std::int32_t frontClass(const ClassChangeLayer* page) const { return page->selectedUnit->classId; }
};

TEST_F(ClassChangeTest, TheRingStandsAroundTheUnitsOwnClass)
{
    user->roster[0] = formationtest::record(25, 10001, 9);
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(screen->unitDetail->mode, kDetailClassChange);
    EXPECT_EQ(page->getPosition(), Vec2::ZERO);
    EXPECT_EQ(page->getLocalZOrder(), 61);
    EXPECT_TRUE(game()->hasPartySelection);
    EXPECT_EQ(frontClass(page), 25);
    EXPECT_EQ(page->placeOf(25), 0);
    EXPECT_EQ(page->placeOf(1), 1);
    EXPECT_EQ(page->placeOf(24), 24);
    // Each class at its place around the window's middle, at full size,
    // nearer ones drawn in front.
    const Vec2 middle(kWidth / 2, kHeight / 2);
    EXPECT_EQ(page->classUnits.at(24)->getPosition(), middle + Vec2(0, -63));
    EXPECT_EQ(page->classUnits.at(0)->getPosition(), middle + Vec2(184, -48));
    EXPECT_EQ(page->classUnits.at(23)->getPosition(), middle + Vec2(-184, -48));
    for (const auto& [index, unit] : page->classUnits) {
        SCOPED_TRACE("class " + std::to_string(index + 1));
        EXPECT_EQ(unit->getPosition(), page->ringPositions[static_cast<std::size_t>(page->placeOf(index + 1))]);
        EXPECT_EQ(unit->getScale(), 1.0f);
        EXPECT_EQ(unit->getLocalZOrder(), 1000 - static_cast<int>(unit->getPosition().y));
        ASSERT_NE(unit->selectShadow, nullptr);
        EXPECT_EQ(unit->selectShadow->getPosition(), unit->getPosition());
        EXPECT_EQ(unit->selectShadow->getScale(), 1.0f);
    }
    // The unit's class is open at its level, the others are locked.
    EXPECT_EQ(page->price, kWizardCost * std::int64_t{9});
    EXPECT_EQ(page->classUnits.at(1)->sprite->getColor(), ember::Color3B(80, 80, 80));
    // Level labels over the units' heads: the front class keeps its own
    // until the first turn, a locked class never shows one, an open class
    // shows it again once it leaves the front.
    EXPECT_TRUE(page->levelLabelOf(25)->isVisible());
    EXPECT_EQ(labelText(page->levelLabelOf(25)), "Lv. 9");
    EXPECT_EQ(page->levelLabelOf(25)->getPosition(), Vec2(0, 110));
    EXPECT_EQ(labelText(page->levelLabel), "9");
    EXPECT_FALSE(page->levelLabelOf(1)->isVisible());
    page->rotateRight();
    EXPECT_EQ(frontClass(page), 1);
    EXPECT_TRUE(page->levelLabelOf(25)->isVisible());
    EXPECT_FALSE(page->levelLabelOf(1)->isVisible());
    page->rotateLeft();
    EXPECT_FALSE(page->levelLabelOf(25)->isVisible());
    EXPECT_FALSE(page->levelLabelOf(1)->isVisible());
    // The discharge button slid away.
    EXPECT_EQ(screen->dischargeButton->getPosition(), Vec2(-300 - kWidth / 2, 10));

    // Back closes the page and the view stays.
    screen->onBack(screen->backButton);
    frames(40);
    EXPECT_EQ(screen->unitDetail->classChangeLayer, nullptr);
    EXPECT_EQ(screen->unitDetail->mode, kDetailIdle);
    EXPECT_EQ(screen->viewMode, 1);
    EXPECT_FALSE(game()->hasPartySelection);
}

TEST_F(ClassChangeTest, ThePageStandsAroundTheWindowsMiddle)
{
    // Whatever the window's width, the ring, the info panel, the arrows, the
    // level bar, the lock box and the skill boxes keep their places beside
    // its middle; only where the skill texts would leave the window (under
    // about 1,010 points) are the boxes drawn smaller, and only where the
    // panel's values would (853 points) does the panel move in.
    const struct
    {
        int place;
        Vec2 offset;
    } ring[] = {{0, {0, -63}},   {1, {184, -48}},  {5, {400, 52}},   {9, {249, 174}}, {12, {35, 206}},
                {13, {-35, 206}}, {17, {-309, 146}}, {20, {-400, 52}}, {21, {-375, 22}}, {24, {-184, -48}}};
    for (const float width : {853.33f, 960.0f, 1024.0f, 1136.0f, 1517.0f}) {
        SCOPED_TRACE(width);
        view->setDesignResolutionSize(width, kHeight, ember::ResolutionPolicy::SHOW_ALL);
        ClassChangeLayer* page = ClassChangeLayer::create();
        ASSERT_NE(page, nullptr);
        const Vec2 middle(width / 2, kHeight / 2);
        for (const auto& [place, offset] : ring) {
            EXPECT_EQ(page->ringPositions[static_cast<std::size_t>(place)], middle + offset) << "place " << place;
        }
        // The backdrop: from the button strip up, far past both sides, a
        // little of the page beneath showing through.
        EXPECT_EQ(page->background->getParent()->getPosition(), Vec2(width / 2, 77));
        EXPECT_EQ(page->background->getParent()->getLocalZOrder(), 1);
        EXPECT_EQ(page->background->getPosition(), Vec2::ZERO);
        EXPECT_EQ(page->background->getAnchorPoint(), Vec2(0.5f, 0));
        EXPECT_FLOAT_EQ(page->background->getScaleX(), 30.0f);
        EXPECT_FLOAT_EQ(page->background->getScaleY(), (kHeight - 36) / 128.0f);
        EXPECT_EQ(page->background->getOpacity(), 230);
        // The info panel 500 left of the middle, but on the 853-point
        // design, where its values would start past the window's left edge:
        // there it starts at the edge.
        EXPECT_EQ(page->infoPanel->getAnchorPoint(), Vec2(0, 1));
        EXPECT_EQ(page->infoPanel->getPosition(),
                  width < 900 ? Vec2(0, kHeight / 2 + 160) : middle + Vec2(-500, 160));
        EXPECT_EQ(page->infoPanel->getLocalZOrder(), 1001);
        EXPECT_EQ(page->ratioLabel->getPosition(), Vec2(72, 108));
        EXPECT_EQ(page->rangeLabel->getPosition(), Vec2(72, 87.5f));
        EXPECT_EQ(page->weaponLabel->getPosition(), Vec2(72, 64));
        EXPECT_EQ(page->specialSkillLabel->getPosition(), Vec2(72, 43.5f));
        EXPECT_EQ(page->priceLabel->getPosition(), Vec2(72, 14));
        EXPECT_EQ(page->stars[0][0]->getPosition(), Vec2(72, 255.5f));
        EXPECT_EQ(page->stars[6][4]->getPosition(), Vec2(132, 132.5f));
        EXPECT_EQ(page->leftArrow->getParent()->getPosition(), middle + Vec2(0, -49));
        EXPECT_EQ(page->leftArrow->getParent()->getLocalZOrder(), 1001);
        EXPECT_EQ(page->leftArrow->getPosition(), Vec2(-120, 0));
        EXPECT_EQ(page->leftArrow->getScaleX(), -1.0f);
        EXPECT_EQ(page->rightArrow->getPosition(), Vec2(120, 0));
        const ember::Node* bar = page->levelLabel->getParent();
        EXPECT_EQ(bar->getPosition(), middle + Vec2(0, -100));
        EXPECT_EQ(bar->getLocalZOrder(), 1001);
        EXPECT_EQ(page->levelLabel->getPosition(), Vec2(72, -2));
        EXPECT_EQ(page->levelLabel->getAnchorPoint(), Vec2::ZERO);
        EXPECT_EQ(page->levelLabel->getColor(), ember::Color3B(0, 191, 254));
        EXPECT_EQ(page->classNameLabel->getPosition(), Vec2(124, -6));
        EXPECT_EQ(page->classNameLabel->getAnchorPoint(), Vec2::ZERO);
        // The skill boxes 254 apart from 370 left of the middle, their
        // lines 12 in from their left edges.
        const float scale = page->skillBoxes[0]->getScale();
        EXPECT_FLOAT_EQ(scale,
                        ClassChangeLayer::skillRowScale(width, page->skillBoxes[0]->getContentSize().width));
        for (int i = 0; i < kSkillBoxes; ++i) {
            SCOPED_TRACE("skill box " + std::to_string(i));
            const ember::Sprite* box = page->skillBoxes[static_cast<std::size_t>(i)];
            EXPECT_EQ(box->getLocalZOrder(), 1001);
            EXPECT_FLOAT_EQ(box->getPositionX(), width / 2 + scale * (-370.0f + 254.0f * static_cast<float>(i)));
            EXPECT_FLOAT_EQ(box->getPositionY(), kHeight / 2 - 175);
            EXPECT_EQ(page->skillNameLabels[static_cast<std::size_t>(i)]->getPosition(), Vec2(12, 124));
            EXPECT_EQ(page->skillEtherLabels[static_cast<std::size_t>(i)]->getPosition(), Vec2(12, 102));
            EXPECT_EQ(page->skillTextLabels[static_cast<std::size_t>(i)]->getPosition(), Vec2(12, 84));
            // Its description's box stays in the window.
            const float left = box->convertToWorldSpace(Vec2(12, 0)).x;
            const float right = box->convertToWorldSpace(Vec2(12 + 225, 0)).x;
            EXPECT_GE(left, -0.01f);
            EXPECT_LE(right, width + 0.01f);
        }
        // The lock box shows for a locked class only, above the middle.
        page->setOpenCondition(4);
        EXPECT_EQ(page->lockBox->getPosition(), middle + Vec2(0, 136));
        EXPECT_EQ(page->lockBox->getScale(), 1.0f);
        page->classLevels[3] = 1;
        page->setOpenCondition(4);
        EXPECT_EQ(page->lockBox->getPosition(), Vec2(width / 2, 2000));
    }
    view->setDesignResolutionSize(kWidth, kHeight, ember::ResolutionPolicy::SHOW_ALL);
}

// The class texts in each language, and a table row that words the skill
// boxes' ether line otherwise in Korean and Japanese, which the line does
// not read: it is the same words everywhere.
class ClassChangeLanguageTest : public ClassChangeTest
{
protected:
    void adjustTables(gametest::FixtureTables& tables) override
    {
        ClassChangeTest::adjustTables(tables);
        for (LocalString& text : tables.texts) {
            if (text.index == 21011) text = {21011, "All units", "모든 유닛", "全ユニット"};
            if (text.index == 21249) text = {21249, "%s only", "%s 전용", "%s専用"};
            if (text.index == 21226) text = {21226, "Scout", "스카우트", "スカウト"};
        }
        tables.texts.push_back({30196, "Ether -%d   %s", "에테르 -%d   %s", "エーテル -%d   %s"});
    }
};

TEST_F(ClassChangeLanguageTest, TheEtherLineIsTheSameWordsInEveryLanguage)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    // The first skill box of a class in front, shown in the language.
    auto shownLine = [&](std::int32_t classId) {
        bringToFront(page, classId);
        page->updateClassInfo();
        return labelText(page->skillEtherLabels[0]);
    };
    auto line = [&](std::int32_t classId, const char* users) {
        bringToFront(page, classId);
        const SkillInfo& skill = page->selectedUnit->classSkills.at(0);
        EXPECT_EQ(skill.classBound, classId != 1);
        return "Ether -" + std::to_string(skill.etherCost) + "   " + users;
    };
    const struct
    {
        std::int32_t language;
        const char* anyClass;
        const char* scoutOnly;
    } cases[] = {{kLanguageKorean, "모든 유닛", "스카우트 전용"},
                 {kLanguageJapanese, "全ユニット", "スカウト専用"},
                 {kLanguageEnglish, "All units", "Scout only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        game()->language = c.language;
        EXPECT_EQ(shownLine(1), line(1, c.anyClass));
        EXPECT_EQ(shownLine(3), line(3, c.scoutOnly));
    }
}

TEST(ClassChangeSkillRow, DrawnSmallerOnlyWhereItsTextsWouldLeaveTheWindow)
{
    // The content's box pictures are 240 wide: the row's texts reach from
    // 478 left of the middle to 509 right of it.
    constexpr float kBoxWidth = 240.0f;
    const struct
    {
        float width;
        float scale;
    } cases[] = {{853.33f, 426.665f / 509}, {960, 480.0f / 509}, {1018, 1}, {1024, 1}, {1136, 1}, {2000, 1}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ClassChangeLayer::skillRowScale(c.width, kBoxWidth), c.scale) << c.width;
    }
}

TEST_F(ClassChangeTest, HeldArrowsTurnTheRingEveryTenthOfASecond)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(frontClass(page), 1);
    EXPECT_EQ(page->leftArrow->getName(), "formation.classchange.left");

    // Held until it has turned twice; what stood in front each time.
    auto hold = [&](ember::MenuItemSprite* arrow) {
        std::vector<std::int32_t> fronts;
        std::vector<int> turnFrames;
        arrow->selected();
        for (int frame = 1; frame <= 30 && fronts.size() < 2; ++frame) {
            const std::int32_t before = frontClass(page);
            frames(1);
            if (frontClass(page) != before) {
                fronts.push_back(frontClass(page));
                turnFrames.push_back(frame);
            }
        }
        arrow->unselected();
        EXPECT_EQ(turnFrames.size(), 2u);
        if (turnFrames.size() == 2) {
            EXPECT_NEAR(turnFrames[1] - turnFrames[0], 6, 1);
        }
        return fronts;
    };
    services.calls.clear();
    // Left: the next lower id, class 25 after class 1.
    EXPECT_EQ(hold(page->leftArrow), (std::vector<std::int32_t>{25, 24}));
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_click2.wav"), 2);
    EXPECT_EQ(page->placeOf(24), 0);
    EXPECT_EQ(page->placeOf(1), 2);
    frames(15);
    EXPECT_EQ(page->classUnits.at(23)->getPosition(), page->ringPositions[0]);
    // Right: the next higher, class 1 after class 25.
    EXPECT_EQ(hold(page->rightArrow), (std::vector<std::int32_t>{25, 1}));
    // Nothing turns while neither is held.
    frames(30);
    EXPECT_EQ(frontClass(page), 1);
}

TEST_F(ClassChangeTest, TheClassInFrontShowsItsValuesAndPrice)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    // Its own class: cost 10 times level 7.
    EXPECT_EQ(page->price, 70);
    EXPECT_EQ(labelText(page->priceLabel), "70");
    EXPECT_EQ(labelText(page->levelLabel), "7");
    EXPECT_EQ(labelText(page->classNameLabel), "Soldier");
    EXPECT_EQ(labelText(page->weaponLabel), "Swords");
    EXPECT_EQ(labelText(page->specialSkillLabel), "None");
    EXPECT_EQ(page->lockBox->getPositionY(), 2000.0f);
    EXPECT_TRUE(screen->classChangeButton->isEnabled());

    // The scout, open at 12.
    bringToFront(page, 3);
    EXPECT_EQ(page->price, kScoutCost * 12);
    // The thief, locked: free, greyed, its condition shown, its skills red.
    bringToFront(page, 4);
    EXPECT_EQ(page->price, 0);
    EXPECT_EQ(labelText(page->priceLabel), "0");
    EXPECT_FALSE(screen->classChangeButton->isEnabled());
    EXPECT_EQ(screen->classChangeButton->getColor(), kDisabledButtonTint);
    EXPECT_EQ(screen->classChangeLabel->getColor(), kDisabledCaptionTint);
    EXPECT_EQ(page->lockBox->getPosition(), Vec2(kWidth / 2, kHeight / 2 + 136));
    EXPECT_EQ(labelText(page->conditionLabel), "Locked: soldier and archer 6");
    EXPECT_EQ(page->skillNameLabels[0]->getColor(), ember::Color3B::RED);
    EXPECT_EQ(page->skillNameLabels[1]->getColor(), ember::Color3B::RED);
    // Star values: 7 shows all five, 4 four, 0 none.
    auto shown = [&](int row) {
        return std::count_if(page->stars[row].begin(), page->stars[row].end(),
                             [](const ember::Sprite* star) { return star->isVisible(); });
    };
    EXPECT_EQ(shown(0), 5);
    EXPECT_EQ(shown(5), 4); // speed before critical
    EXPECT_EQ(shown(6), 2);
    EXPECT_EQ(shown(2), 0);
    // The thief has three skills: the fourth box is off the screen.
    EXPECT_EQ(page->skillBoxes[3]->getPositionY(), 2000.0f);
    EXPECT_EQ(page->skillBoxes[2]->getPositionY(), kHeight / 2 - 175);
    // Back at an open class the button is white again.
    bringToFront(page, 1);
    EXPECT_TRUE(screen->classChangeButton->isEnabled());
    EXPECT_EQ(screen->classChangeButton->getColor(), ember::Color3B::WHITE);
    EXPECT_EQ(screen->classChangeLabel->getColor(), ember::Color3B::WHITE);
}

TEST_F(ClassChangeTest, AConfirmedChangeChargesChangesSavesAndRebuilds)
{
    struct Case
    {
        const char* what;
        std::int32_t toClass;
        std::int32_t levelThere;
        std::int64_t price;
        bool weaponReturns;
    };
    const Case cases[] = {
        {"to the thief, who holds swords too", 4, 3, kThiefCost * 3, false},
        {"to the scout, who does not", 3, 12, kScoutCost * 12, true},
    };
    const UnitRecord fixture = user->roster[0];
    for (const Case& c : cases) {
        user->roster[0] = fixture;
        user->roster[0].classLevels[static_cast<std::size_t>(c.toClass - 1)] = c.levelThere;
        user->gold = 1000;
        ClassChangeLayer* page = openPage();
        ASSERT_NE(page, nullptr) << c.what;
        FormationScene* old = screen;
        bringToFront(page, c.toClass);
        screen->onClassChange(screen->classChangeButton);
        ASSERT_NE(question(), nullptr) << c.what;
        EXPECT_EQ(question()->getTag(), 504) << c.what;
        EXPECT_EQ(message(question()),
                  "Change for " + std::to_string(c.price) + " gold to " + getClassName(c.toClass) + "?")
            << c.what;
        // Declined: nothing changes and the page stays.
        screen->popupCancelCallback(nullptr);
        EXPECT_EQ(screen->unitDetail->classChangeLayer, page) << c.what;
        EXPECT_EQ(user->getGold(), 1000.0) << c.what;

        screen->onClassChange(screen->classChangeButton);
        services.calls.clear();
        screen->popupConfirmCallback(nullptr);
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "unlock firstClassChange"), 1) << c.what;
        EXPECT_EQ(user->getGold(), 1000.0 - static_cast<double>(c.price)) << c.what;
        const UnitRecord& changed = user->roster[0];
        EXPECT_EQ(changed.classId, c.toClass) << c.what;
        // The class levels stay: the new class's level is the class level now.
        EXPECT_EQ(changed.classLevels[0], 7) << c.what;
        EXPECT_EQ(changed.classLevels[static_cast<std::size_t>(c.toClass - 1)], c.levelThere) << c.what;
        EXPECT_EQ(changed.level, 7) << c.what;
        // The archer's skill leaves the macros; the rest move up.
        EXPECT_EQ(changed.conditions, (std::array<std::int32_t, 5>{1103, 0, 0, 0, 0})) << c.what;
        EXPECT_EQ(changed.actions, (std::array<std::int32_t, 5>{2001, 0, 0, 0, 0})) << c.what;
        EXPECT_EQ(worn(changed)[2], c.weaponReturns ? 0 : kWornWeapon) << c.what;
        EXPECT_EQ(user->formations[0][0].classId, c.toClass) << c.what;
        const SaveSlot saved = savedSlot();
        EXPECT_EQ(saved.roster[0].classId, c.toClass) << c.what;
        EXPECT_EQ(saved.gold, user->getGold()) << c.what;
        EXPECT_EQ(itemCounts(saved), expectedCounts(10, {})) << c.what;
        if (c.weaponReturns) {
            // Put at the end of the inventory, unsorted.
            EXPECT_EQ(saved.inventory.back().hp, kWornWeapon) << c.what;
        }

        // Built anew on the same unit's detail view, and it takes touches.
        frames(30);
        screen = runningFormation();
        ASSERT_NE(screen, nullptr) << c.what;
        EXPECT_NE(screen, old) << c.what;
        EXPECT_EQ(screen->viewMode, 1) << c.what;
        EXPECT_EQ(screen->unitStatus->shownUnit->unitId, 10001) << c.what;
        EXPECT_EQ(screen->unitStatus->shownUnit->classId, c.toClass) << c.what;
        EXPECT_EQ(screen->unitStatus->shownUnit->getLevel(), c.levelThere) << c.what;
        EXPECT_FALSE(game()->hasPartySelection) << c.what;
        grid = screen->unitDetail->itemListLayer;
        ember::test::Finger one = finger();
        one.down(cellPoint(0));
        frames(1);
        EXPECT_EQ(screen->unitDetail->mode, kDetailItemDrag) << c.what;
        one.up(cellPoint(0));
        frames(1);
    }
}

TEST_F(ClassChangeTest, RefusedForItsOwnClassWithoutTheGoldAndWithoutRoomForTheWeapon)
{
    struct Case
    {
        const char* what;
        std::int32_t toClass;
        double gold;
        int inventory;
        const char* notice;
    };
    const Case cases[] = {
        {"its own class", 1, 1000, 10, "That is its class"},
        {"one gold short", 3, kScoutCost * 12 - 1, 10, "Not enough gold"},
        {"a weapon the full inventory has no room for", 3, 1000, kMaxInventoryItems, "The inventory is full"},
    };
    for (const Case& c : cases) {
        user->gold = c.gold;
        fillInventory(c.inventory);
        ClassChangeLayer* page = openPage();
        ASSERT_NE(page, nullptr) << c.what;
        bringToFront(page, c.toClass);
        screen->onClassChange(screen->classChangeButton);
        services.calls.clear();
        if (question()) screen->popupConfirmCallback(nullptr);
        EXPECT_EQ(lastNotice(), c.notice) << c.what;
        // A change refused earns nothing.
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "unlock firstClassChange"), 0) << c.what;
        EXPECT_EQ(user->roster[0].classId, 1) << c.what;
        EXPECT_EQ(user->getGold(), c.gold) << c.what;
        EXPECT_EQ(screen->unitDetail->classChangeLayer, page) << c.what;
        frames(30);
        EXPECT_EQ(runningFormation(), screen) << c.what;
    }
}

TEST_F(ClassChangeTest, PricesAndRefundsBeyondTwoToTheThirtyFirstAreExact)
{
    // The wizard's cost times level 9 is 2.7e9 gold.
    user->roster[0].classLevels[24] = 9;
    user->gold = 3e9;
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    bringToFront(page, 25);
    EXPECT_EQ(page->price, 2'700'000'000);
    EXPECT_EQ(labelText(page->priceLabel), "2700000000");
    screen->onClassChange(screen->classChangeButton);
    EXPECT_EQ(message(question()), "Change for 2700000000 gold to " + getClassName(25) + "?");
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(user->getGold(), 300'000'000.0);
    frames(30);

    // Discharged, the wizard (cost above 2^31 / 10) refunds ten times it.
    screen = runningFormation();
    ASSERT_NE(screen, nullptr);
    const Unit* wizard = screen->unitStatus->shownUnit;
    ASSERT_EQ(wizard->classId, 25);
    const std::int64_t refund = 10 * std::int64_t{wizard->cost};
    ASSERT_GT(refund, std::int64_t{1} << 31);
    screen->onDischarge(screen->dischargeButton);
    EXPECT_EQ(message(question()), "Discharge for " + std::to_string(refund) + " gold?");
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(user->getGold(), 300'000'000.0 + static_cast<double>(refund));
}

} // namespace
