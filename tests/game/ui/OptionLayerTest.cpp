// The option panel on a headless 960 x 640 view: its slide over the shade,
// the two switches and their settings, the pause, and the questions before
// leaving with where each one goes from the world map, a battle and
// elsewhere.
#include <gtest/gtest.h>

#include "game/shell/TitleSceneTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/2d/text/Label.h"
#include "ember/platform/UserDefault.h"
#include "game/NodeLayoutSupport.h"
#include "game/battle/BattleTestSupport.h"
#include "game/ui/BattleText.h"
#include "game/ui/OptionLayer.h"
#include "game/ui/PopupLayer.h"

namespace {

using titletest::TitleTest;

// Opens the option panel under a chosen scene id, works it by taps or by calling its callbacks,
// steps the clock and then reads the outcome from the nodes, the saved settings and the recorded
// sound calls. The scene id decides which ways out the panel offers and where they lead. A way out
// first opens a question, and the confirming callback then starts the fade to the next scene. The
// last test repeats the opening and closing on the panel that a battle screen owns.
class OptionLayerTest : public TitleTest
{
protected:
    // The panel on a screen of its own, at the visible centre, z-order 200,
    // as the world map and the battle add it.
    OptionLayer* openPanel(std::int32_t sceneId)
    {
        // The cases below find "option.exit" on the world map but "option.worldmap" in a battle or
        // the formation scene, so a wrong id here makes their buttons go missing.
        game()->sceneId = sceneId;
        ember::Scene* scene = ember::Scene::create();
        OptionLayer* layer = OptionLayer::create();
        EXPECT_NE(layer, nullptr);
        layer->setPosition(480, 320);
        scene->addChild(layer, 200);
        run(scene);
        return layer;
    }

    // For tests that start with an open panel: the 0.6 seconds outlast the slide, which is over
    // within 0.55, and the recorded calls are cleared so that a test compares only what came after
    // the opening.
    OptionLayer* openShownPanel(std::int32_t sceneId)
    {
        OptionLayer* layer = openPanel(sceneId);
        layer->showOption(true, false);
        runFor(0.6f);
        services.calls.clear();
        return layer;
    }

    // Takes the first child whose text is not empty, so a picture among the children is passed
    // over; a button without a word gives an empty string.
    static std::string labelOf(ember::Node* button)
    {
        for (ember::Node* child : button->getChildren()) {
            const std::string text = labelText(child);
            if (!text.empty()) return text;
        }
        return "";
    }

    static bool setting(const char* key) { return ember::UserDefault::getInstance()->getBoolForKey(key, false); }
};

TEST_F(OptionLayerTest, PanelSlidesInOverAShadeAndBackAboveTheScreen)
{
    OptionLayer* layer = openPanel(kSceneWorldMap);
    // Counted from the layer, which stands at y 320: 1320 there is 1640 on a view 640 high.
    EXPECT_FLOAT_EQ(layer->panel()->getPositionY(), 320 + 1000) << "waits above the screen";
    EXPECT_FLOAT_EQ(layer->touchBlocker()->getPositionY(), 2000) << "the shade is out of the way";
    EXPECT_FALSE(findButton("option.close")) << "nothing of the panel can be tapped";

    layer->showOption(true, false);
    EXPECT_TRUE(layer->isShown()) << "at once, before the slide ends";
    runFor(0.45f);
    // The shade is already at 180 of 255 while the panel may still be moving; the panel's place is
    // read only 0.1 seconds later.
    EXPECT_EQ(layer->touchBlocker()->getOpacity(), 180);
    runFor(0.1f);
    EXPECT_EQ(layer->panel()->getPosition(), ember::Vec2(0, 0));

    // A tap beside the panel lands on the shade: nothing happens.
    services.calls.clear();
    tapAt({60, 60});
    EXPECT_TRUE(layer->isShown());
    EXPECT_TRUE(services.calls.empty());

    // Every close writes the volumes, though the panel has no volume control.
    game()->bgmVolume = 0.25f;
    ASSERT_TRUE(tap("option.close"));
    EXPECT_FALSE(layer->isShown());
    EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_click1.wav"}));
    EXPECT_FLOAT_EQ(ember::UserDefault::getInstance()->getFloatForKey(kSettingMusicVolume, 0), 0.25f);
    // The shade is gone before the slide back is run, so the screen below is free again while the
    // panel is still leaving.
    EXPECT_FLOAT_EQ(layer->touchBlocker()->getPositionY(), 2000);
    EXPECT_EQ(layer->touchBlocker()->getOpacity(), 0);
    runFor(0.55f);
    EXPECT_FLOAT_EQ(layer->panel()->getPositionY(), 320 + 1000);
}

TEST_F(OptionLayerTest, TheShadeStopsEveryTapOnAWindowWiderThanTwoToOne)
{
    // A 2560 x 1080 window is laid out 1517 x 640; a button of the screen
    // spans it all under the panel at its centre.
    view->setDesignResolutionSize(1517, 640, ember::ResolutionPolicy::SHOW_ALL);
    game()->sceneId = kSceneWorldMap;
    ember::Scene* scene = ember::Scene::create();
    int screenTaps = 0;
    // Counts whatever gets past the shade: centred at 758.5 and 1517 wide, it reaches from x 0 to
    // 1517, so a tap anywhere on the view would land on it.
    ember::MenuItem* under = ember::MenuItem::create([&](ember::Ref*) { ++screenTaps; });
    under->setContentSize(ember::Size(1517, 640));
    under->setPosition(758.5f, 320);
    ember::Menu* menu = ember::Menu::create(under);
    menu->setPosition(ember::Vec2::ZERO);
    scene->addChild(menu);
    OptionLayer* layer = OptionLayer::create();
    ASSERT_NE(layer, nullptr);
    layer->setPosition(758.5f, 320);
    scene->addChild(layer, 200);
    run(scene);
    layer->showOption(true, false);
    runFor(0.6f);

    // The outer points lie 750.5 from the centre, 758.5 - 8 and 1509 - 758.5, so the shade has to
    // be at least 1501 wide; the other two lie towards the lower left and upper right corners, 300
    // from the middle height.
    for (const ember::Vec2& side : {ember::Vec2(8, 320), ember::Vec2(100, 20), ember::Vec2(1417, 620),
                                    ember::Vec2(1509, 320)}) {
        tapAt(side);
        EXPECT_EQ(screenTaps, 0) << "a tap at " << side.x << "," << side.y << " passed the shade";
    }
    EXPECT_TRUE(layer->isShown());
}

// Every node of the panel where its layout puts it, from the layer's
// centre (the visible origin is (0, 0) here).
TEST_F(OptionLayerTest, EveryNodeStandsWhereTheLayoutPutsIt)
{
    // A battle, as the list below measures "option.worldmap", in whose place the world map has its
    // quit button.
    OptionLayer* layer = openPanel(kSceneBattle);
    ember::Sprite* panel = layer->panel();
    const ember::Size panelSize = panel->getContentSize();
    ASSERT_GT(panelSize.width, 0.0f);
    const float offset = game()->labelOffsetY;
    ember::Node* buttons = titletest::findNode(layer, "option.back")->getParent();
    ember::Node* switches = layer->musicSwitch()->getParent();
    ember::Node* shadeMenu = layer->touchBlocker()->getParent();
    ember::Node* version = nullptr;
    ember::Node* captions = nullptr;
    for (ember::Node* child : panel->getChildren()) {
        if (labelText(child).rfind("ver ", 0) == 0) version = child;
        if (child->getName() == "option.captions") captions = child;
    }
    // A menu's items are numbered in the order they were given.
    struct Placed
    {
        const char* what;
        const ember::Node* node;
        const ember::Node* parent;
        int z;
        ember::Vec2 position;
        ember::Vec2 anchor;
    };
    const ember::Vec2 middle(0.5f, 0.5f);
    // Positions count from the parent, so the same numbers under another parent would mean another
    // place; that is why each row names its parent too. The wide close button at {0, 50} is 50
    // above the origin of a menu that stands at the middle of the panel's lower edge.
    const Placed placed[] = {
        {"panel", panel, layer, 5, {0, 320 + 1000}, middle},
        {"version", version, panel, 2, {30, panelSize.height - 40}, {0, 1}},
        {"captions", captions, panel, 4, {panelSize.width / 2, panelSize.height / 2}, middle},
        {"button menu", buttons, panel, 6, {panelSize.width / 2, 0}, middle},
        {"close, wide", titletest::findNode(layer, "option.back"), buttons, 0, {0, 50}, middle},
        {"to the title", titletest::findNode(layer, "option.title"), buttons, 1, {0, 120}, middle},
        {"to the world map", titletest::findNode(layer, "option.worldmap"), buttons, 2, {0, 180}, middle},
        {"close", titletest::findNode(layer, "option.close"), buttons, 3, {260, 410}, middle},
        {"switch menu", switches, panel, 6, {0, 0}, middle},
        {"music", layer->musicSwitch(), switches, 0, {350, 316}, middle},
        {"effects", layer->effectsSwitch(), switches, 1, {350, 267}, middle},
        {"pause backdrop", layer->pauseBackdrop(), layer, 100, {0, 0}, middle},
        {"pause word", layer->pauseLabel(), layer, 100, {0, offset}, middle},
        {"shade menu", shadeMenu, layer, 2, {0, 0}, middle},
        {"shade", layer->touchBlocker(), shadeMenu, 0, {0, 2000}, middle},
    };
    // The helper takes the anchor before the position, the reverse of the struct's order; both are
    // Vec2, so a swap would compile.
    for (const Placed& p : placed) nodelayout::expectPlaced(p.what, p.node, p.parent, p.z, p.anchor, p.position);
    // The community page waits above the screen, where one is made.
    for (ember::Node* child : layer->getChildren()) {
        // Order 10 is how the page is told from the layer's children listed above, which stand at
        // 2, 5 and 100.
        if (child->getLocalZOrder() != 10) continue;
        EXPECT_EQ(child->getPosition(), ember::Vec2(0, 320 + 1000));
        EXPECT_EQ(child->getAnchorPoint(), middle);
        EXPECT_EQ(child->getContentSize(), ember::Size(960 * 0.8f, 640 * 0.9f));
        ember::Node* close = titletest::findNode(child, "option.webclose");
        ASSERT_NE(close, nullptr);
        // The page is 768 x 576, so its close button's menu is at (798, 546): 30 beyond the right
        // edge and 30 below the top.
        EXPECT_EQ(close->getParent()->getPosition(), ember::Vec2(960 * 0.8f + 30, 640 * 0.9f - 30));
        EXPECT_EQ(close->getParent()->getLocalZOrder(), 6);
    }
        // The version in its own font; the pause word white, shadowed and
    // outlined; both hidden pause nodes; the shade 10 x 8 times its picture.
    EXPECT_EQ(labelText(version), "ver 1.033");
    nodelayout::expectTextStyle("version", version, 20, 0, true, 0);
    EXPECT_EQ(layer->pauseLabel()->getColor(), ember::Color3B::WHITE);
    nodelayout::expectTextStyle("pause word", layer->pauseLabel(), 24, 2, true, 0);
    EXPECT_EQ(layer->pauseBackdrop()->getOpacity(), 0);
    EXPECT_EQ(layer->pauseLabel()->getOpacity(), 0);
    EXPECT_EQ(layer->touchBlocker()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(layer->touchBlocker()->getScaleX(), 10.0f);
    EXPECT_FLOAT_EQ(layer->touchBlocker()->getScaleY(), 8.0f);
    // Each wide button's word at its middle, 4 below, in 24 points.
    for (const char* name : {"option.back", "option.title", "option.worldmap"}) {
        SCOPED_TRACE(name);
        ember::Node* button = titletest::findNode(layer, name);
        ember::Node* word = nullptr;
        for (ember::Node* child : button->getChildren()) {
            if (!labelText(child).empty()) word = child;
        }
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->getPosition(), ember::Vec2(button->getContentSize().width / 2,
                                                   button->getContentSize().height / 2 - 4 + offset));
        EXPECT_EQ(word->getAnchorPoint(), middle);
        nodelayout::expectTextStyle(name, word, 24, 0, true, 0);
    }
}

TEST_F(OptionLayerTest, SwitchesShowAndPersistTheSettings)
{
    struct Case
    {
        const char* name;
        const char* button;
        const char* key;
        bool startsOn;
        std::vector<std::string> calls;
    };
    // The click obeys the effects setting as it is after the tap: turning effects off is silent,
    // turning them on is heard. The music rows hear it in both directions, as effects stay on
    // there.
    const Case cases[] = {
        {"music off: paused, not stopped", "option.bgm", kSettingMusicOn, true,
         {"effect sound/se_click1.wav", "music pause"}},
        {"music on: the same track resumes", "option.bgm", kSettingMusicOn, false,
         {"effect sound/se_click1.wav", "music resume"}},
        {"effects off: silent", "option.se", kSettingEffectsOn, true, {}},
        {"effects on: the click is heard", "option.se", kSettingEffectsOn, false, {"effect sound/se_click1.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start on, as the row before leaves its own setting flipped; this row's start value
        // then replaces one of them.
        ember::UserDefault::getInstance()->setBoolForKey(kSettingMusicOn, true);
        ember::UserDefault::getInstance()->setBoolForKey(kSettingEffectsOn, true);
        ember::UserDefault::getInstance()->setBoolForKey(c.key, c.startsOn);
        // Must come after the writes and before the panel: the next game() builds the data anew
        // from the saved settings, and the switches show those.
        GameData::destroyInstance();
        OptionLayer* layer = openShownPanel(kSceneWorldMap);
        ember::MenuItemToggle* toggle
            = std::string(c.button) == "option.bgm" ? layer->musicSwitch() : layer->effectsSwitch();
        // Index 0 is on and 1 is off, the reverse of the usual bool: music on starts at 0, and the
        // tap moves it to 1 and saves false.
        EXPECT_EQ(toggle->getSelectedIndex(), c.startsOn ? 0u : 1u);

        ASSERT_TRUE(tap(c.button));
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(toggle->getSelectedIndex(), c.startsOn ? 1u : 0u);
        EXPECT_EQ(setting(c.key), !c.startsOn);
        // A new start of the game reads it back.
        GameData::destroyInstance();
        EXPECT_EQ(std::string(c.key) == kSettingMusicOn ? game()->bgmOn : game()->seOn, !c.startsOn);
    }
}

TEST_F(OptionLayerTest, PauseStopsTheDirectorUnderTheOverlay)
{
    OptionLayer* layer = openPanel(kSceneBattle);
    // The dimming picture over the whole screen and the word at its
    // centre, above the panel, hidden until paused.
    ember::Sprite* backdrop = layer->pauseBackdrop();
    ember::Node* word = layer->pauseLabel();
    EXPECT_EQ(backdrop->getParent(), layer);
    EXPECT_EQ(word->getParent(), layer);
    EXPECT_EQ(backdrop->getLocalZOrder(), 100);
    EXPECT_EQ(word->getLocalZOrder(), 100);
    EXPECT_EQ(backdrop->getPosition(), ember::Vec2(0, 0));
    EXPECT_EQ(word->getPosition(), ember::Vec2(0, game()->labelOffsetY));
    EXPECT_FLOAT_EQ(backdrop->getScaleX(), 1.0f) << "the picture at its own size";
    EXPECT_FLOAT_EQ(backdrop->getScaleY(), 1.0f);
    EXPECT_EQ(backdrop->getOpacity(), 0);
    EXPECT_EQ(word->getOpacity(), 0);

    // pauseGame() is a toggle: this call pauses, and the one after the refused showOption()
    // resumes.
    layer->pauseGame();
    EXPECT_TRUE(layer->isPaused());
    EXPECT_TRUE(director->isPaused());
    EXPECT_EQ(layer->pauseBackdrop()->getOpacity(), 255);
    EXPECT_EQ(layer->pauseLabel()->getOpacity(), 255);
    EXPECT_EQ(labelText(layer->pauseLabel()), "Paused");
    EXPECT_EQ(count("effect sound/se_click1.wav"), 1);

    // While paused the panel does not open; drawing goes on.
    layer->showOption(true, false);
    EXPECT_FALSE(layer->isShown());
    runFor(2 * kFrame);

    layer->pauseGame();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(layer->pauseBackdrop()->getOpacity(), 0);
    EXPECT_EQ(layer->pauseLabel()->getOpacity(), 0);

    // Going to the background always ends paused, also when already paused.
    layer->pauseForBackground();
    layer->pauseForBackground();
    EXPECT_TRUE(layer->isPaused());
    EXPECT_TRUE(director->isPaused());
    // The toggle again, to hand the director back running before the teardown.
    layer->pauseGame();
}

TEST_F(OptionLayerTest, EachWayOutAsksFirstAndGoesWhereTheScreenSays)
{
    struct Case
    {
        const char* name;
        std::int32_t sceneId;
        const char* button;
        const char* label;
        const char* question;
        const char* next;
        float fade;
        std::int32_t gameState;
        std::vector<std::string> music;
    };
    // From a battle both ways lead to the result scene, so gameState has to carry the choice:
    // kGameStateTitle for the title, kGameStateWorldMap for the map. No music is touched there,
    // while the other ways out start a new track or stop the music as soon as the question is
    // confirmed.
    const Case cases[] = {
        {"world map, to the title", kSceneWorldMap, "option.title", "Title", "To the title?", "Title Scene", 0.5f,
         kGameStateWorldMap, {"music loop sound/bgm_title.mp3"}},
        {"world map, quit", kSceneWorldMap, "option.exit", "Quit", "Quit the game?", "Exit Scene", 0.3f,
         kGameStateWorldMap, {"music stop"}},
        {"battle, to the title", kSceneBattle, "option.title", "Title", "To the title?", "Result Scene", 0.3f,
         kGameStateTitle, {}},
        {"battle, to the world map", kSceneBattle, "option.worldmap", "World map", "To the world map?",
         "Result Scene", 0.3f, kGameStateWorldMap, {}},
        {"elsewhere, to the world map", kSceneFormation, "option.worldmap", "World map", "To the world map?",
         "Loading Scene", 0.5f, kGameStateWorldMap, {"music loop sound/bgm_world.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, since the way from a battle to the title leaves kGameStateTitle
        // behind.
        game()->gameState = kGameStateWorldMap;
        OptionLayer* layer = openShownPanel(c.sceneId);
        ember::Node* button = titletest::findNode(layer, c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(labelOf(button), c.label);

        ASSERT_TRUE(tap(c.button));
        PopupLayer* question = layer->question();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getLocalZOrder(), 1000);
        EXPECT_EQ(question->getParent(), layer);
        ASSERT_NE(question->popLabel, nullptr);
        EXPECT_EQ(question->popLabel->getString(), c.question);

        // The confirming button disables itself, but quitting's: its
        // listeners are gone at once.
        services.calls.clear();
        // A loose item takes the place of the question's own button: the callback gets it as the
        // sender, and its enabled state shows what was done to it.
        ember::MenuItem* yes = ember::MenuItem::create();
        if (std::string(c.next) == "Exit Scene") {
            layer->pop_exitCallback(yes);
        } else if (std::string(c.button) == "option.title") {
            layer->pop_titleCallback(yes);
        } else {
            layer->pop_worldMapCallback(yes);
        }
        EXPECT_EQ(yes->isEnabled(), std::string(c.next) == "Exit Scene");
        EXPECT_EQ(layer->question(), nullptr);
        EXPECT_EQ(layer->isShown(), std::string(c.next) == "Exit Scene") << "hidden unless quitting";
        EXPECT_EQ(musicCalls(), c.music);
        EXPECT_EQ(game()->gameState, c.gameState);
        ember::TransitionScene* fade = pendingFade();
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), c.fade);
        EXPECT_EQ(sceneAfterFade(), c.next);
    }
}

TEST_F(OptionLayerTest, OneQuestionAtATimeAndCancelClosesIt)
{
    OptionLayer* layer = openShownPanel(kSceneWorldMap);
    layer->titleCallback(nullptr);
    PopupLayer* first = layer->question();
    ASSERT_NE(first, nullptr);
    // Called directly, since the open question lies over the panel's buttons. On the world map
    // this callback asks about quitting, not about the map.
    layer->worldMapCallback(nullptr);
    PopupLayer* second = layer->question();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->popLabel->getString(), "Quit the game?");

    services.calls.clear();
    ember::MenuItem* no = ember::MenuItem::create();
    layer->pop_cancelCallback(no);
    EXPECT_FALSE(no->isEnabled());
    EXPECT_EQ(layer->question(), nullptr);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_click1.wav"}));
    // The replaced question and the cancelled one both need time to slide out; until then they are
    // still children at order 1000.
    runFor(0.6f);
    EXPECT_EQ(std::count_if(layer->getChildren().begin(), layer->getChildren().end(),
                            [](ember::Node* child) { return child->getLocalZOrder() == 1000; }),
              0)
        << "both slid out and removed";
    EXPECT_TRUE(layer->isShown()) << "the panel stays";
}

// The panel as the battle screen's pause panel, on a battle stepped
// headless.
using OptionLayerInBattleTest = battletest::BattleTest;

TEST_F(OptionLayerInBattleTest, IsTheBattlePausePanelAndStaysClosedOnceTheBattleHasEnded)
{
    BattleScene* screen = openScreen();
    auto* panel = dynamic_cast<OptionLayer*>(screen->optionLayer);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), screen);
    runToFight(screen->board);
    ASSERT_NE(titletest::findNode(panel, "option.worldmap"), nullptr) << "not the world map's quit";

    // toggleOption() goes by the present state, so two calls open and close, with no need to wait
    // for the slide in between.
    panel->toggleOption();
    EXPECT_TRUE(panel->isShown());
    panel->toggleOption();
    EXPECT_FALSE(panel->isShown());

    // The ending: the setting button opens nothing; a forced show still does.
    killSide(screen->board, kSidePlayer);
    // The run is bounded by 600 even if the battle does not end, so the assertion fails in place
    // of a hang. States are compared by order: a value above kBoardShifted counts as the ended
    // battle.
    stepper->runUntil([&] { return screen->board->state > kBoardShifted; }, 600);
    ASSERT_GT(screen->board->state, kBoardShifted);
    panel->toggleOption();
    EXPECT_FALSE(panel->isShown());
    panel->showOption(true, true);
    EXPECT_TRUE(panel->isShown());
}

} // namespace
