// The tutorial overlay on a fixed clock: its start, the typewriter (a
// Korean line one syllable a frame), taps that complete and advance, the
// stop points, and the formation screen's entry points to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "WorldTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/base/StringUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/model/Language.h"
#include "game/ui/BattleText.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapScene.h"

namespace {

using ember::Vec2;

// "Welcome, commander" in Korean.
const char* const kKoreanLine = "\xEC\x96\xB4\xEC\x84\x9C \xEC\x98\xA4\xEC\x84\xB8\xEC\x9A\x94, "
                                "\xEC\xA7\x80\xED\x9C\x98\xEA\xB4\x80\xEB\x8B\x98";

class TutorialLayerTest : public worldtest::WorldTest
{
protected:
    // The overlay on its own screen, as a host adds it, over stand-ins of
    // the host's nodes it points at.
    TutorialLayer* openTutorial(std::int32_t progress)
    {
        user->tutorialProgress = progress;
        ember::Scene* scene = ember::Scene::create();
        for (const auto& [name, box] : targets) {
            ember::Node* target = ember::Node::create();
            target->setName(name);
            target->setContentSize(box.size);
            target->setPosition(box.origin);
            scene->addChild(target, 1);
        }
        TutorialLayer* layer = TutorialLayer::create();
        scene->addChild(layer, 1000);
        director->runWithScene(scene);
        frames(1);
        return layer;
    }

    // The overlay over a button that counts its presses.
    TutorialLayer* openOverButton(const ember::Rect& box, int* pressed)
    {
        ember::Scene* scene = ember::Scene::create();
        ember::MenuItem* under = ember::MenuItem::create([pressed](ember::Ref*) { ++*pressed; });
        under->setContentSize(box.size);
        under->setPosition(box.origin + Vec2(box.size.width / 2, box.size.height / 2));
        ember::Menu* menu = ember::Menu::create(under);
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu, 10);
        TutorialLayer* layer = TutorialLayer::create();
        scene->addChild(layer, 1000);
        director->runWithScene(scene);
        return layer;
    }

    // The arrow shows, its tip just outside the named node's box, and it
    // covers nothing of the box's middle; the screen inspector names it.
    void expectArrowAt(TutorialLayer* layer, const std::string& name)
    {
        const ember::Rect box = targets.at(name);
        const std::optional<Vec2> tip = layer->arrowTip();
        ASSERT_TRUE(tip.has_value()) << name;
        const ember::Rect near(box.origin - Vec2(24, 24), box.size + ember::Size(48, 48));
        EXPECT_TRUE(near.containsPoint(*tip)) << name << ": tip at " << tip->x << "," << tip->y;
        EXPECT_FALSE(layer->arrow->getBoundingBox().containsPoint(
            Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2)))
            << name;
        EXPECT_EQ(ember::ui::inspector::getHint(), name);
    }

    // The stand-ins, by name: their boxes on the 960 by 640 screen.
    std::map<std::string, ember::Rect> targets = {
        {"worldmap.formation", {20, 10, 200, 64}},     {"formation.roster.0", {560, 470, 90, 120}},
        {"formation.tile.1.1", {600, 150, 120, 60}},   {"formation.detail", {20, 10, 200, 64}},
        {"macro.slot.1", {50, 480, 330, 80}},          {"macro.slot.1.condition", {80, 492, 146, 56}},
        {"macro.slot.1.action", {228, 492, 146, 56}},  {"macro.slot.1.grip", {40, 490, 44, 60}},
        {"macro.slot.2.grip", {40, 408, 44, 60}},      {"formation.items.cell.0", {660, 500, 62, 62}},
        {"formation.portrait", {430, 420, 100, 100}},  {"formation.levelup", {400, 80, 160, 60}},
        {"formation.classchange", {380, 10, 200, 64}}, {"formation.back", {740, 10, 200, 64}},
    };

    int framesUntil(const std::function<bool()>& done, int limit = 600)
    {
        int ran = 0;
        while (ran < limit && !done()) {
            frames(1);
            ++ran;
        }
        return ran;
    }

    // Completes the text if it is still typing, then moves on.
    bool advance(TutorialLayer* layer)
    {
        if (layer->typingState == kTutorialTyping) {
            EXPECT_TRUE(layer->touchDialog());
        }
        return layer->touchDialog();
    }

    static int count(const std::vector<std::string>& calls, const std::string& call)
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

TEST_F(TutorialLayerTest, TypesAKoreanLineOneSyllableAFrame)
{
    gametest::FixtureTables tables = saveTables();
    tables.texts.push_back({33001, "Welcome", kKoreanLine, "Youkoso"});
    tables.texts.push_back({33002, "Formation", "\xED\x8E\xB8\xEC\x84\xB1", "Hensei"});
    writeTables(tables);
    game()->loadDataTables();
    game()->language = kLanguageKorean;

    TutorialLayer* layer = openTutorial(0);
    ASSERT_NE(layer, nullptr);
    // Nothing for a second; then the wide panel fades in for half a second.
    frames(55);
    EXPECT_EQ(user->tutorialProgress, 0);
    EXPECT_FALSE(layer->touchDialog()) << "no tap is taken before the text";
    const int started = framesUntil([&] { return user->tutorialProgress == 1; });
    EXPECT_NEAR(55 + started, 90, 5) << "1 s wait and a 0.5 s fade";
    EXPECT_EQ(layer->wideDialog->getPosition(), Vec2(480, 640 - 228));
    EXPECT_TRUE(layer->waitingForTap);
    takeCalls();

    // One syllable (one UTF-16 unit) every 0.01 s, so one or two a frame;
    // the label never shows a broken character.
    std::u16string full;
    ASSERT_TRUE(ember::StringUtils::UTF8ToUTF16(kKoreanLine, full));
    std::size_t typed = layer->shownText.size();
    const std::size_t typedBefore = typed;
    int typingFrames = 0;
    while (layer->typingState == kTutorialTyping && typingFrames < 100) {
        frames(1);
        ++typingFrames;
        EXPECT_LE(layer->shownText.size(), typed + 2);
        typed = layer->shownText.size();
        std::u16string check;
        EXPECT_TRUE(ember::StringUtils::UTF8ToUTF16(labelText(layer->currentLabel), check));
        EXPECT_EQ(check, full.substr(0, typed));
    }
    EXPECT_NEAR(typingFrames, (full.size() - typedBefore) * 0.6, 2);
    EXPECT_EQ(labelText(layer->currentLabel), kKoreanLine);
    EXPECT_EQ(count(takeCalls(), "effect sound/type1.wav"), static_cast<int>(full.size() - typedBefore));

    // The second dialog: a tap completes it at once, the next one moves on
    // and clicks; the arrow points at the formation button.
    EXPECT_TRUE(layer->touchDialog());
    EXPECT_EQ(user->tutorialProgress, 2);
    expectArrowAt(layer, "worldmap.formation");
    frames(1);
    EXPECT_TRUE(layer->touchDialog());
    EXPECT_EQ(labelText(layer->currentLabel), "\xED\x8E\xB8\xEC\x84\xB1");
    EXPECT_EQ(layer->typingState, kTutorialTextComplete);
    EXPECT_EQ(count(takeCalls(), "effect sound/click1.wav"), 1);
    // Each tick of the typewriter is one unit.
    layer->typingState = kTutorialTyping;
    layer->shownText.clear();
    layer->typeDialog(0.01f);
    EXPECT_EQ(labelText(layer->currentLabel), "\xED\x8E\xB8");
    layer->typeDialog(0.01f);
    layer->typeDialog(0.01f);
    EXPECT_EQ(layer->typingState, kTutorialTextComplete);

    // A tap at the stop point is the last: the text stays, taps are refused.
    std::int32_t stoppedAt = -1;
    layer->onStopPoint = [&](std::int32_t progress) { stoppedAt = progress; };
    EXPECT_TRUE(layer->touchDialog());
    EXPECT_EQ(stoppedAt, 2);
    EXPECT_EQ(layer->typingState, kTutorialStopped);
    EXPECT_FALSE(layer->touchDialog());
    frames(10);
    EXPECT_EQ(user->tutorialProgress, 2);
    EXPECT_EQ(labelText(layer->currentLabel), "\xED\x8E\xB8\xEC\x84\xB1");
}

TEST_F(TutorialLayerTest, TheFormationScreensEntryPointsLeadToTheEndEachDialogWithItsOwnPointer)
{
    TutorialLayer* layer = openTutorial(2);
    ASSERT_NE(layer, nullptr);
    std::vector<std::int32_t> stops;
    layer->onStopPoint = [&](std::int32_t progress) { stops.push_back(progress); };
    framesUntil([&] { return layer->waitingForTap; });
    EXPECT_EQ(user->tutorialProgress, 4);
    EXPECT_EQ(layer->dialogStep, 3);
    EXPECT_EQ(layer->narrowDialog->getPosition(), Vec2(960 - 165, 640 - 308));
    auto hint = [] { return ember::ui::inspector::getHint(); };
    // A drag shown from the roster to the board: the arrow's tip starts on
    // the first unit and ends on the board's middle.
    EXPECT_EQ(layer->pointer().kind, TutorialPointer::Kind::Drag);
    EXPECT_EQ(hint(), "formation.roster.0");
    EXPECT_TRUE(targets.at("formation.roster.0").containsPoint(*layer->arrowTip()));
    frames(80);
    EXPECT_TRUE(targets.at("formation.tile.1.1").containsPoint(*layer->arrowTip())) << "a frame before the fade ends";

    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(hint(), "formation.roster.0") << "the drag is still asked for";
    EXPECT_FALSE(layer->touchDialog());

    // Every dialog of the rest, by the progress it leaves: what points, and
    // where the panel showing it stands.
    struct Dialog
    {
        std::int32_t progress;
        const char* pointedAt;
        TutorialPointer::Kind kind;
        ember::Sprite* TutorialLayer::*panel;
    };
    using Kind = TutorialPointer::Kind;
    auto walk = [&](std::initializer_list<Dialog> dialogs) {
        for (const Dialog& dialog : dialogs) {
            SCOPED_TRACE(dialog.progress);
            EXPECT_EQ(user->tutorialProgress, dialog.progress);
            EXPECT_EQ(layer->pointer().kind, dialog.kind);
            EXPECT_EQ(hint(), dialog.pointedAt);
            if (dialog.kind == Kind::Arrow) expectArrowAt(layer, dialog.pointedAt);
            if (dialog.kind == Kind::None) {
                EXPECT_FALSE(layer->arrow->isVisible());
            }
            EXPECT_EQ(layer->highlight->isVisible(), dialog.kind == Kind::Ring);
            if (dialog.kind == Kind::Ring) {
                const ember::Rect ring = layer->highlight->getBoundingBox();
                const ember::Rect box = targets.at(dialog.pointedAt);
                EXPECT_TRUE(ring.containsPoint(box.origin) &&
                            ring.containsPoint(box.origin + Vec2(box.size.width, box.size.height)));
            }
            // One panel shows, the other is out of sight.
            ember::Sprite* shown = layer->*dialog.panel;
            ember::Sprite* other = shown == layer->wideDialog ? layer->narrowDialog : layer->wideDialog;
            EXPECT_TRUE(shown->isVisible());
            EXPECT_FALSE(other->isVisible());
            EXPECT_TRUE(advance(layer));
        }
    };

    user->tutorialProgress = 5;
    layer->showStep4();
    walk({{6, "", Kind::None, &TutorialLayer::narrowDialog},
          {7, "formation.detail", Kind::Arrow, &TutorialLayer::narrowDialog}});
    EXPECT_EQ(stops.back(), 7);
    EXPECT_EQ(hint(), "formation.detail");

    user->tutorialProgress = 8;
    layer->detailOK();
    EXPECT_FALSE(layer->narrowDialog->isVisible());
    EXPECT_FALSE(layer->arrow->isVisible());
    EXPECT_EQ(hint(), "");
    framesUntil([&] { return layer->waitingForTap; });
    EXPECT_EQ(layer->dialogStep, 6);
    EXPECT_EQ(layer->fullText, u"error: 33006");
    walk({{9, "", Kind::None, &TutorialLayer::wideDialog},
          {10, "macro.slot.1", Kind::Ring, &TutorialLayer::wideDialog},
          {11, "macro.slot.1.condition", Kind::Ring, &TutorialLayer::wideDialog},
          {12, "macro.slot.1.action", Kind::Ring, &TutorialLayer::wideDialog},
          {13, "", Kind::None, &TutorialLayer::wideDialog},
          {14, "macro.slot.2.grip", Kind::Ring, &TutorialLayer::wideDialog},
          {15, "formation.items.cell.0", Kind::Ring, &TutorialLayer::narrowDialog}});
    EXPECT_EQ(stops.back(), 15);
    EXPECT_EQ(hint(), "formation.items.cell.0");
    // The page is the player's now: the drag shows, and no panel hides it.
    EXPECT_EQ(layer->pointer().kind, Kind::Drag);
    EXPECT_FALSE(layer->wideDialog->isVisible() || layer->narrowDialog->isVisible());
    EXPECT_FALSE(layer->pageShade->isVisible());

    user->tutorialProgress = 16;
    layer->showStep13();
    walk({{17, "", Kind::None, &TutorialLayer::narrowDialog},
          {18, "formation.levelup", Kind::Arrow, &TutorialLayer::narrowDialog},
          {19, "formation.classchange", Kind::Arrow, &TutorialLayer::narrowDialog}});
    EXPECT_EQ(stops.back(), 19);
    EXPECT_FALSE(layer->wideDialog->isVisible() || layer->narrowDialog->isVisible());

    user->tutorialProgress = 20;
    layer->showStep16();
    EXPECT_EQ(layer->dialogStep, 16);
    // The class page's dialogs: the wide panel across its upper part.
    EXPECT_EQ(layer->wideDialog->getPosition(), Vec2(480, 640 - 180));
    walk({{21, "", Kind::None, &TutorialLayer::wideDialog},
          {22, "formation.back", Kind::Arrow, &TutorialLayer::wideDialog},
          {23, "formation.back", Kind::Arrow, &TutorialLayer::wideDialog}});
    EXPECT_EQ(stops, (std::vector<std::int32_t>{4, 7, 15, 19, 23}));
    EXPECT_EQ(user->tutorialProgress, 23);
    EXPECT_EQ(hint(), "formation.back");
    EXPECT_TRUE(layer->arrow->isFlippedX()) << "left of the button, pointing right";

    user->tutorialProgress = 25;
    layer->finishTutorial();
    EXPECT_EQ(user->tutorialProgress, 26);
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(layer->dialogStep, 19);
    EXPECT_EQ(layer->fullText, u"error: 33019");
    EXPECT_FALSE(layer->touchDialog());
    EXPECT_FALSE(layer->arrow->isVisible());
    EXPECT_FALSE(layer->highlight->isVisible());
    EXPECT_TRUE(layer->showingFarewell());
    frames(40);
    EXPECT_EQ(labelText(layer->currentLabel), "error: 33019") << "typed to its end";
    // It stays a while, then goes with everything of the overlay.
    frames(static_cast<int>(kFarewellSeconds * 60) - 40);
    EXPECT_TRUE(layer->narrowDialog->isVisible());
    framesUntil([&] { return !layer->showingFarewell(); }, 60);
    for (ember::Node* piece : {static_cast<ember::Node*>(layer->wideDialog),
                               static_cast<ember::Node*>(layer->narrowDialog),
                               static_cast<ember::Node*>(layer->arrow), static_cast<ember::Node*>(layer->highlight)}) {
        EXPECT_FALSE(piece->isVisible());
    }
    EXPECT_FALSE(listsButton("tutorial.next"));
    EXPECT_EQ(ember::ui::inspector::listScreen().busy, "");
}

TEST_F(TutorialLayerTest, TheArrowFollowsWhatItPointsAtAndHidesWithIt)
{
    TutorialLayer* layer = openTutorial(5);
    ASSERT_NE(layer, nullptr);
    layer->showStep4();
    advance(layer);
    ASSERT_EQ(user->tutorialProgress, 7);
    expectArrowAt(layer, "formation.detail");
    // The button slides up and right: the arrow goes with it.
    ember::Node* detail = director->getRunningScene()->getChildByName("formation.detail");
    ASSERT_NE(detail, nullptr);
    targets["formation.detail"].origin += Vec2(300, 200);
    detail->setPosition(targets["formation.detail"].origin);
    frames(1);
    expectArrowAt(layer, "formation.detail");
    // Hidden, it takes the arrow with it; shown again, the arrow is back.
    detail->setVisible(false);
    frames(1);
    EXPECT_FALSE(layer->arrow->isVisible());
    detail->setVisible(true);
    frames(1);
    expectArrowAt(layer, "formation.detail");
}

TEST_F(TutorialLayerTest, TheLastDialogGoesAtATapThatStillReachesWhatItTouched)
{
    user->tutorialProgress = 25;
    int pressed = 0;
    TutorialLayer* layer = openOverButton(ember::Rect(50, 50, 100, 100), &pressed);
    frames(1);
    layer->finishTutorial();
    frames(2);
    ASSERT_TRUE(layer->showingFarewell());
    EXPECT_TRUE(listsButton("tutorial.next"));
    EXPECT_EQ(ember::ui::inspector::listScreen().busy, "busy") << "it goes by itself";
    // A tap on the button beside it: the button is pressed and the dialog
    // goes at once.
    fingers(&ember::GLView::handleTouchesBegin, {Vec2(100, 100)});
    fingers(&ember::GLView::handleTouchesEnd, {Vec2(100, 100)});
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(layer->showingFarewell());
    EXPECT_FALSE(layer->narrowDialog->isVisible());
    EXPECT_FALSE(listsButton("tutorial.next"));

    // A tap on the dialog itself is its own.
    user->tutorialProgress = 25;
    layer->finishTutorial();
    frames(2);
    ASSERT_TRUE(layer->showingFarewell());
    EXPECT_TRUE(tapButton("tutorial.next"));
    EXPECT_FALSE(layer->showingFarewell());
    EXPECT_EQ(pressed, 1);
}

TEST_F(TutorialLayerTest, LeavingTheScreenTakesTheHintAlong)
{
    TutorialLayer* layer = openTutorial(0);
    ASSERT_NE(layer, nullptr);
    framesUntil([&] { return layer->waitingForTap; });
    advance(layer);
    advance(layer);
    ASSERT_EQ(ember::ui::inspector::getHint(), "worldmap.formation");
    director->replaceScene(ember::Scene::create());
    frames(2);
    EXPECT_EQ(ember::ui::inspector::getHint(), "");
}

TEST_F(TutorialLayerTest, ATapOnTheDialogIsTheTutorialsWhateverLiesUnderIt)
{
    // A button under the whole screen, as the formation screen's macro bars
    // lie under the panel in its detail view.
    user->tutorialProgress = 2;
    int pressed = 0;
    TutorialLayer* layer = openOverButton(ember::Rect(0, 0, 960, 640), &pressed);
    framesUntil([&] { return layer->waitingForTap; });
    ASSERT_EQ(layer->typingState, kTutorialTyping);

    ASSERT_TRUE(tapButton("tutorial.next"));
    EXPECT_EQ(layer->typingState, kTutorialTextComplete) << "the tap showed the whole text";
    ASSERT_TRUE(tapButton("tutorial.next"));
    EXPECT_EQ(user->tutorialProgress, 4);
    EXPECT_EQ(layer->typingState, kTutorialStopped);
    EXPECT_EQ(pressed, 0);
    // Stopped, the dialog takes no tap: the button under it does.
    EXPECT_FALSE(listsButton("tutorial.next"));
    const Vec2 panel = layer->narrowDialog->getPosition();
    fingers(&ember::GLView::handleTouchesBegin, {panel});
    fingers(&ember::GLView::handleTouchesEnd, {panel});
    EXPECT_EQ(pressed, 1);
}

TEST_F(TutorialLayerTest, TheFormationScreenMakesItThroughItsFactory)
{
    registerWorldMapScreen();
    user->tutorialProgress = 2;
    FormationTutorial* made = createFormationTutorial();
    setFormationTutorialFactory({});
    clearScreenRegistry();
    ASSERT_NE(made, nullptr);
    auto* layer = dynamic_cast<TutorialLayer*>(made->node());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(static_cast<FormationTutorial*>(layer), made);
    EXPECT_FALSE(made->touchDialog());
}

TEST_F(TutorialLayerTest, TheStepNeverPassesTheLastAndSilenceKeepsTheRest)
{
    game()->seOn = false;
    TutorialLayer* layer = openTutorial(20);
    ASSERT_NE(layer, nullptr);
    frames(120);
    EXPECT_EQ(user->tutorialProgress, 20) << "only 0 and 2 start by themselves";
    layer->showStep16();
    layer->dialogStep = kLastTutorialStep;
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(layer->dialogStep, kLastTutorialStep);
    EXPECT_EQ(user->tutorialProgress, 22);
    EXPECT_EQ(layer->fullText, u"error: 33019");
    for (int tap = 0; tap < 30; ++tap) advance(layer);
    EXPECT_LE(layer->dialogStep, kLastTutorialStep);
    EXPECT_EQ(user->tutorialProgress, 23);
    for (const std::string& call : takeCalls()) EXPECT_EQ(call.find("effect sound/"), std::string::npos) << call;
}

} // namespace
