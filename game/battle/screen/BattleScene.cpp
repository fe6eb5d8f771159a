// The battle screen's creation: input listeners, the resumed battle, the
// head-up display, the board, the lucky-stage roll and the first banner.
#include "game/battle/screen/BattleScene.h"

#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/ArenaRecords.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/BattlePausePanel.h"

namespace {

constexpr int kListenerPriority = 1;
// The arenaMatchMode value that gives the friendly caption; the map banner shows the ranking
// caption for any other value.
constexpr int kFriendlyMatch = 1;
constexpr std::int32_t kFriendlyMatchText = 21356;
constexpr std::int32_t kRankingMatchText = 21357;
const ember::Color3B kBannerGrey(177, 177, 177);
// The settings, pause and speed buttons' centres stand this far in from the
// right edge.
constexpr float kButtonInset = 50.0f;
// The ether bar's left end, and the map banner's right end from the
// window's.
constexpr float kEtherBarX = 10.0f;
constexpr float kMapBannerInset = 10.0f;
// The arena's "vs" line ends this far left of the window's right edge.
constexpr float kVersusRightInset = 240.0f;
// The situation bar's height above the potion boxes, and without them.
constexpr float kSituationBarY = 100.0f;
constexpr float kLowSituationBarY = 20.0f;

// Waits 0.5 s, then moves in 0.2 s from `from` to `to`.
void slideIn(ember::Node* node, const ember::Vec2& from, const ember::Vec2& to)
{
    // MoveTo starts from wherever the node stands when the delay is over, so the node is put at
    // its start first and waits there.
    node->setPosition(from);
    node->runAction(ember::Sequence::create(ember::DelayTime::create(0.5f), ember::MoveTo::create(0.2f, to)));
}

// Shared look of the banner texts: the map banner uses it at size 14, the versus line at 18.
TextStyle bannerStyle(float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.outline = 2;
    style.shadow = true;
    style.shadowBlur = 3;
    return style;
}

} // namespace

ember::Scene* BattleScene::createScene(BoardArt::Mode artMode)
{
    // Null when the screen cannot be built, so the router's caller keeps its
    // own scene instead of fading to an empty one.
    BattleScene* screen = create(artMode);
    ember::Scene* scene = screen ? ember::Scene::create() : nullptr;
    if (!scene) return nullptr;
    // The scene's child list now holds the screen. Until this call only the autorelease pool did,
    // so when no scene can be made the screen goes with the pool.
    scene->addChild(screen);
    return scene;
}

BattleScene* BattleScene::create(BoardArt::Mode artMode)
{
    auto* screen = new (std::nothrow) BattleScene(artMode);
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a screen whose
    // init stopped partway. The destructor therefore has to cope with members that were not set
    // yet.
    delete screen;
    return nullptr;
}

BattleScene::~BattleScene()
{
    // gameData is still null when Layer::init failed. The comparison keeps a screen that goes late
    // from clearing the registration of another screen that has taken its place.
    if (gameData && gameData->getBattleScene() == this) gameData->setBattleScene(nullptr);
    // The children go here, while this class's own members still exist. Left to the base
    // destructor they would outlive art and _input.
    removeAllChildren();
}

// Builds the screen in an order its steps depend on: the two data singletons before anything that
// reads them, the saved values before the labels that show them, the sheets before the frames cut
// from them, and the board before the roll, the wave label and the gauge. A false return makes
// create delete the half-built screen.
bool BattleScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("Battle Scene");
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    gameData->sceneId = kSceneBattle;
    visibleSize = ember::Director::getInstance()->getVisibleSize();

    _input.listen(this, kListenerPriority);

    // Comes before the labels are filled, because updateTimeLabel further down prints the
    // battleTime restored here.
    resumeSavedBattle();
    art.loadSheet("ui/battleUI.plist");
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->captionSheet());
    addEtherBatches();
    buildNoticeBackdrop();

    canLeave = false;
    // The gauge's full mark, and the cap update puts on the board's pool, so it has to be known
    // before updateEtherGauge runs.
    maxEther = userData->getMaxEther();

    // Made before the buttons, whose callbacks go through optionLayer without a null check;
    // without a panel the whole screen is given up.
    optionLayer = BattlePausePanel::create();
    if (!optionLayer) return false;
    optionLayer->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    // Order 200 puts the panel over the notice backdrop and the ether batches, which are at 100.
    addChild(optionLayer, 200);

    buildTopBar();
    buildEtherBar();
    buildMapBanner();
    buildVersusLabel();
    buildButtons();
    buildSituationBar();
    buildPotionMenu();
    // Added after the display but at order 0, so the bars, banner and buttons still draw over the
    // board.
    if (!addBoard()) return false;
    rollLuckyStage();

    updateTimeLabel();
    updateEtherGauge();
    refreshPotionBoxes();
    showBattleStartBar();
    createUnitInfoPanel();
    // An arena battle skips this and keeps the "1 / 1" that buildMapBanner wrote.
    if (!gameData->isArenaBattle) setWaveLabel(gameData->currentWave, board->totalWaves);

    // Registered after the last step that can fail, so pauseBattleForBackground finds a screen
    // that has its board and pause panel.
    gameData->setBattleScene(this);
    scheduleUpdate();
    return true;
}

void BattleScene::resumeSavedBattle()
{
    // Without stored progress, the pack count, clock, blessing and quick slot keep the values they
    // already have.
    if (!userData->hasBattleProgress()) return;
    const TempData& saved = *userData->tempData;
    gameData->itemPackCount = saved.itemPackCount;
    // The clock starts again where the saved wave started.
    gameData->battleTime = saved.battleTime;
    // The blessing result comes from the save, but the count beside it is the one userData holds
    // now.
    gameData->setBlessResult(saved.blessResult, userData->getBlessCount());
    userData->quickSlotItem = saved.quickSlotItem;
    userData->quickSlotCount = saved.quickSlotCount;
}

void BattleScene::addEtherBatches()
{
    // The screen's child list is the batches' only owner.
    for (auto [batch, file] : {std::pair{&etherBallBatch, "effect/etherBall.png"},
                               std::pair{&etherBombBatch, "effect/etherBomb.png"}}) {
        *batch = art.retainedSheet(file);
        // A missing image leaves this batch null and the loop goes on to the other one, so users
        // of either batch must check for null.
        if (!*batch) continue;
        // The child list has to take its reference before the release below; the other way round
        // the batch could be destroyed before it is added.
        addChild(*batch, 100);
        (*batch)->release();
    }
}

ember::Node* BattleScene::makeLabel(const std::string& text, const TextStyle& style)
{
    return art.label(text, gameData->fontPath, style);
}

ember::MenuItem* BattleScene::makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                         const std::function<void(ember::Ref*)>& callback)
{
    return ember::MenuItemSprite::createWithCallback(art.frameSprite(normalFrame), art.frameSprite(selectedFrame),
                                                     callback);
}

void BattleScene::playEffect(const std::string& path) const
{
    gameData->playEffect(path);
}

bool BattleScene::hasPotionBoxes() const
{
    return gameData->currentMapIndex != kEndlessRegion && !gameData->isArenaBattle;
}

void BattleScene::buildNoticeBackdrop()
{
    noticeBg = art.frameSprite("noticeBG.png");
    noticeBg->setPosition(visibleSize.width / 2, visibleSize.height / 2 + 100.0f);
    noticeBg->setScaleX(12.0f);
    noticeBg->setOpacity(0);
    addChild(noticeBg, 100);
}

void BattleScene::buildTopBar()
{
    ember::Sprite* bar = art.frameSprite("battle_topBar.png");
    // Anchored at its top centre, so the thirtyfold stretch spreads equally to both sides and the
    // bar hangs from the window's top edge.
    bar->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    bar->setPosition(visibleSize.width / 2, visibleSize.height);
    bar->setScaleX(30.0f);
    bar->setOpacity(120);
    addChild(bar, 1);
}

void BattleScene::buildEtherBar()
{
    const float h = visibleSize.height;
    ember::Sprite* bar = art.frameSprite("battleEtherBar.png");
    bar->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    slideIn(bar, ember::Vec2(-500.0f, h - 4.0f), ember::Vec2(kEtherBarX, h - 4.0f));
    addChild(bar, 4);
    _etherBar = bar;

    ember::Sprite* glow = art.frameSprite("topMenuEther.png");
    glow->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // The glow is a child of the screen, not of the bar, so it stays in place while the bar slides
    // in.
    glow->setPosition(-10.0f, h + 20.0f);
    glow->setBlendFunc(ember::BlendFunc::ADDITIVE);
    glow->setOpacity(0);
    // The first fade rises from 0, set just above; after that the glow swings between 180 and 255,
    // one round lasting 1.6 s.
    glow->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(0.8f, 255), ember::FadeTo::create(0.8f, 180))));
    addChild(glow, 5);

    etherGauge = art.sprite("ui/battle_etherLongBar.png");
    // With the anchor on the left, the gauge's left end stays at 53 when updateEtherGauge crops
    // the picture's width, so it empties from the right.
    etherGauge->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    etherGauge->setPosition(53.0f, 64.0f);
    bar->addChild(etherGauge, 3);

    // The character map starts at '.', which is followed in ASCII by '/' and the digits, just what
    // "0/999" needs. Anchored on the right, the text grows to the left.
    etherLabel = art.charMapLabel("ui/numSpr2.png", 30, 46, '.', "0/999");
    etherLabel->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    etherLabel->setPosition(270.0f, 44.0f);
    etherLabel->setScale(0.5f);
    bar->addChild(etherLabel, 3);

    packCountLabel = art.charMapLabel("ui/numSpr2.png", 30, 46, '.', "0");
    // Anchored on the left, unlike the ether label, so a longer count grows to the right.
    packCountLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    packCountLabel->setPosition(432.0f, 44.0f);
    packCountLabel->setScale(0.5f);
    bar->addChild(packCountLabel, 3);
}

void BattleScene::buildMapBanner()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = gameData->labelOffsetY;
    ember::Sprite* banner = art.frameSprite("mapNameBanner.png");
    banner->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    // Anchored by its top right corner, the banner starts 500 points beyond the right edge and
    // comes to rest 10 points inside it.
    slideIn(banner, ember::Vec2(w + 500.0f, h - 8.0f), ember::Vec2(w - kMapBannerInset, h - 8.0f));
    addChild(banner, 4);
    const float bannerWidth = banner->getContentSize().width;

    std::string mapName;
    if (gameData->isArenaBattle) {
        mapName = gameData->getLocalString(gameData->arenaMatchMode == kFriendlyMatch ? kFriendlyMatchText
                                                                                       : kRankingMatchText);
    } else if (gameData->currentMapIndex == kEndlessRegion) {
        mapName = getStateName(kEndlessRegion);
    } else {
        char text[256];
        // Region 3, stage 7 gives the region's name followed by "3 - 7". A text too long for the
        // buffer is cut at 255 characters.
        std::snprintf(text, sizeof text, "%s %d - %d", getStateName(gameData->currentMapIndex).c_str(),
                      gameData->currentMapIndex, gameData->currentStage);
        mapName = text;
    }
    const TextStyle style = bannerStyle(14.0f);
    mapNameLabel = makeLabel(mapName, style);
    mapNameLabel->setPosition(bannerWidth / 2 - 4.0f, 102.0f + offset);
    waveLabel = makeLabel("1 / 1", style);
    waveLabel->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    waveLabel->setPosition(bannerWidth - 32.0f, 52.0f + offset);
    // A placeholder: init calls updateTimeLabel before it ends, which writes the clock in its own
    // form, without the spaces.
    timeLabel = makeLabel("00 : 00", style);
    timeLabel->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    timeLabel->setPosition(bannerWidth - 32.0f, 20.0f + offset);
    for (ember::Node* label : {mapNameLabel, waveLabel, timeLabel}) {
        label->setColor(kBannerGrey);
        banner->addChild(label, 2);
    }
}

void BattleScene::buildVersusLabel()
{
    const ArenaPlayerInfo* opponent = gameData->arenaOpponent.get();
    // An arena battle without opponent data simply goes without the line.
    if (!gameData->isArenaBattle || !opponent) return;
    const float x = visibleSize.width - kVersusRightInset;
    const float h = visibleSize.height;
    char text[256];
    std::snprintf(text, sizeof text, "%s vs %s", userData->nickname.c_str(), opponent->nickname.c_str());
    ember::Node* versus = makeLabel(text, bannerStyle(18.0f));
    versus->setName("battle.versus");
    // Anchored on the right, so the line ends at x however long the two names are.
    versus->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    versus->setPosition(x, h + 300.0f);
    versus->runAction(ember::MoveTo::create(1.0f, ember::Vec2(x, h - 14.0f)));
    addChild(versus, 5);
}

// The pause toggle's items are in the order onPauseChanged counts on: index 0 is the pause
// picture, shown while the battle runs, and index 1 the play picture, shown while it is paused.
void BattleScene::buildButtons()
{
    ember::MenuItem* settings = makeButton("btn_setting_n.png", "btn_setting_s.png",
                                           [this](ember::Ref*) { optionLayer->toggleOption(); });
    // Its picture follows the pause, whichever way it went on or off
    // (onPauseChanged).
    pauseToggle = ember::MenuItemToggle::createWithCallback(
        [this](ember::Ref*) { optionLayer->pauseGame(); }, makeButton("btn_pause_n.png", "btn_pause_s.png"),
        makeButton("btn_play_n.png", "btn_play_s.png"));
    settings->setName("battle.settings");
    pauseToggle->setName("battle.pause");
    // Has to come before the loop below, which places speedToggle together with the other two
    // buttons.
    buildSpeedToggle();

    // The menu sits at the window's centre and its items are placed from
    // there: their centres stand 50 points in from the right edge.
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    struct Button
    {
        ember::MenuItem* item;
        float y;
    };
    // The buttons stand 52 points apart. In a window 960 wide, an item goes from x 510 to 430
    // within the menu, which is 990 to 910 on the screen: from 30 points outside the right edge to
    // 50 inside.
    for (const Button& button : {Button{settings, -198.0f}, Button{pauseToggle, -250.0f}, Button{speedToggle, -302.0f}}) {
        button.item->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
        slideIn(button.item, ember::Vec2(w / 2 + 30.0f, h / 2 + button.y),
                ember::Vec2(w / 2 - kButtonInset, h / 2 + button.y));
    }
    addChild(ember::Menu::create(settings, pauseToggle, speedToggle), 12);
}

void BattleScene::buildSituationBar()
{
    // Without potion boxes (endless region, arena) the bar sits lower.
    const float barY = hasPotionBoxes() ? kSituationBarY : kLowSituationBarY;
    const float x = visibleSize.width / 2 - 174.0f;

    situationBlue = art.sprite("ui/battle_situation_blue.png");
    situationBlue->setTextureRect(ember::Rect(0.0f, 0.0f, 176.0f, 12.0f));
    // Half of the full 352, as for two equal sides, and equal to the width cropped above. With 3
    // players against 1 enemy the target is 264, which update reaches from here in 44 frames at 2
    // points each.
    situationWidth = 176;
    situationCursor = art.frameSprite("battle_situation_cursor.png");
    situationCursor->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    situationCursor->setPosition(176.0f, 0.0f);
    // As a child of the blue bar the cursor counts x from that bar's left end, so the blue width
    // itself is its position.
    situationBlue->addChild(situationCursor, 1);
    situationRed = art.sprite("ui/battle_situation_red.png");
    // Blue lies over red at the same spot, so the red that stays visible is the enemies' share.
    // Both rise from 200 points below the window's bottom edge.
    for (auto [bar, z] : {std::pair{situationBlue, 3}, std::pair{situationRed, 2}}) {
        bar->setAnchorPoint(ember::Vec2::ZERO);
        bar->setPosition(x, -200.0f);
        bar->runAction(ember::MoveTo::create(0.2f, ember::Vec2(x, barY)));
        addChild(bar, z);
    }
}

bool BattleScene::addBoard()
{
    board = BattleBoard::create(art.mode());
    if (!board) {
        ember::log("battle screen: the board could not be made");
        return false;
    }
    board->battleScene = this;
    addChild(board, 0);
    // The view starts 100 points below the camera offset, and the board's position is set to match
    // the camera.
    board->cameraPosition = board->cameraOffset + ember::Vec2(0.0f, -100.0f);
    board->setPosition(board->cameraPosition);
    // Starts level with the pool, so the gauge opens at its true value. From 0, a pool of 200
    // would take update 32 frames: 24 steps of 8, then 8 of 1.
    shownEther = board->playerEther;
    return true;
}

void BattleScene::rollLuckyStage()
{
    // Returns before the draw, so an arena battle takes no number from the board's generator here.
    if (gameData->isArenaBattle) return;
    // Just one outcome, 0, makes the stage lucky.
    if (board->random.uniformInt(0, 20) != 0) return;
    board->luckyBattle = true;
    ember::Node* sparkle = art.particle("particle/stageEffect.plist");
    sparkle->setPosition(330.0f, 32.0f);
    // Attached to the ether bar, so it slides in with it; buildEtherBar must have run before.
    _etherBar->addChild(sparkle, 4);
}

// Wave 2 of 5 reads "2 / 5". The label is right-anchored, so longer numbers grow to the left.
void BattleScene::setWaveLabel(std::int32_t wave, std::int32_t totalWaves)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", wave, totalWaves);
    setLabelText(waveLabel, text);
}

bool pauseBattleForBackground()
{
    GameData* game = GameData::getInstance();
    if (game->sceneId != kSceneBattle) return false;
    // The cast gives null both when no screen is registered and when the registered object is not
    // a BattleScene; the next line handles the two alike.
    auto* screen = dynamic_cast<BattleScene*>(game->getBattleScene());
    // A battle that has reached its end is left alone and reported as not paused.
    if (!screen || !screen->board || screen->board->state != kBoardFighting || !screen->optionLayer) return false;
    screen->optionLayer->pauseForBackground();
    return true;
}
