// The tutorial as a new player meets it: the content pack, a new save slot,
// the world map's dialogs and the formation screen's, every step done as
// the dialogs ask, at each window size the game lays its screens out for.
// After every step one dialog panel shows, the arrow while the dialog
// points, and the screen inspector's hint names what the dialog asks for.
// The last dialog goes by itself. And what the
// tutorial shows of the macro bars holds at every size: a bar dragged by
// its plate, in sight and in reach, moves one slot; and the detail page's
// small parts keep clear of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ember/math/AffineTransform.h"
#include "ember/ui/UiInspector.h"
#include "game/model/Unit.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/party/ItemListLayer.h"
#include "game/party/MacroFolderLayer.h"
#include "game/party/UnitListLayer.h"
#include "game/model/Item.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/ui/BattleText.h"
#include "game/ui/MacroLabels.h"
#include "game/shell/ShellTestSupport.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

using ember::Rect;
using ember::Vec2;
// How a dialog points at what it names: not at all, or with its arrow
// (swaying beside it, or showing a drag).
enum class Kind
{
    None,
    Arrow,
    Drag,
};

// How far a standing unit's head is above its feet.
constexpr float kUnitHeight = 95.0f;

Vec2 middle(const Rect& box)
{
    return Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
}

Rect worldBox(const ember::Node* node)
{
    return ember::RectApplyTransform(Rect(Vec2::ZERO, node->getContentSize()), node->getNodeToWorldTransform());
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

bool liesWithin(const Rect& inner, const Rect& outer)
{
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

std::string describe(const Rect& box)
{
    return std::to_string(box.getMinX()) + "," + std::to_string(box.getMinY()) + " to " +
           std::to_string(box.getMaxX()) + "," + std::to_string(box.getMaxY());
}

class NewPlayerTutorialTest : public shelltest::WindowSizeTest
{
protected:
    void SetUp() override
    {
        WindowSizeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ember::ui::inspector::setHint("");
    }

    // The named node of the running scene while it shows, in design points.
    std::optional<Rect> boxOf(const std::string& name) const
    {
        const ember::Node* found = findShownNode(director->getRunningScene(), name);
        if (!found) return std::nullopt;
        return worldBox(found);
    }

    TutorialLayer* tutorial() const
    {
        if (auto* world = runningLayer<WorldMapScene>()) return world->tutorialLayer;
        auto* formation = runningLayer<FormationScene>();
        return formation && formation->tutorialLayer ? dynamic_cast<TutorialLayer*>(formation->tutorialLayer->node())
                                                     : nullptr;
    }

    ember::Sprite* shownPanel(TutorialLayer* layer) const
    {
        return layer->wideDialog->isVisible() ? layer->wideDialog : layer->narrowDialog;
    }

    void runUntilTrue(const std::function<bool()>& done, double seconds = 10.0)
    {
        const double until = now() + seconds;
        while (!done() && now() < until) frame();
    }

    void tapAt(const Vec2& point)
    {
        ember::test::Finger(view).tap(point);
        frame();
    }

    void tapNamed(const std::string& name)
    {
        const std::optional<Rect> box = boxOf(name);
        ASSERT_TRUE(box.has_value()) << name;
        tapAt(middle(*box));
    }

    // The dialog shown whole, then the next one, as a player reads them.
    void nextDialog()
    {
        TutorialLayer* layer = tutorial();
        ASSERT_NE(layer, nullptr);
        runUntilTrue([&] { return layer->waitingForTap; });
        ASSERT_TRUE(layer->waitingForTap) << "at progress " << user()->tutorialProgress;
        const Vec2 panel = middle(worldBox(shownPanel(layer)));
        if (layer->typingState == kTutorialTyping) tapAt(panel);
        tapAt(panel);
        runFor(0.5);
    }

    // A finger from one named node to another, in steps, lifted there.
    void dragNamed(const std::string& from, const std::string& to)
    {
        const std::optional<Rect> start = boxOf(from);
        const std::optional<Rect> end = boxOf(to);
        ASSERT_TRUE(start && end) << from << " to " << to;
        ember::test::Finger finger(view);
        finger.down(middle(*start));
        frame();
        for (int step = 1; step <= 8; ++step) {
            finger.move(middle(*start) + (middle(*end) - middle(*start)) * (static_cast<float>(step) / 8.0f));
            frame();
        }
        finger.up(middle(*end));
        runFor(0.5);
    }

    UserData* user() const { return UserData::getInstance(); }

    // The formation screen of a slot past the tutorial, on its board.
    FormationScene* openBoardPastTheTutorial()
    {
        user()->completeTutorial();
        game()->formationReturnScene = kSceneWorldMap;
        start(ScreenId::Formation);
        runFor(1.0);
        return runningLayer<FormationScene>();
    }

    // The same in its detail view.
    FormationScene* openDetailPastTheTutorial()
    {
        openBoardPastTheTutorial();
        tapNamed("formation.detail");
        runFor(1.0);
        return runningLayer<FormationScene>();
    }

    struct Step
    {
        Kind kind;
        std::string pointedAt;
    };

    // Dialogs read one after another, each with only its own pieces.
    void readDialogs(std::initializer_list<Step> steps)
    {
        for (const Step& step : steps) {
            expectStep(step.kind, step.pointedAt);
            nextDialog();
        }
    }

    // One dialog panel shows, and the screen inspector's hint names what
    // the dialog asks the player to use.
    void expectStep(Kind kind, const std::string& pointedAt)
    {
        TutorialLayer* layer = tutorial();
        ASSERT_NE(layer, nullptr);
        SCOPED_TRACE("progress " + std::to_string(user()->tutorialProgress) + ", " + pointedAt);
        EXPECT_EQ(ember::ui::inspector::listScreen().hint, pointedAt);
        EXPECT_NE(layer->wideDialog->isVisible(), layer->narrowDialog->isVisible()) << "one panel";
        if (kind != Kind::None) {
            EXPECT_TRUE(layer->arrow->isVisible());
        }
        if (kind == Kind::None || pointedAt.empty()) return;
        ASSERT_TRUE(boxOf(pointedAt).has_value()) << "the node named shows";
        // What a dialog waits for the player to use is there to be used.
        if (isTutorialStopPoint(user()->tutorialProgress) && !layer->waitingForTap) {
            bool listed = false;
            for (const auto& button : ember::ui::inspector::listScreen().buttons) listed |= button.name == pointedAt;
            EXPECT_TRUE(listed) << "the screen inspector lists " << pointedAt;
        }
    }
};

TEST_P(NewPlayerTutorialTest, EveryStepShowsOnlyItsOwnPiecesAndPointsAtWhatItNames)
{
    start(ScreenId::WorldMap);
    ASSERT_NE(tutorial(), nullptr);
    EXPECT_EQ(user()->tutorialProgress, 0);

    // The world map: the welcome, then the formation button.
    runUntilTrue([&] { return tutorial()->waitingForTap; });
    readDialogs({{Kind::None, ""}, {Kind::Arrow, "worldmap.formation"}});
    ASSERT_EQ(user()->tutorialProgress, 2);
    expectStep(Kind::Arrow, "worldmap.formation");
    tapNamed("worldmap.formation");
    runUntilTrue([&] { return runningLayer<FormationScene>() != nullptr; });
    ASSERT_NE(runningLayer<FormationScene>(), nullptr);
    EXPECT_EQ(ember::ui::inspector::listScreen().hint, "") << "the world map's hint left with it";

    // The roster onto the board.
    runUntilTrue([&] { return tutorial() && tutorial()->waitingForTap; });
    readDialogs({{Kind::Drag, "formation.roster.0"}});
    ASSERT_EQ(user()->tutorialProgress, 4);
    expectStep(Kind::Drag, "formation.roster.0");
    // The drag shown moves on to the next unit and a free tile as each
    // unit is placed.
    dragNamed("formation.roster.0", "formation.tile.1.1");
    expectStep(Kind::Drag, "formation.roster.1");
    EXPECT_EQ(ember::ui::inspector::listScreen().drop, "formation.tile.0.1");
    dragNamed("formation.roster.1", "formation.tile.0.1");
    dragNamed("formation.roster.2", "formation.tile.2.1");
    expectStep(Kind::Drag, "formation.roster.3");
    EXPECT_EQ(ember::ui::inspector::listScreen().drop, "formation.tile.1.2");
    dragNamed("formation.roster.3", "formation.tile.1.2");
    ASSERT_EQ(user()->tutorialProgress, 6) << "placed: " << runningLayer<FormationScene>()->unitSet->usedCapacity;
    readDialogs({{Kind::None, ""}, {Kind::Arrow, "formation.detail"}});
    ASSERT_EQ(user()->tutorialProgress, 7);
    expectStep(Kind::Arrow, "formation.detail");

    // The detail page: the bars, their halves, the handle, then the bag.
    tapNamed("formation.detail");
    runUntilTrue([&] { return tutorial()->waitingForTap; });
    ASSERT_EQ(user()->tutorialProgress, 9);
    readDialogs({{Kind::None, ""},
                 {Kind::Arrow, ""},
                 {Kind::None, ""},
                 {Kind::None, ""},
                 {Kind::None, ""},
                 {Kind::None, ""},
                 {Kind::Drag, ""}});
    ASSERT_EQ(user()->tutorialProgress, 15);
    expectStep(Kind::Drag, "formation.items.cell.0");
    dragNamed("formation.items.cell.0", "formation.portrait");
    ASSERT_EQ(user()->tutorialProgress, 17) << "the item was worn";

    // Level up, then the class page.
    readDialogs({{Kind::None, ""}, {Kind::Arrow, "formation.levelup"}, {Kind::Arrow, "formation.classchange"}});
    ASSERT_EQ(user()->tutorialProgress, 19);
    tapNamed("formation.classchange");
    runFor(1.0);
    ASSERT_EQ(user()->tutorialProgress, 21);
    expectStep(Kind::None, "");
    // The wide dialog across the page's upper part, above the class in
    // front and the arrows that turn the ring.
    FormationScene* screen = runningLayer<FormationScene>();
    ClassChangeLayer* page = screen->unitDetail->classChangeLayer;
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(shownPanel(tutorial()), tutorial()->wideDialog);
    const Rect panel = worldBox(shownPanel(tutorial()));
    EXPECT_EQ(middle(panel), Vec2(design.width / 2, design.height - 180));
    EXPECT_FALSE(panel.containsPoint(page->selectedUnit->convertToWorldSpace(Vec2(0, kUnitHeight))));
    for (const char* name : {"formation.classchange.left", "formation.classchange.right"}) {
        EXPECT_FALSE(overlaps(panel, *boxOf(name))) << name;
    }
    nextDialog();
    // The dialog before the one that asks for Back points at nothing: the
    // screen does not take Back before progress 23.
    readDialogs({{Kind::None, ""}, {Kind::Arrow, "formation.back"}});
    ASSERT_EQ(user()->tutorialProgress, 23);

    // Back twice, quickly: the last dialog, alone, and then nothing at all.
    tapNamed("formation.back");
    runFor(0.2);
    tapNamed("formation.back");
    runFor(0.2);
    TutorialLayer* layer = tutorial();
    ASSERT_EQ(user()->tutorialProgress, kTutorialFinished);
    EXPECT_TRUE(layer->showingFarewell());
    expectStep(Kind::None, "");
    runFor(kFarewellSeconds + 1.0);
    EXPECT_FALSE(layer->showingFarewell());
    for (const ember::Node* piece : {static_cast<ember::Node*>(layer->wideDialog),
                                     static_cast<ember::Node*>(layer->narrowDialog),
                                     static_cast<ember::Node*>(layer->arrow),
                                     static_cast<ember::Node*>(layer->highlight)}) {
        EXPECT_FALSE(piece->isVisible());
    }
    // The board view's own buttons, and none of the detail view's.
    const Rect window(Vec2::ZERO, design);
    for (const char* name : {"formation.detail", "formation.confirm"}) EXPECT_TRUE(overlaps(window, *boxOf(name)));
    for (const char* name : {"formation.discharge", "formation.back", "formation.classchange"}) {
        EXPECT_FALSE(overlaps(window, *boxOf(name))) << name;
    }
    const ember::ui::inspector::ScreenListing listing = ember::ui::inspector::listScreen();
    EXPECT_EQ(listing.hint, "");
    EXPECT_EQ(listing.busy, "");
    for (const auto& button : listing.buttons) EXPECT_NE(button.name, "tutorial.next");
}

TEST_P(NewPlayerTutorialTest, ABarDraggedByItsPlateMovesOneSlot)
{
    // The first unit with five conditions told apart.
    user()->roster.front().conditions = {1101, 1102, 1103, 1104, 1105};
    user()->roster.front().actions = {2001, 2002, 2003, 2004, 2001};
    FormationScene* screen = openDetailPastTheTutorial();
    ASSERT_NE(screen, nullptr);
    const Unit* unit = screen->unitDetail->unit;
    ASSERT_NE(unit, nullptr);
    const Rect window(Vec2::ZERO, design);

    // Each bar's plate under its halves, near its left end, is in the
    // window, where a finger takes the bar.
    auto plateOf = [&](int slot) {
        const std::string name = "macro.slot." + std::to_string(slot);
        const ember::Node* bar = findShownNode(director->getRunningScene(), name);
        EXPECT_NE(bar, nullptr) << slot;
        const Vec2 point = bar->convertToWorldSpace(Vec2(12, 8));
        EXPECT_TRUE(window.containsPoint(point)) << "slot " << slot;
        return point;
    };
    // The bar's corner follows the finger: lifted at the place's own
    // height plus 2 for a place above, minus 2 for one below.
    auto dragHandle = [&](int from, int to) {
        const Vec2 start = plateOf(from);
        const Vec2 end = plateOf(to) + Vec2(0, to < from ? 2.0f : -2.0f) * screen->detailScale -
                         Vec2(0, 8) * screen->detailScale;
        ember::test::Finger finger(view);
        finger.down(start);
        frame();
        for (int step = 1; step <= 6; ++step) {
            finger.move(start + (end - start) * (static_cast<float>(step) / 6.0f));
            frame();
        }
        finger.up(end);
        runFor(0.3);
    };

    dragHandle(2, 1);
    EXPECT_EQ((std::vector<std::int32_t>(unit->macroConditions, unit->macroConditions + kMacroSlotCount)),
              (std::vector<std::int32_t>{1102, 1101, 1103, 1104, 1105}))
        << "up one slot";
    dragHandle(4, 5);
    EXPECT_EQ((std::vector<std::int32_t>(unit->macroConditions, unit->macroConditions + kMacroSlotCount)),
              (std::vector<std::int32_t>{1102, 1101, 1103, 1105, 1104}))
        << "down one slot";
}

TEST_P(NewPlayerTutorialTest, TheBoardAndTheCapacityLieWholeInTheWindow)
{
    FormationScene* screen = openBoardPastTheTutorial();
    ASSERT_NE(screen, nullptr);
    const Rect window(Vec2::ZERO, design);
    for (const ember::Node* part : {static_cast<const ember::Node*>(screen->unitSet->boardArt),
                                    static_cast<const ember::Node*>(screen->unitSet->capacityBackdrop)}) {
        ASSERT_NE(part, nullptr);
        const Rect box = worldBox(part);
        EXPECT_TRUE(window.containsPoint(box.origin) &&
                    window.containsPoint(box.origin + Vec2(box.size.width, box.size.height)))
            << box.origin.x << "," << box.origin.y << " " << box.size.width << "x" << box.size.height;
    }
}

TEST_P(NewPlayerTutorialTest, TheDetailPagesSmallPartsKeepClearOfEachOther)
{
    // A unit far up its class, so that its class level is four digits.
    UnitRecord& first = user()->roster.front();
    first.classLevels[static_cast<std::size_t>(first.classId - 1)] = 9999;
    FormationScene* screen = openDetailPastTheTutorial();
    ASSERT_NE(screen, nullptr);
    UnitStatus* status = screen->unitStatus;
    UnitDetail* page = screen->unitDetail;

    // The class bar: its level and name on it, side by side.
    EXPECT_EQ(labelText(status->classLevelLabel), "9999");
    const Rect level = worldBox(status->classLevelLabel);
    const Rect name = worldBox(status->classNameLabel);
    EXPECT_FALSE(overlaps(level, name)) << level.getMaxX() << " reaches " << name.getMinX();
    // The sale toggle's faces: the check box and the caption's picture lie
    // on the button from its bottom left corner, at full size.
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE("state " + std::to_string(state));
        const auto* face =
            dynamic_cast<const ember::MenuItemSprite*>(page->saleToggle->getSubItems().at(static_cast<std::size_t>(state)));
        ASSERT_NE(face, nullptr);
        int laid = 0;
        for (const ember::Node* child : face->getChildren()) {
            if (child == face->getNormalImage() || child == face->getSelectedImage()) continue;
            ++laid;
            EXPECT_EQ(child->getPosition(), Vec2::ZERO);
            EXPECT_EQ(child->getAnchorPoint(), Vec2::ZERO);
            EXPECT_EQ(child->getLocalZOrder(), 1);
            EXPECT_EQ(child->getScale(), 1.0f);
        }
        EXPECT_EQ(laid, 2);
    }
    // The type badge of every item in the bag rides its shadow, under the
    // icon, as in the shop and the result.
    for (const Item* item : page->itemListLayer->items) {
        ASSERT_NE(item->typeIcon, nullptr);
        EXPECT_EQ(item->typeIcon->getParent(), item->iconShadow);
        EXPECT_EQ(item->iconShadow->getParent(), page->itemListLayer);
        EXPECT_LT(item->iconShadow->getLocalZOrder(), item->icon->getLocalZOrder());
    }
    // The disabled Level Up: its own picture tinted dark grey, no picture
    // of its own for the state.
    user()->gold = 0;
    status->refreshLevelUpButton();
    EXPECT_FALSE(status->levelUpButton->isEnabled());
    EXPECT_EQ(status->levelUpButton->getDisabledImage(), nullptr);
    EXPECT_EQ(status->levelUpButton->getNormalImage()->getDisplayedColor(), ember::Color3B(50, 50, 50));
}

TEST_P(NewPlayerTutorialTest, TheFolderPagesWordsStayInTheWindow)
{
    FormationScene* screen = openDetailPastTheTutorial();
    ASSERT_NE(screen, nullptr);
    screen->unitDetail->toggleMacroFolder(screen->unitDetail->folderButton);
    runFor(1.0);
    MacroFolderLayer* folders = screen->macroFolderLayer;
    ASSERT_EQ(screen->unitDetail->mode, kDetailFolders);
    const Rect window(Vec2::ZERO, design);
    // The pairs' label boxes, where their words wrap, inside the window;
    // the panel and the pairs stand where the layout puts them wherever
    // that holds.
    for (std::size_t k = 0; k < folders->actionLabels.size(); ++k) {
        for (const ember::Node* label : {folders->conditionLabels[k], folders->actionLabels[k]}) {
            EXPECT_TRUE(liesWithin(worldBox(label), window)) << describe(worldBox(label));
        }
    }
    const float shift = MacroFolderLayer::narrowWindowShift(design.width, macroLabelStyle().box.width);
    EXPECT_EQ(folders->panel->getPosition(), Vec2(design.width / 2 + 325 - shift, design.height / 2 + 15));
    if (design.width >= 960) {
        EXPECT_EQ(shift, 0.0f);
    }
    // Every slot button within reach.
    for (const ember::MenuItem* slot : folders->slotButtons) {
        EXPECT_TRUE(liesWithin(worldBox(slot), window)) << slot->getName();
        EXPECT_GE(worldBox(slot).size.height, 40.0f) << slot->getName();
    }
    for (const ember::Node* button : {static_cast<const ember::Node*>(folders->saveButton),
                                      static_cast<const ember::Node*>(folders->loadButton)}) {
        EXPECT_TRUE(liesWithin(worldBox(button), worldBox(folders->panel))) << button->getName();
    }
}

TEST_P(NewPlayerTutorialTest, ARingUnitsLevelStandsOverItsHeadUntilItComesToTheFront)
{
    // Every class open, so that every ring unit has a level to show.
    UnitRecord& first = user()->roster.front();
    for (std::int32_t& level : first.classLevels) level = std::max(level, 3);
    FormationScene* screen = openDetailPastTheTutorial();
    ASSERT_NE(screen, nullptr);
    tapNamed("formation.classchange");
    runFor(1.0);
    ClassChangeLayer* page = screen->unitDetail->classChangeLayer;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(labelText(page->levelLabel), std::to_string(page->levelIn(page->selectedUnit->classId)));
    for (int turn = 0; turn <= kRingPlaces; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        for (const auto& [index, unit] : page->classUnits) {
            const ember::Node* level = page->levelLabelOf(index + 1);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->getParent(), unit);
            EXPECT_EQ(level->getPosition(), Vec2(0, 110));
            EXPECT_EQ(level->getLocalZOrder(), 10);
            EXPECT_EQ(labelText(level), "Lv. " + std::to_string(page->levelIn(index + 1)));
            // The unit in front shows its own until the ring first turns.
            EXPECT_EQ(level->isVisible(), turn == 0 || unit != page->selectedUnit) << "class " << index + 1;
        }
        page->rotateRight();
        runFor(0.4);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, NewPlayerTutorialTest, ::testing::ValuesIn(shelltest::kPlayedWindowSizes),
                         shelltest::windowSizeName);

} // namespace
