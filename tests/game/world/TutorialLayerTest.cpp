// The tutorial overlay on a fixed clock: its start, the typewriter (a
// Korean line one syllable a frame), taps that complete and advance, the
// stop points, the formation screen's entry points to the end, and where
// each dialog puts its panel, arrow, highlight and picture.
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
    EXPECT_EQ(ember::ui::inspector::getHint(), "worldmap.formation");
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

TEST_F(TutorialLayerTest, TheFormationScreensDialogsStandWhereTheirTableSays)
{
    gametest::FixtureTables tables = saveTables();
    for (std::int32_t text = 33001; text <= 33019; ++text) tables.texts.push_back({text, "Text " + std::to_string(text), "", ""});
    writeTables(tables);
    game()->loadDataTables();

    TutorialLayer* layer = openTutorial(2);
    ASSERT_NE(layer, nullptr);
    std::vector<std::int32_t> stops;
    layer->onStopPoint = [&](std::int32_t progress) { stops.push_back(progress); };
    EXPECT_NEAR(framesUntil([&] { return layer->waitingForTap; }), 90, 5) << "1 s wait and a 0.5 s fade";
    EXPECT_EQ(user->tutorialProgress, 4);
    EXPECT_EQ(layer->dialogStep, 3);
    EXPECT_EQ(layer->currentLabel, layer->narrowLabel);
    EXPECT_EQ(layer->narrowDialog->getPosition(), Vec2(960 - 150, 300));
    EXPECT_EQ(layer->narrowDialog->getOpacity(), 255);
    // A drag shown: from the roster down to the board in 1.4 s, a fade of
    // 0.4 s, and again.
    const Vec2 dragFrom(480 + 28, 640 - 228), dragTo(480 + 128, 640 - 548);
    EXPECT_EQ(layer->arrow->getRotation(), 45.0f);
    EXPECT_EQ(layer->arrow->getPosition(), dragFrom);
    frames(84);
    EXPECT_NEAR(layer->arrow->getPositionX(), dragTo.x, 2.0f);
    EXPECT_NEAR(layer->arrow->getPositionY(), dragTo.y, 4.0f);
    frames(12);
    EXPECT_LT(layer->arrow->getOpacity(), 255) << "fading out";
    frames(14);
    EXPECT_NEAR(layer->arrow->getPositionX(), dragFrom.x, 3.0f) << "back where it began";
    EXPECT_NEAR(layer->arrow->getPositionY(), dragFrom.y, 8.0f);
    EXPECT_EQ(layer->arrow->getOpacity(), 255);
    EXPECT_TRUE(advance(layer));
    EXPECT_EQ(stops, (std::vector<std::int32_t>{4}));
    EXPECT_FALSE(layer->touchDialog());

    // Each entry point or tap, and then how the dialog stands: the text,
    // the progress, the panel, and where the arrow, the highlight and the
    // macro-move picture stand (out of sight: at -500, -500).
    const Vec2 hidden(-500, -500);
    struct Arrow
    {
        Vec2 at;
        float rotation = 0;
        bool mirrored = false;
    };
    struct Dialog
    {
        const char* what;
        std::function<void()> act;
        std::int32_t text, progress;
        ember::Sprite* TutorialLayer::*panel;
        Vec2 panelAt;
        Arrow arrow;
        Vec2 highlightAt, pictureAt;
    };
    auto tap = [&] { advance(layer); };
    auto enter = [&](std::int32_t progress, void (TutorialLayer::*entry)()) {
        return [&, progress, entry] {
            user->tutorialProgress = progress;
            (layer->*entry)();
        };
    };
    const Dialog dialogs[] = {
        {"units placed", enter(5, &TutorialLayer::showStep4), 33004, 6, &TutorialLayer::narrowDialog,
         Vec2(810, 300), {hidden}, hidden, hidden},
        {"p 6", tap, 33005, 7, &TutorialLayer::narrowDialog, Vec2(810, 300), {Vec2(300, 40)}, hidden, hidden},
        {"detail confirmed", enter(8, &TutorialLayer::detailOK), 33006, 9, &TutorialLayer::wideDialog,
         Vec2(480, 640 - 420), {hidden}, hidden, hidden},
        {"p 9", tap, 33007, 10, &TutorialLayer::wideDialog, Vec2(480, 220), {Vec2(480 - 172, 320 + 202)}, hidden,
         hidden},
        {"p 10", tap, 33008, 11, &TutorialLayer::wideDialog, Vec2(480, 220), {hidden}, Vec2(480 - 420, 320 + 40),
         hidden},
        {"p 11", tap, 33009, 12, &TutorialLayer::wideDialog, Vec2(480, 220), {hidden}, Vec2(480 - 250, 320 + 40),
         hidden},
        {"p 12", tap, 33010, 13, &TutorialLayer::wideDialog, Vec2(480, 220), {hidden}, hidden,
         Vec2(480 - 148, 320 + 100)},
        {"p 13", tap, 33011, 14, &TutorialLayer::wideDialog, Vec2(480, 220), {hidden}, hidden, hidden},
        {"p 14", tap, 33012, 15, &TutorialLayer::narrowDialog, Vec2(150, 300), {Vec2(480 + 380, 320 + 180), 45},
         hidden, hidden},
        {"item worn", enter(16, &TutorialLayer::showStep13), 33013, 17, &TutorialLayer::narrowDialog,
         Vec2(150, 300), {hidden}, hidden, hidden},
        {"p 17", tap, 33014, 18, &TutorialLayer::narrowDialog, Vec2(150, 300), {Vec2(480 + 180, 320 - 100), -90},
         hidden, hidden},
        {"p 18", tap, 33015, 19, &TutorialLayer::wideDialog, Vec2(480, 640 - 180), {Vec2(480 + 150, 40)}, hidden,
         hidden},
        {"class page", enter(20, &TutorialLayer::showStep16), 33016, 21, &TutorialLayer::wideDialog,
         Vec2(480, 460), {hidden}, hidden, hidden},
        {"p 21", tap, 33017, 22, &TutorialLayer::wideDialog, Vec2(480, 460), {hidden}, hidden, hidden},
        {"p 22", tap, 33018, 23, &TutorialLayer::wideDialog, Vec2(480, 460), {Vec2(960 - 300, 40), 0, true},
         hidden, hidden},
        {"the last", enter(25, &TutorialLayer::finishTutorial), 33019, 26, &TutorialLayer::wideDialog,
         Vec2(480, 460), {Vec2(960 - 300, 40), 0, true}, hidden, hidden},
    };
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.what);
        dialog.act();
        if (!layer->waitingForTap && !layer->showingFarewell()) {
            // A panel fading in first.
            framesUntil([&] { return layer->waitingForTap; });
        }
        std::u16string text;
        ASSERT_TRUE(ember::StringUtils::UTF8ToUTF16("Text " + std::to_string(dialog.text), text));
        EXPECT_EQ(layer->fullText, text);
        EXPECT_EQ(user->tutorialProgress, dialog.progress);
        ember::Sprite* shown = layer->*dialog.panel;
        ember::Sprite* other = shown == layer->wideDialog ? layer->narrowDialog : layer->wideDialog;
        EXPECT_EQ(layer->currentLabel, shown == layer->wideDialog ? layer->wideLabel : layer->narrowLabel);
        EXPECT_EQ(shown->getPosition(), dialog.panelAt);
        EXPECT_EQ(shown->getOpacity(), 255);
        EXPECT_EQ(other->getPosition(), hidden);
        EXPECT_EQ(layer->arrow->getPosition(), dialog.arrow.at);
        if (dialog.arrow.at != hidden) {
            EXPECT_EQ(layer->arrow->getRotation(), dialog.arrow.rotation);
            EXPECT_EQ(layer->arrow->isFlippedX(), dialog.arrow.mirrored);
            EXPECT_EQ(layer->arrow->getOpacity(), 255);
        }
        EXPECT_EQ(layer->highlight->getPosition(), dialog.highlightAt);
        EXPECT_EQ(layer->macroMovePicture->getPosition(), dialog.pictureAt);
        // What fades in, fades in over 0.4 s: the highlight to 120.
        if (dialog.highlightAt != hidden) {
            EXPECT_EQ(layer->highlight->getOpacity(), 0);
            frames(25);
            EXPECT_NEAR(layer->highlight->getOpacity(), 120, 1);
        }
        if (dialog.pictureAt != hidden) {
            frames(25);
            EXPECT_NEAR(layer->macroMovePicture->getOpacity(), 255, 1);
        }
        // The stops the dialog then reaches keep everything where it is.
        const Vec2 arrowAt = layer->arrow->getPosition();
        const Vec2 panelAt = shown->getPosition();
        if (dialog.progress == 7 || dialog.progress == 15 || dialog.progress == 19 || dialog.progress == 23) {
            EXPECT_TRUE(advance(layer));
            EXPECT_EQ(stops.back(), dialog.progress);
            EXPECT_FALSE(layer->touchDialog());
            EXPECT_EQ(shown->getPosition(), panelAt);
            EXPECT_EQ(layer->arrow->getPosition(), arrowAt);
            EXPECT_EQ(layer->dialogStep, 1);
        }
    }
    EXPECT_EQ(stops, (std::vector<std::int32_t>{4, 7, 15, 19, 23}));

}

TEST_F(TutorialLayerTest, TheShownDragAndTheSwaysMoveByTheirOffsets)
{
    TutorialLayer* layer = openTutorial(14);
    ASSERT_NE(layer, nullptr);
    // The dialog of p 14, as a tap brings it.
    auto dialogAfter = [&](std::int32_t progress) {
        user->tutorialProgress = progress;
        layer->waitingForTap = true;
        layer->typingState = kTutorialTextComplete;
        ASSERT_TRUE(layer->touchDialog());
    };
    dialogAfter(14);
    // A drag by (-380, -320) over 2.8 s, a fade of 0.6 s, and again.
    const Vec2 from(480 + 380, 320 + 180);
    EXPECT_EQ(layer->arrow->getPosition(), from);
    frames(168);
    EXPECT_NEAR(layer->arrow->getPositionX(), from.x - 380, 3.0f);
    EXPECT_NEAR(layer->arrow->getPositionY(), from.y - 320, 3.0f);
    frames(38);
    EXPECT_NEAR(layer->arrow->getPositionX(), from.x, 3.0f);
    EXPECT_NEAR(layer->arrow->getPositionY(), from.y, 3.0f);
    // A sway by (0, 20) and back, 0.4 s each way.
    dialogAfter(17);
    EXPECT_EQ(layer->arrow->getPosition(), Vec2(480 + 180, 320 - 100));
    frames(24);
    EXPECT_NEAR(layer->arrow->getPositionY(), 220 + 20, 1.5f);
    EXPECT_EQ(layer->arrow->getPositionX(), 480 + 180);
    frames(24);
    EXPECT_NEAR(layer->arrow->getPositionY(), 220, 1.5f);
    // Mirrored, it sways left.
    dialogAfter(22);
    frames(24);
    EXPECT_NEAR(layer->arrow->getPositionX(), 960 - 300 - 20, 1.5f);
}

TEST_F(TutorialLayerTest, TheLastDialogGoesAtATapThatStillReachesWhatItTouched)
{
    int pressed = 0;
    TutorialLayer* layer = openOverButton(ember::Rect(50, 50, 100, 100), &pressed);
    frames(1);
    // The class page's wide dialog up (as from p 18 on), then the last one.
    auto sayTheLast = [&] {
        user->tutorialProgress = 18;
        layer->waitingForTap = true;
        layer->typingState = kTutorialTextComplete;
        ASSERT_TRUE(layer->touchDialog());
        layer->wideDialog->setOpacity(255);
        user->tutorialProgress = 25;
        layer->finishTutorial();
        frames(2);
    };
    sayTheLast();
    ASSERT_TRUE(layer->showingFarewell());
    EXPECT_EQ(layer->wideDialog->getPosition(), Vec2(480, 460)) << "where the dialog stood";
    EXPECT_TRUE(listsButton("tutorial.next"));
    EXPECT_EQ(ember::ui::inspector::listScreen().busy, "busy") << "it goes by itself";
    // A tap on the button beside it: the button is pressed and the dialog
    // goes at once, the arrow with it.
    fingers(&ember::GLView::handleTouchesBegin, {Vec2(100, 100)});
    fingers(&ember::GLView::handleTouchesEnd, {Vec2(100, 100)});
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(layer->showingFarewell());
    EXPECT_FALSE(layer->wideDialog->isVisible());
    EXPECT_FALSE(layer->arrow->isVisible());
    EXPECT_FALSE(listsButton("tutorial.next"));

    // A tap on the dialog itself is its own.
    sayTheLast();
    ASSERT_TRUE(layer->showingFarewell());
    EXPECT_TRUE(tapButton("tutorial.next"));
    EXPECT_FALSE(layer->showingFarewell());
    EXPECT_EQ(pressed, 1);

    // Untouched, it stays 3 s once typed out, fades and goes.
    sayTheLast();
    frames(static_cast<int>(kFarewellSeconds * 60) - 10);
    EXPECT_TRUE(layer->showingFarewell());
    EXPECT_EQ(layer->wideDialog->getOpacity(), 255);
    framesUntil([&] { return !layer->showingFarewell(); }, 60);
    EXPECT_FALSE(layer->showingFarewell());
    for (ember::Node* piece : {static_cast<ember::Node*>(layer->wideDialog),
                               static_cast<ember::Node*>(layer->narrowDialog),
                               static_cast<ember::Node*>(layer->arrow), static_cast<ember::Node*>(layer->highlight),
                               static_cast<ember::Node*>(layer->macroMovePicture)}) {
        EXPECT_EQ(piece->getPosition(), Vec2(-500, -500));
    }
    EXPECT_EQ(ember::ui::inspector::listScreen().busy, "");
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
