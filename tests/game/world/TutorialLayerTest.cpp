// The tutorial overlay on a fixed clock: its start, the typewriter (a
// Korean line one syllable a frame), taps that complete and advance, the
// stop points, and the formation screen's entry points to the end.
#include <gtest/gtest.h>

#include <algorithm>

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
    // The overlay on its own screen, as a host adds it.
    TutorialLayer* openTutorial(std::int32_t progress)
    {
        user->tutorialProgress = progress;
        ember::Scene* scene = ember::Scene::create();
        TutorialLayer* layer = TutorialLayer::create();
        scene->addChild(layer, 1000);
        director->runWithScene(scene);
        frames(1);
        return layer;
    }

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
    EXPECT_EQ(layer->arrow->getPosition(), Vec2(300, 40));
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

TEST_F(TutorialLayerTest, TheFormationScreensEntryPointsLeadToTheEnd)
{
    TutorialLayer* layer = openTutorial(2);
    ASSERT_NE(layer, nullptr);
    std::vector<std::int32_t> stops;
    layer->onStopPoint = [&](std::int32_t progress) { stops.push_back(progress); };
    framesUntil([&] { return layer->waitingForTap; });
    EXPECT_EQ(user->tutorialProgress, 4);
    EXPECT_EQ(layer->dialogStep, 3);
    EXPECT_EQ(layer->narrowDialog->getPosition(), Vec2(960 - 165, 640 - 308));
    EXPECT_FLOAT_EQ(layer->arrow->getRotation(), 45.0f);

    auto textShown = [&] { return labelText(layer->currentLabel); };
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops, (std::vector<std::int32_t>{4}));
    // Each stop points the screen inspector at what it asks for.
    auto hint = [] { return ember::ui::inspector::getHint(); };
    EXPECT_EQ(hint(), "formation.roster.0");
    EXPECT_FALSE(layer->touchDialog());

    user->tutorialProgress = 5;
    layer->showStep4();
    EXPECT_EQ(user->tutorialProgress, 6);
    EXPECT_EQ(layer->arrow->getPosition(), Vec2(-500, -500));
    frames(30);
    EXPECT_EQ(textShown(), "Well done.");
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(user->tutorialProgress, 7);
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops.back(), 7);
    EXPECT_EQ(hint(), "formation.detail");

    user->tutorialProgress = 8;
    layer->detailOK();
    EXPECT_EQ(layer->narrowDialog->getPosition(), Vec2(-500, -500));
    EXPECT_EQ(layer->wideDialog->getPosition(), Vec2(480, 640 - 420));
    framesUntil([&] { return layer->waitingForTap; });
    EXPECT_EQ(user->tutorialProgress, 9);
    EXPECT_EQ(layer->dialogStep, 6);
    EXPECT_EQ(layer->fullText, u"error: 33006");
    // Texts 33007 to 33012 with the pointers moving along.
    for (std::int32_t expected = 10; expected <= 15; ++expected) {
        EXPECT_TRUE(advance(layer));
        EXPECT_EQ(user->tutorialProgress, expected);
    }
    EXPECT_EQ(layer->dialogStep, 12);
    EXPECT_EQ(layer->narrowDialog->getPosition(), Vec2(150, 300));
    EXPECT_EQ(layer->wideDialog->getPosition(), Vec2(-500, -500));
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops.back(), 15);
    EXPECT_EQ(hint(), "formation.items.cell.0");

    user->tutorialProgress = 16;
    layer->showStep13();
    EXPECT_EQ(user->tutorialProgress, 17);
    EXPECT_TRUE(advance(layer));
    EXPECT_FLOAT_EQ(layer->arrow->getRotation(), -90.0f);
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(layer->wideDialog->getPosition(), Vec2(480, 640 - 180));
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops.back(), 19);
    EXPECT_EQ(hint(), "formation.classchange");

    user->tutorialProgress = 20;
    layer->showStep16();
    EXPECT_EQ(layer->dialogStep, 16);
    EXPECT_TRUE(advance(layer));
    EXPECT_TRUE(advance(layer));
    EXPECT_TRUE(layer->arrow->isFlippedX());
    EXPECT_EQ(layer->arrow->getPosition(), Vec2(960 - 300, 40));
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops, (std::vector<std::int32_t>{4, 7, 15, 19, 23}));
    EXPECT_EQ(user->tutorialProgress, 23);
    EXPECT_EQ(hint(), "formation.back");

    user->tutorialProgress = 25;
    layer->finishTutorial();
    EXPECT_EQ(user->tutorialProgress, 26);
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(layer->dialogStep, 19);
    EXPECT_EQ(layer->fullText, u"error: 33019");
    EXPECT_FALSE(layer->touchDialog());
    frames(40);
    EXPECT_EQ(textShown(), "error: 33019") << "the last text stays, typed to its end";
}

TEST_F(TutorialLayerTest, ATapOnTheDialogIsTheTutorialsWhateverLiesUnderIt)
{
    // A button under the whole screen, as the formation screen's macro bars
    // lie under the panel in its detail view.
    user->tutorialProgress = 2;
    ember::Scene* scene = ember::Scene::create();
    int pressed = 0;
    ember::MenuItem* under = ember::MenuItem::create([&](ember::Ref*) { ++pressed; });
    under->setContentSize(ember::Size(960, 640));
    under->setPosition(480, 320);
    ember::Menu* menu = ember::Menu::create(under);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu, 10);
    TutorialLayer* layer = TutorialLayer::create();
    scene->addChild(layer, 1000);
    director->runWithScene(scene);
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
