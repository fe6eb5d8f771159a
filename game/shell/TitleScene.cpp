// The title screen's creation, its art and its buttons; the start and the
// ways out. The cloud copies and the pop-ups are in TitleSceneCloud.cpp.
#include "game/shell/TitleScene.h"

#include <cstdio>
#include <string>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/renderer/Types.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/platform/GameKitWrapper.h"
#include "game/platform/StorePage.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/shell/ShellLayer.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/PopupLayer.h"

namespace {

constexpr int kListenerPriority = 1;

// Text ids for getLocalString. The first two are asked through openQuestion with a No and a Yes
// button; the other two are notices with a single button.
constexpr std::int32_t kExitQuestion = 30120;
constexpr std::int32_t kBattleQuestion = 30125;
constexpr std::int32_t kRecordsLeftOutNotice = 21378;
constexpr std::int32_t kOlderCopyNotice = 21390;

constexpr float kStartFade = 0.3f;

// The game-service panel: slid in, or waiting off the right edge.
constexpr float kPanelY = 220.0f;
constexpr float kPanelOpenInset = 20.0f;
constexpr float kPanelClosedOffset = 300.0f;

// A node that starts transparent and fades in over `fade` s after `delay` s.
void fadeInLater(ember::Node* node, float delay, float fade)
{
    // FadeIn starts only after the delay, so without this the node would stand fully visible until
    // then.
    node->setOpacity(0);
    node->runAction(ember::Sequence::create(ember::DelayTime::create(delay), ember::FadeIn::create(fade)));
}

} // namespace

void registerTitleScreen()
{
    registerScreen(ScreenId::Title, [] { return TitleScene::createScene(); });
    registerScreenArt(ScreenId::Title, [] {
        return std::vector<ArtFile>{{"ui/title.plist"}, {"ui/gameCenter.plist"},
                                    {GameData::getInstance()->captionSheet()}, {"particle/spark.png"}};
    });
}

ember::Scene* TitleScene::createScene()
{
    return createSceneWithLayer<TitleScene>();
}

TitleScene* TitleScene::create()
{
    return createScreenLayer<TitleScene>();
}

TitleScene::~TitleScene()
{
    // gameData is still null here when init gave up at Layer::init.
    if (gameData && gameData->titleScene == this) gameData->setTitleScene(nullptr);
    // The rebuild after a cloud copy creates the new title, whose init makes itself the host,
    // while this one is still alive. Clearing without the comparison would disconnect the new
    // screen.
    if (gameServiceViewHost() == this) setGameServiceViewHost(nullptr);
}

bool TitleScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("Title Scene");
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    isGameCenterOpen = false;
    isBusy = false;
    gameData->sceneId = kSceneTitle;
    ember::Director* director = ember::Director::getInstance();
    winSize = director->getVisibleSize();
    const ember::Vec2 origin = director->getVisibleOrigin();
    // Uses the same test as startGameCallback: progress 0 preloads the prologue, 1 or more the
    // world map. The result and loading screens, which a saved battle can lead to, are not
    // preloaded here.
    _startArt.load(userData->tutorialProgress < 1 ? ScreenId::Prologue : ScreenId::WorldMap);

    _input.listen(this, kListenerPriority);

    // The three sheets come before the build calls, which take their frames from _art by name.
    _art.loadSheet("ui/title.plist");
    _art.loadSheet("ui/gameCenter.plist");
    _art.loadSheet(gameData->captionSheet());
    buildTitleArt(origin.x, origin.y);
    buildStartMenu();
    buildGameServiceMenus();

    // From here on showGameServiceView can be called, and it needs the gameData and the art set up
    // above.
    setGameServiceViewHost(this);
    gameData->setTitleScene(this);
    tellOfLoadProblems();
    return true;
}

void TitleScene::tellOfLoadProblems()
{
    // Once per load: the log names each file and record. An older copy is
    // the larger news; its records left out, if any, are in the log.
    const bool olderCopy = userData->olderCopyLoaded;
    const bool recordsLeftOut = userData->recordsLeftOutOnLoad;
    // The flags live in UserData and outlast this screen, so they are cleared before anything is
    // shown; a title built later in the same run then stays quiet. The local copies still choose
    // the text.
    userData->olderCopyLoaded = false;
    userData->recordsLeftOutOnLoad = false;
    if (!olderCopy && !recordsLeftOut) return;
    const std::int32_t notice = olderCopy ? kOlderCopyNotice : kRecordsLeftOutNotice;
    popup.open(this, PopupLayer::createNotice(gameData->getLocalString(notice),
                                              gameData->getLocalString(kTextButtonYes),
                                              [this](ember::Ref* sender) { pop_closeCallback(sender); }, true));
}

void TitleScene::buildTitleArt(float ox, float oy)
{
    const float w = winSize.width;
    const float h = winSize.height;
    ember::Sprite* background = _art.frameSprite("titleBG.png");
    background->setPosition(ox + w / 2, oy + h / 2);
    growToCover(background, winSize);
    addChild(background, 0);

    ember::Sprite* title = _art.frameSprite("titleSpr.png");
    title->setPosition(w / 2, h / 2 + 136);
    fadeInLater(title, 1.0f, 0.2f);
    addChild(title, 4);

    ember::Sprite* subtitle = _art.frameSprite("subTitleSpr.png");
    subtitle->setPosition(w / 2, h / 2 + 6);
    fadeInLater(subtitle, 1.4f, 0.2f);
    addChild(subtitle, 4);

    // The flash over the title: it swells in, rings, and settles.
    ember::Sprite* flash = _art.frameSprite("titleEff.png");
    // Additive blending brightens the title beneath instead of covering it; z-order 5 puts the
    // flash above the title's 4.
    flash->setBlendFunc(ember::BlendFunc::ADDITIVE);
    flash->setPosition(w / 2 - 70, h / 2 + 146);
    flash->setOpacity(0);
    // The steps run in turn: nothing until 2.8 s, fade in and growth to 2.5 times together until
    // 2.9 s, then the sound, then back to normal size by 3.0 s.
    flash->runAction(ember::Sequence::create(
        ember::DelayTime::create(2.8f),
        ember::Spawn::create(ember::FadeIn::create(0.1f), ember::ScaleTo::create(0.1f, 2.5f)),
        ember::CallFunc::create([this] { gameData->playEffect("sound/se_title.wav"); }),
        ember::ScaleTo::create(0.1f, 1.0f)));
    addChild(flash, 5);

    ember::Sprite* copyright = _art.frameSprite("copyright.png");
    copyright->setPosition(w / 2, 30);
    fadeInLater(copyright, 2.4f, 0.2f);
    addChild(copyright, 1);

    ember::Node* version = createVersionLabel(_art);
    version->setAnchorPoint({0.1f, 0.1f});
    version->setPosition(w - 120, h - 30);
    addChild(version, 2);

    ember::Node* sparkle = _art.particle("particle/titleParticle.plist");
    sparkle->setPosition(ox + w / 2, oy + h / 2);
    addChild(sparkle, 2);
}

// Binds a member function to this screen, so that a button can be described by a plain member
// pointer, as the table in buildGameServiceMenus does.
ember::MenuItemSprite* TitleScene::button(const char* normalFrame, const char* selectedFrame,
                                          void (TitleScene::*callback)(ember::Ref*))
{
    return ember::MenuItemSprite::createWithCallback(_art.frameSprite(normalFrame), _art.frameSprite(selectedFrame),
                                                     [this, callback](ember::Ref* sender) {
                                                         (this->*callback)(sender);
                                                     });
}

void TitleScene::buildStartMenu()
{
    ember::MenuItemSprite* start
        = button("btn_startGameHD_n.png", "btn_startGameHD_s.png", &TitleScene::startGameCallback);
    start->setPosition(0, 80);
    addCentredCaption(start, "local_start.png");
    // Named for what it does on this save.
    start->setName(userData->tutorialProgress < 1 ? "title.start" : "title.continue");
    fadeInLater(start, 2.0f, 0.2f);
    // Without a store page set the store button opens nothing (logged).
    ember::MenuItemSprite* store
        = button("btn_moreGamesHD_n.png", "btn_moreGamesHD_s.png", &TitleScene::moreGamesCallback);
    store->setPosition(-5, 0);
    addCentredCaption(store, "local_moreGames.png");
    store->setName("title.moregames");
    fadeInLater(store, 2.2f, 0.2f);
    ember::Menu* menu = ember::Menu::create(start, store);
    // The items are placed relative to this point: start at y 80 stands at 200 on the screen, and
    // the store button at y 0 stands at 120.
    menu->setPosition(winSize.width / 2, 120);
    addChild(menu, 3);
}

void TitleScene::addCentredCaption(ember::Node* button, const char* caption)
{
    ember::Sprite* word = _art.frameSprite(caption);
    const ember::Size size = button->getContentSize();
    // A child's position counts from the button's lower left corner, so half the size is the
    // middle of its face: a 200 by 80 button puts the word at (100, 40).
    word->setPosition(size.width / 2, size.height / 2);
    button->addChild(word);
}

void TitleScene::buildGameServiceMenus()
{
    const float w = winSize.width;
    ember::MenuItemSprite* service
        = button("btn_gameCenter_n.png", "btn_gameCenter_s.png", &TitleScene::gameCenterCallback);
    service->setAnchorPoint({1.0f, 0.0f});
    // Added to the menu's x of w / 2, this puts the button's right edge 20 short of the screen
    // width: 780 for a width of 800.
    service->setPosition(w / 2 - 20, 0);
    service->setName("title.gamecenter");
    ember::Menu* serviceMenu = ember::Menu::create(service);
    serviceMenu->setAnchorPoint({0.5f, 0.0f});
    serviceMenu->setPosition(w / 2, 14);
    addChild(serviceMenu, 2);

    struct PanelButton
    {
        const char* normal;
        const char* selected;
        void (TitleScene::*callback)(ember::Ref*);
        const char* name;
        ember::Vec2 anchor;
        float y;
    };
    // The leaderboard hangs below the panel's origin, the others stack
    // above it.
    const PanelButton buttons[] = {
        {"btn_achieve_n.png", "btn_achieve_s.png", &TitleScene::achievementCallback, "title.achievements",
         {1.0f, 0.0f}, 0.0f},
        {"btn_leader_n.png", "btn_leader_s.png", &TitleScene::leaderboardCallback, "title.leaderboard",
         {1.0f, 1.0f}, 0.0f},
        {"btn_cloudLoad_n.png", "btn_cloudLoad_s.png", &TitleScene::cloudLoadCallback, "title.cloudload",
         {1.0f, 0.0f}, 78.0f},
        {"btn_cloudSave_n.png", "btn_cloudSave_s.png", &TitleScene::cloudSaveCallback, "title.cloudsave",
         {1.0f, 0.0f}, 156.0f},
    };
    gameCenterMenu = ember::Menu::create();
    for (const PanelButton& made : buttons) {
        ember::MenuItemSprite* item = button(made.normal, made.selected, made.callback);
        item->setAnchorPoint(made.anchor);
        // Counted from the panel's own y of 220, the achievements button rises from 220, the
        // leaderboard hangs below it, cloud load starts at 298 and cloud save at 376.
        item->setPosition(0, made.y);
        item->setName(made.name);
        // The count is taken before the item is added, so the z-orders run from 0 to 3 in table
        // order.
        gameCenterMenu->addChild(item, static_cast<int>(gameCenterMenu->getChildrenCount()));
    }
    gameCenterMenu->setAnchorPoint({1.0f, 0.5f});
    // Starts in the closed position, which has to agree with the isGameCenterOpen = false set in
    // init.
    gameCenterMenu->setPosition(w + kPanelClosedOffset, kPanelY);
    addChild(gameCenterMenu, 12);
}

UserData* TitleScene::user()
{
    // cloudCopyDone nulls userData, since a load destroys the old slot object. If the title then
    // cannot be rebuilt and this screen stays, the next callback gets the new slot here, so
    // callbacks go through user() rather than the field.
    if (!userData) userData = UserData::getInstance();
    return userData;
}

bool TitleScene::leaveFor(ScreenId screen, float fadeSeconds)
{
    // Dropped before leaving, so that pictures arriving during the fade cannot set off a second
    // departure.
    forgetWaitingStart();
    if (!_input.leaveTo(screen, fadeSeconds)) return false; // logged by the router
    gameData->setTitleScene(nullptr);
    return true;
}

// Runs once for a press when the art is ready, and twice when it is not: the first call stores the
// sender and waits, the second comes from whenReady with that sender. Then the first matching case
// wins: tutorial not begun, battle ended, no battle in progress, and otherwise the question.
void TitleScene::startGameCallback(ember::Ref* sender)
{
    if (!_startArt.ready()) {
        // Once: the press is answered when the pictures are in.
        if (_startPressedBy) return;
        playClickSound();
        _startPressedBy = sender;
        // The title stays live meanwhile: the back key's quit, say, is the
        // player's later word.
        _startArt.whenReady([this] { startGameCallback(_startPressedBy); }, InputWhileWaiting::On);
        return;
    }
    // A stored sender means the click already sounded when the press began to wait. It is cleared
    // next, so that a later press on a title that stays counts as new.
    if (!_startPressedBy) playClickSound();
    _startPressedBy = nullptr;
    if (user()->tutorialProgress < 1) {
        if (leaveFor(ScreenId::Prologue, kStartFade)) playLoopingMusic("sound/bgm_world.mp3");
        return;
    }
    if (user()->hasEndedBattle()) {
        // A battle that has ended stays ended: its result, as it was shown,
        // instead of the question over a battle left unfinished.
        disablePressedItem(sender);
        // Has to precede leaveFor, which builds the result screen.
        user()->restoreEndedBattle();
        leaveFor(ScreenId::Result, kStartFade);
        return;
    }
    if (!user()->hasBattleProgress()) {
        disablePressedItem(sender);
        goWorldMap();
        return;
    }
    // The left button is No and gives the battle up; the right one is Yes and resumes it through
    // the loading screen.
    openQuestion(kBattleQuestion, &TitleScene::pop_abandonBattleCallback, &TitleScene::pop_resumeBattleCallback);
}

// Both halves must go together. With only the sender cleared, a callback still held would pass
// null to startGameCallback and count as a fresh press; with only the callback dropped, the stored
// sender would make the start button ignore presses while the art loads.
void TitleScene::forgetWaitingStart()
{
    _startPressedBy = nullptr;
    _startArt.forget();
}

void TitleScene::goWorldMap()
{
    // The music changes only once the departure has succeeded, so a world map that cannot be built
    // leaves the title's sound alone.
    if (leaveFor(ScreenId::WorldMap, kStartFade)) playLoopingMusic("sound/bgm_world.mp3");
}

void TitleScene::moreGamesCallback(ember::Ref*)
{
    playClickSound();
    openStorePage();
}

void TitleScene::gameCenterCallback(ember::Ref*)
{
    // A press during a slide turns it round from where it is.
    gameCenterMenu->stopAllActions();
    // For a width of 800 the panel slides to x 1100 when open and to 780 when closed.
    const float x = isGameCenterOpen ? winSize.width + kPanelClosedOffset : winSize.width - kPanelOpenInset;
    gameCenterMenu->runAction(ember::MoveTo::create(0.1f, ember::Vec2(x, kPanelY)));
    // Flips at the press, not when the slide ends, so it names the side the panel is heading for.
    isGameCenterOpen = !isGameCenterOpen;
}

void TitleScene::closeGameServicePanel()
{
    // A slide still running would go on moving the panel after the position set below.
    gameCenterMenu->stopAllActions();
    gameCenterMenu->setPosition(winSize.width + kPanelClosedOffset, kPanelY);
    isGameCenterOpen = false;
}

void TitleScene::achievementCallback(ember::Ref*)
{
    showAchievements();
    closeGameServicePanel();
}

void TitleScene::leaderboardCallback(ember::Ref*)
{
    showLeaderboard();
    closeGameServicePanel();
}

void TitleScene::onKeyReleased(ember::EventKeyboard::KeyCode keyCode, ember::Event*)
{
    if (keyCode != ember::EventKeyboard::KeyCode::KEY_BACK) return;
    playClickSound();
    // During a cloud copy popup is already closed and only waitPopup shows, so without this return
    // the key could open the exit question over the running copy.
    if (isBusy) return;
    // A held question closes once it has slid in; with none, the key asks.
    if (!popup.handleBackKey()) {
        openQuestion(kExitQuestion, &TitleScene::pop_closeCallback, &TitleScene::pop_exitCallback);
    }
}

void TitleScene::pop_exitCallback(ember::Ref* sender)
{
    disablePressedItem(sender);
    popup.close();
    gameServices().stopMusic();
    leaveFor(ScreenId::Exit, kStartFade);
}
