// What the formation screen's finger holds when its touch is cancelled, as
// the window layer cancels it when the window loses the focus or a press
// comes after a lost release. For every drag of the screen: the drag
// started, the touch cancelled, each button of the view pressed in turn and
// the back key, a tap where the drag began, and at the end the saved slot
// holds every item once and every unit once. Touches go through the view
// one finger an event, as the window layer sends them; buttons are pressed
// as their menu presses them. Also a second finger while the first holds,
// and the focus lost through the window layer itself.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "InventoryTestSupport.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventKeyboard.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/ItemListLayer.h"
#include "support/HeadlessGL.h"
#include "support/WindowScene.h"

namespace {

using inventorytest::InventoryTest;
using inventorytest::kHeight;
using inventorytest::kWidth;
using inventorytest::kWornHead;
using ember::Vec2;

constexpr float kBarWidth = 330.0f;
constexpr float kBarHeight = 82.0f;
constexpr std::int32_t kScout = 3;

// A point that takes macro bar place i: 20 left of the bar itself.
Vec2 barGrip(int place)
{
    return Vec2(kWidth / 2 - 144 - kBarWidth - 20, kHeight / 2 + 162 - 82 * place + 40);
}

class FormationHandTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        addFrame("macroBar.png", kBarWidth, kBarHeight);
        // Buttons a second finger lands on.
        for (const char* name : {"btn_nextUnit_n.png", "btn_nextUnit_s.png", "btn_nextSelect_n.png",
                                 "btn_nextSelect_s.png", "btn_nextSelect_d.png"}) {
            addFrame(name, 60, 60);
        }
        // The scout is open to the first unit, and it can pay for it.
        user->roster[0].classLevels[kScout - 1] = 12;
        user->gold = 100000;
        // The screen stays where it would leave: the one it returns to
        // cannot be built here.
        registerScreen(ScreenId::WorldMap, []() -> ember::Scene* { return nullptr; });
    }

    FormationScene* openBoard()
    {
        user->save(kSaveKindSlot);
        return screen = openFormation();
    }

    // The screen running now (a class change or a discharge builds it
    // anew) and its pages.
    void follow()
    {
        screen = runningFormation();
        ASSERT_NE(screen, nullptr);
        grid = screen->unitDetail->itemListLayer;
        status = screen->unitStatus;
    }

    void backKey()
    {
        ember::EventKeyboard released(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&released);
        frames(2);
        follow();
    }

    void press(const std::string& name)
    {
        ember::MenuItem* item = button(name);
        ASSERT_NE(item, nullptr) << name;
        item->activate();
        frames(2);
        follow();
    }

    // Closes whatever a press opened (a question declined), keeping the
    // view.
    void settle()
    {
        for (int i = 0; i < 8; ++i) {
            frames(2);
            follow();
            if (PopupLayer* open = screen->popup.get()) {
                for (int f = 0; f < 120 && !open->isPopReady; ++f) frames(1);
                backKey();
                continue;
            }
            const std::int32_t mode = screen->unitDetail->mode;
            if (screen->viewMode == 1 && mode >= kDetailMacroPicker && mode != kDetailItemDrag &&
                mode != kDetailEquipDrag) {
                backKey();
                continue;
            }
            if (screen->viewMode == 1 && !screen->unitDetail->inventoryInNormalMode()) {
                press("formation.back");
                continue;
            }
            return;
        }
        ADD_FAILURE() << "the screen does not settle";
    }

    // Back to the board view (its record and the inventory saved), then
    // the formation confirmed (saved again; the screen stays, as the next
    // one cannot be built here).
    void leaveAndSave()
    {
        settle();
        if (screen->viewMode == 1) backKey();
        frames(30);
        follow();
        screen->onConfirm(nullptr);
        frames(2);
    }

    void expectHandEmpty(const std::string& what) const
    {
        EXPECT_EQ(screen->unitSet->heldUnit, nullptr) << what;
        EXPECT_FALSE(screen->unitSet->unitListLayer->locked) << what;
        EXPECT_EQ(status->heldItem, nullptr) << what;
        EXPECT_EQ(status->draggedIcon, nullptr) << what;
        EXPECT_EQ(screen->unitDetail->draggedBar, nullptr) << what;
        EXPECT_EQ(screen->unitDetail->mode, kDetailIdle) << what;
        if (grid) {
            EXPECT_FALSE(grid->locked) << what;
        }
    }

    // A unit, an item or a macro bar in the hand.
    bool holds() const
    {
        return screen->unitSet->heldUnit || status->heldItem || status->draggedIcon ||
               screen->unitDetail->mode == kDetailBarDrag;
    }

    // Every item of the fixture once in the saved slot; every unit once in
    // the roster, and once at most in each formation set, which names only
    // units of the roster.
    void expectEveryItemAndUnitOnce(const std::string& what) const
    {
        const SaveSlot slot = savedSlot();
        EXPECT_EQ(itemCounts(slot), expectedCounts(10, {})) << what;
        std::set<std::int32_t> roster;
        for (const UnitRecord& unit : slot.roster) EXPECT_TRUE(roster.insert(unit.unitId).second) << what;
        for (const auto& set : slot.formations) {
            std::set<std::int32_t> placed;
            for (const FormationEntry& entry : set) {
                EXPECT_TRUE(placed.insert(entry.unitId).second) << what << ": unit " << entry.unitId;
                EXPECT_EQ(roster.count(entry.unitId), 1u) << what << ": unit " << entry.unitId;
            }
        }
    }

    // Where the named button stands on the screen.
    ember::Vec2 buttonPoint(const std::string& name) const
    {
        ember::MenuItem* item = button(name);
        EXPECT_NE(item, nullptr) << name;
        if (!item) return ember::Vec2::ZERO;
        const ember::Size size = item->getContentSize();
        return item->convertToWorldSpace(ember::Vec2(size.width / 2, size.height / 2));
    }

    // The shown unit's page of the class change ring turned to the scout,
    // who is bought.
    void buyTheScout()
    {
        press("formation.classchange");
        ClassChangeLayer* page = screen->unitDetail->classChangeLayer;
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < kRingPlaces && page->selectedUnit->classId != kScout; ++i) page->rotateRight();
        press("formation.classchange");
        ASSERT_NE(question(), nullptr);
        screen->popupConfirmCallback(nullptr);
        frames(30);
        follow();
    }
};

struct Drag
{
    const char* what;
    bool detailView;
    std::vector<Vec2> path;
    // What the cancel left, checked after a second of frames.
    std::function<void()> check;
};

using Steps = std::vector<std::pair<std::string, std::function<void()>>>;

TEST_F(FormationHandTest, ACancelledDragGivesBackWhatItHeldAndNoButtonLosesAnything)
{
    const Vec2 rosterEnd = rosterPoint(5);
    const Vec2 gridSpace(1000, 250);
    const std::vector<FormationEntry> fixtureBoard = {{1, 10001, 0, 0}, {3, 10002, 1, 1}};
    const Drag drags[] = {
        {"a board unit taken up", false, {tilePoint(0, 0), {640, 120}, {600, 300}},
         [&] {
             EXPECT_EQ(board(screen->unitSet), fixtureBoard);
             Unit* unit = screen->unitSet->findPlacedUnit(10001);
             ASSERT_NE(unit, nullptr);
             EXPECT_EQ(unit->getPosition(), tilePoint(0, 0));
             EXPECT_EQ(unit->sprite->getOpacity(), 255);
         }},
        {"a roster unit handed over", false, {rosterPoint(2), {640, 300}, {700, 200}},
         [&] {
             EXPECT_EQ(board(screen->unitSet), fixtureBoard);
             EXPECT_FALSE(screen->unitSet->unitListLayer->findUnit(10003)->joined);
         }},
        {"the roster pulled past its end", false, {rosterEnd, rosterEnd + Vec2(100, 0), rosterEnd + Vec2(200, 0)},
         [&] {
             // The spring comes to rest within a step of the end.
             EXPECT_NEAR(screen->unitSet->unitListLayer->getPositionX(), 0.0f, 1.5f) << "it springs back";
         }},
        {"an inventory item taken", true, {cellPoint(0), {800, 300}, panelPoint()},
         [&] {
             EXPECT_EQ(grid->items.size(), 10u);
             EXPECT_EQ(worn(status->shownUnit), (std::vector<std::int32_t>{1, 2, 3, 4}));
         }},
        {"a worn item taken from its slot", true, {slotPoint(2), {650, 300}, {900, 300}},
         [&] {
             EXPECT_EQ(worn(status->shownUnit), (std::vector<std::int32_t>{1, 2, 3, 4}));
             EXPECT_EQ(grid->items.size(), 10u);
         }},
        {"a macro bar dragged from its left", true, {barGrip(0), barGrip(0) - Vec2(0, 100), barGrip(0) - Vec2(0, 200)},
         [&] {
             EXPECT_EQ(screen->unitDetail->unit->macroConditions[0], 1102) << "the slots keep their order";
             EXPECT_EQ(screen->unitDetail->macroBars.at(0)->getPositionY(), kHeight / 2 + 162);
         }},
        {"the inventory pulled past its end", true, {gridSpace, gridSpace - Vec2(0, 80), gridSpace - Vec2(0, 160)},
         [&] {
             // The spring comes to rest within a step of the end.
             EXPECT_NEAR(grid->getPositionY(), 0.0f, 1.5f) << "it springs back";
         }},
    };
    auto pressing = [this](const char* name) { return [this, name] { press(name); }; };
    auto backKeyStep = [this] { backKey(); };
    // The buttons that keep the view first; the screen stays on confirm,
    // as the next one cannot be built here.
    const Steps boardButtons = {
        {"set before", pressing("formation.setprev")},  {"set after", pressing("formation.setnext")},
        {"unit before", pressing("formation.prevunit")}, {"unit after", pressing("formation.nextunit")},
        {"rename", pressing("formation.rename")},       {"level up", pressing("formation.levelup")},
        {"confirm", pressing("formation.confirm")},     {"detail", pressing("formation.detail")},
        {"back key", backKeyStep},
    };
    const Steps detailButtons = {
        {"condition", pressing("macro.slot.1.condition")},
        {"action", pressing("macro.slot.1.action")},
        {"best", pressing("formation.best")},
        {"reset", pressing("formation.reset")},
        {"skills", pressing("formation.skill")},
        {"folder", pressing("formation.folder")},
        {"sell", pressing("formation.sell")},
        {"sale toggle", pressing("formation.saletoggle")},
        {"all", pressing("formation.all")},
        {"sort", pressing("formation.sort")},
        {"unit before", pressing("formation.prevunit")},
        {"unit after", pressing("formation.nextunit")},
        {"rename", pressing("formation.rename")},
        {"level up", pressing("formation.levelup")},
        {"class change", pressing("formation.classchange")},
        {"discharge", pressing("formation.discharge")},
        {"the scout bought", [this] { buyTheScout(); }},
        {"discharge confirmed",
         [this] {
             press("formation.discharge");
             ASSERT_NE(question(), nullptr);
             screen->popupConfirmCallback(nullptr);
             frames(30);
             follow();
         }},
        {"back", pressing("formation.back")},
        {"back key", backKeyStep},
    };

    const std::vector<UnitRecord> roster = user->roster;
    const std::vector<ItemRecord> inventory = user->inventory;
    const auto formations = user->formations;
    const double gold = user->getGold();
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.what);
        user->roster = roster;
        user->inventory = inventory;
        user->formations = formations;
        user->currentFormation = 0;
        user->gold = gold;
        game()->hasPartySelection = false;
        if (drag.detailView) {
            ASSERT_NE(openDetail(), nullptr);
        } else {
            ASSERT_NE(openBoard(), nullptr);
        }
        follow();
        (void)dragWithoutLifting(drag.path);
        // What the window layer does when the window loses the focus.
        view->cancelAllTouches();
        frames(60);
        follow();
        expectHandEmpty("after the cancel");
        drag.check();

        for (const auto& [name, step] : drag.detailView ? detailButtons : boardButtons) {
            SCOPED_TRACE(name);
            step();
            if (HasFatalFailure()) return;
            settle();
            expectHandEmpty(name);
        }
        // A tap where the drag began, in whichever view is left.
        finger().tap(drag.path.front());
        frames(2);
        follow();
        leaveAndSave();
        expectEveryItemAndUnitOnce(drag.what);
    }
}

TEST_F(FormationHandTest, ASecondFingerOnAButtonWhileTheFirstHoldsDoesNothing)
{
    // The next unit wears a head item of its own.
    user->roster[1].equipment[0] = inventorytest::item(kItemHead, 77);
    ASSERT_NE(openDetail(), nullptr);
    follow();
    ASSERT_EQ(status->shownUnit->unitId, 10001);
    // Finger 1 takes the worn head item; finger 2, in its own event, taps
    // the next unit; finger 1 lifts on the panel.
    ember::test::Finger one = dragWithoutLifting({slotPoint(0), {650, 300}, panelPoint()});
    ASSERT_NE(status->heldItem, nullptr);
    finger(2).tap(buttonPoint("formation.nextunit"));
    frames(2);
    EXPECT_EQ(status->shownUnit->unitId, 10001) << "the unit stays";
    one.up(panelPoint());
    frames(30);
    follow();
    expectHandEmpty("after the drop");
    EXPECT_EQ(worn(status->shownUnit), (std::vector<std::int32_t>{1, 2, 3, 4}));
    leaveAndSave();
    const SaveSlot saved = savedSlot();
    std::map<std::int32_t, int> expected = expectedCounts(10, {});
    expected[77] = 1;
    EXPECT_EQ(itemCounts(saved), expected);
    EXPECT_EQ(worn(saved.roster[1]), (std::vector<std::int32_t>{77, 0, 0, 0}));

    // On the board: finger 1 holds a placed unit, finger 2 taps the next
    // set, finger 1 puts it back on its tile.
    backKey();
    frames(30);
    follow();
    ASSERT_EQ(screen->viewMode, 0);
    one = dragWithoutLifting({tilePoint(0, 0), {640, 120}});
    ASSERT_NE(screen->unitSet->heldUnit, nullptr);
    finger(2).tap(buttonPoint("formation.setnext"));
    frames(2);
    EXPECT_EQ(user->currentFormation, 0) << "the set stays";
    one.move(tilePoint(0, 0));
    one.up(tilePoint(0, 0));
    frames(30);
    expectHandEmpty("after the unit went back");
    EXPECT_EQ(board(screen->unitSet), (std::vector<FormationEntry>{{1, 10001, 0, 0}, {3, 10002, 1, 1}}));
}

TEST_F(FormationHandTest, WhileTheHandHoldsTheButtonsThatWouldLoseItWait)
{
    struct Held
    {
        const char* what;
        bool detailView;
        std::vector<Vec2> path;
    };
    const Held drags[] = {
        {"a board unit taken up", false, {tilePoint(0, 0), {640, 120}}},
        {"an inventory item taken", true, {cellPoint(0), {800, 300}, panelPoint()}},
        {"a worn item taken from its slot", true, {slotPoint(2), {650, 300}, {900, 300}}},
        {"a macro bar dragged from its left", true, {barGrip(0), barGrip(0) - Vec2(0, 100)}},
    };
    const std::vector<std::string> boardButtons = {"formation.prevunit", "formation.nextunit", "formation.levelup",
                                                   "formation.confirm", "formation.detail"};
    const std::vector<std::string> detailButtons = {"formation.classchange", "formation.folder",
                                                    "formation.prevunit",    "formation.nextunit",
                                                    "formation.levelup",     "formation.discharge",
                                                    "formation.back"};
    const std::vector<UnitRecord> roster = user->roster;
    const std::vector<ItemRecord> inventory = user->inventory;
    for (const Held& drag : drags) {
        SCOPED_TRACE(drag.what);
        user->roster = roster;
        user->inventory = inventory;
        user->gold = 100000;
        if (drag.detailView) {
            ASSERT_NE(openDetail(), nullptr);
        } else {
            ASSERT_NE(openBoard(), nullptr);
        }
        follow();
        const double gold = user->getGold();
        for (const std::string& name : drag.detailView ? detailButtons : boardButtons) {
            SCOPED_TRACE(name);
            ember::test::Finger one = dragWithoutLifting(drag.path);
            ASSERT_TRUE(holds());
            const std::int32_t mode = screen->unitDetail->mode;
            const Unit* shown = status->shownUnit;
            press(name);
            backKey();
            EXPECT_EQ(screen->viewMode, drag.detailView ? 1 : 0);
            EXPECT_EQ(screen->unitDetail->mode, mode);
            EXPECT_EQ(status->shownUnit, shown);
            EXPECT_EQ(question(), nullptr);
            EXPECT_EQ(user->getGold(), gold);
            EXPECT_TRUE(holds());
            // Put down where it was taken.
            one.move(drag.path.front());
            one.up(drag.path.front());
            frames(30);
            follow();
            expectHandEmpty("put down");
        }
        leaveAndSave();
        expectEveryItemAndUnitOnce(drag.what);
    }
}

// The formation screen drawn on the Linux window layer itself, fed the
// events SDL queues.
class WindowFormationHandTest : public FormationHandTest
{
protected:
    void SetUp() override
    {
        FormationHandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ember::HeadlessGLContext* context = ember::test::headlessGLContext(568, 320, &error);
        ASSERT_NE(context, nullptr) << error;
        window = ember::GLViewImpl::createHeadlessWithContext("formation", context, &error);
        ASSERT_NE(window, nullptr) << error;
        window->retain();
        window->setDesignResolutionSize(kWidth, kHeight, ember::ResolutionPolicy::SHOW_ALL);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override
    {
        if (window) {
            director->setOpenGLView(view);
            window->end();
            window->release();
        }
        FormationHandTest::TearDown();
    }

    // The mouse's left button, in the window's pixels (half the design
    // points, y from the top), handled as the frame's poll handles it.
    static void pushMouse(std::uint32_t type, const Vec2& at)
    {
        ember::test::pushMouseEvent(type, static_cast<int>(at.x / 2), static_cast<int>((kHeight - at.y) / 2));
    }

    void poll()
    {
        window->pollEvents();
        frames(1);
    }

    ember::GLViewImpl* window = nullptr;
};

TEST_F(WindowFormationHandTest, FocusLostInTheMiddleOfADragGivesTheItemBack)
{
    ASSERT_NE(openDetail(), nullptr);
    follow();
    director->setOpenGLView(window);
    pushMouse(SDL_MOUSEBUTTONDOWN, cellPoint(0));
    poll();
    ASSERT_NE(status->heldItem, nullptr) << "the mouse took the item";
    pushMouse(SDL_MOUSEMOTION, {800, 300});
    poll();
    pushMouse(SDL_MOUSEMOTION, panelPoint());
    poll();

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    poll();
    frames(30);
    expectHandEmpty("after the focus went");
    EXPECT_EQ(grid->items.size(), 10u);

    // Back in the window: the late release does nothing, the Back button
    // and the back key leave, and every item is saved once.
    pushMouse(SDL_MOUSEBUTTONUP, panelPoint());
    poll();
    press("formation.back");
    leaveAndSave();
    expectEveryItemAndUnitOnce("focus lost");
}

} // namespace
