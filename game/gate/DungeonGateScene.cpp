// The gate's creation and layout: the frame, the main menu, the gate board
// with the stage's records, the options, the consumable slots, the four
// panels and the bless boards; init ends by bringing in the hub.
#include "game/gate/DungeonGateScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Log.h"
#include "game/gate/DialogLayer.h"
#include "game/gate/GateBoardText.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireUnitLayer.h"
#include "game/gate/ItemShopLayer.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/RewardDraws.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/ConsumableSlotRow.h"
#include "game/ui/GoldDisplay.h"

namespace {

// The gate hears touches and keys before the layers it adds.
constexpr int kListenerPriority = 1;

const ember::Color3B kTitleColour(236, 220, 190);
const ember::Color3B kRecordColour(255, 195, 33);
const ember::Color3B kRewardColour(100, 183, 255);

// The long buttons' captions start a little in from the button's left end;
// the vibration text starts right of its check box and fills the strip.
constexpr float kLongCaptionInset = 24.0f;
constexpr float kVibrationTextX = 92.0f;
constexpr float kVibrationTextWidth = 196.0f;
// The bless text wraps inside the bless board.
constexpr float kBlessTextWidth = 176.0f;
// The gate board's bands: the stage's name at the top, the vibration strip
// at the bottom; the door stands between them.
constexpr float kGateNameBand = 64.0f;
// The stage's name is drawn without an outline: around Hangul strokes at
// this size an outline fills the gaps and runs the letters together.
constexpr float kStageNameSize = 22.0f;
constexpr float kGateOptionBand = 80.0f;
// The stage card's two columns of words, centred in its height.
constexpr float kStageCardBlock = 150.0f;

} // namespace

void registerDungeonGateScreen()
{
    registerScreen(ScreenId::DungeonGate, [] { return DungeonGateScene::createScene(); });
    registerScreenArt(ScreenId::DungeonGate, [] {
        return std::vector<ArtFile>{{"ui/dungeonGate.plist"},
                                    {"ui/buttonList.plist"},
                                    {GameData::getInstance()->captionSheet()},
                                    {"ui/popUp.plist"},
                                    {"effect/fireFrameEff.png"}};
    });
}

ember::Scene* DungeonGateScene::createScene()
{
    ember::Scene* scene = ember::Scene::create();
    if (!scene) return nullptr;
    DungeonGateScene* gate = create();
    if (!gate) return nullptr;
    scene->addChild(gate);
    return scene;
}

DungeonGateScene* DungeonGateScene::create()
{
    auto* gate = new (std::nothrow) DungeonGateScene();
    if (gate && gate->init()) {
        gate->autorelease();
        return gate;
    }
    delete gate;
    return nullptr;
}

DungeonGateScene::~DungeonGateScene()
{
    if (fireBatch) fireBatch->release();
    removeAllChildren();
}

bool DungeonGateScene::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    const int region = gameData->currentMapIndex;
    const int stage = gameData->currentStage;
    if (!isGateStage(region, stage)) {
        ember::log("dungeon gate: region %d has no stage %d; back to the world map", region, stage);
        leavingForWorldMap = true;
        return true;
    }
    gameServices().reportScreenView("Formation Scene");
    blessAura = nullptr;
    gameData->sceneId = kSceneDungeonGate;
    gameData->formationReturnScene = kSceneDungeonGate;
    mode = kGateHub;
    ember::Director* director = ember::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();

    _input.listen(this, kListenerPriority);
    _art.loadSheet("ui/dungeonGate.plist");
    _art.loadSheet("ui/buttonList.plist");
    _art.loadSheet(gameData->captionSheet());

    buildFrame();
    buildMainMenu();
    goldDisplay = GoldDisplay::create(_art);
    if (goldDisplay) addChild(goldDisplay, 17);
    buildGateBoard();
    fillGateBoard();
    buildStageCard();
    _art.loadSheet("ui/popUp.plist");
    buildOptionStrip();
    buildSlotMenu();
    buildPanels();
    userData->addBlessCount(kMaxBlessCount);
    buildBlessBoards();
    buildInventoryNotice();
    changeModeLayer(kGateHub);
    return true;
}

ember::MenuItem* DungeonGateScene::makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                              const std::string& name,
                                              const std::function<void(ember::Ref*)>& callback)
{
    return makeNamedButton(_art, name, normalFrame, selectedFrame, callback);
}

ember::Node* DungeonGateScene::makeLabel(const std::string& text, const TextStyle& style)
{
    return languageLabel(_art, text, style);
}

ember::Node* DungeonGateScene::makeBoardLabel(const std::string& text, float fontSize, const ember::Color3B& colour)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = true;
    style.shadowBlur = 3;
    ember::Node* label = makeLabel(text, style);
    label->setColor(colour);
    return label;
}

void DungeonGateScene::buildFrame()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    ember::Sprite* title = _art.frameSprite("title_gate.png");
    title->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    title->setPosition(0.0f, h + visibleOrigin.y - 6.0f);
    addChild(title, 17);

    ember::Sprite* top = _art.frameSprite("titleBG_top.png");
    barHeight = top->getContentSize().height;
    top->setScaleX(50.0f);
    top->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    top->setPosition(w / 2 + visibleOrigin.x, h + visibleOrigin.y);
    addChild(top, 5);
    ember::Sprite* bottom = _art.frameSprite("titleBG_top.png");
    bottom->setFlippedY(true);
    bottom->setScaleX(50.0f);
    bottom->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    bottom->setPosition(w / 2, 0.0f);
    addChild(bottom, 5);

    // The wall dims while a panel is open: over black of the screen's own,
    // not over whatever the frame was cleared to.
    addChild(ember::LayerColor::create(ember::Color4B::BLACK), 0);
    background = _art.frameSprite("gateBG.png");
    background->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    background->setPosition(w / 2, h);
    growToCover(background, visibleSize);
    addChild(background, 1);
}

void DungeonGateScene::buildMainMenu()
{
    const auto bind = [this](void (DungeonGateScene::*handler)(ember::Ref*)) {
        return [this, handler](ember::Ref* sender) { (this->*handler)(sender); };
    };
    const auto caption = [this](ember::MenuItem* button, const std::string& frame) {
        ember::Sprite* sprite = _art.frameSprite(frame);
        sprite->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
        button->addChild(sprite);
        return sprite;
    };

    formationButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "gate.formation",
                                 bind(&DungeonGateScene::goFormation));
    formationButton->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
    caption(formationButton, "local_formation.png");
    worldButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "gate.world", bind(&DungeonGateScene::goWorldMap));
    worldButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    caption(worldButton, "local_world.png");

    const char* const names[] = {"gate.dialog", "gate.itemshop", "gate.macroshop", "gate.hire"};
    void (DungeonGateScene::*const openers[])(ember::Ref*) = {
        &DungeonGateScene::openDialog, &DungeonGateScene::openItemShop, &DungeonGateScene::openMacroShop,
        &DungeonGateScene::openHire};
    TextStyle captionStyle;
    captionStyle.fontSize = 20;
    captionStyle.outline = 2;
    captionStyle.shadow = true;
    captionStyle.shadowBlur = 3;
    float captionY = 0;
    for (int i = 0; i < 4; ++i) {
        ember::MenuItem* button = makeButton("btn_longBar_n.png", "btn_longBar_s.png", names[i], bind(openers[i]));
        const ember::Size size = button->getContentSize();
        ember::Node* label = makeLabel(gameData->getLocalString(21274 + i), captionStyle);
        label->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        captionY = std::trunc(size.height / 2 - 4.0f + gameData->labelOffsetY);
        label->setPosition(kLongCaptionInset, captionY);
        button->addChild(label);
        longButtons[i] = button;
    }
    newPageMark = _art.frameSprite("newDialogSpr.png");
    newPageMark->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    newPageMark->setPosition(longButtons[0]->getContentSize().width - 30.0f, captionY);
    newPageMark->setOpacity(0);
    longButtons[0]->addChild(newPageMark);

    backButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "gate.back", bind(&DungeonGateScene::backToHub));
    backButton->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
    caption(backButton, "local_back.png");
    buyButton =
        makeButton("btn_shot_n.png", "btn_shot_s.png", "gate.buy", bind(&DungeonGateScene::buyButtonCallback));
    buyButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    buyLabel = caption(buyButton, "local_buy.png");
    hireButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "gate.hireunit",
                            bind(&DungeonGateScene::hireButtonCallback));
    hireButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    hireLabel = caption(hireButton, "local_hire.png");

    mainMenu = ember::Menu::create(formationButton, worldButton, longButtons[0], longButtons[1], longButtons[2],
                                   longButtons[3], backButton, buyButton, hireButton);
    mainMenu->setPosition(visibleSize.width / 2, 2.0f);
    addChild(mainMenu, 8);
}

void DungeonGateScene::buildGateBoard()
{
    const GateHubLayout layout = hubLayout();
    gateBoard = _art.frameSprite("dungeonGateBG.png");
    // Only the middle stretches: the border keeps its width at any height.
    gateBoard->setCenterRectNormalized(ember::Rect(0.1f, 0.1f, 0.8f, 0.8f));
    gateBoard->setContentSize(layout.gateBoardSize);
    gateBoard->setPosition(layout.gateBoard.x, visibleSize.height / 2 + 700.0f);
    addChild(gateBoard, 4);
    const ember::Size boardSize = gateBoard->getContentSize();

    fireBatch = _art.retainedSheet("effect/fireFrameEff.png");
    gateButton = makeButton("btn_dungeonGate_n.png", "btn_dungeonGate_s.png", "gate.enter",
                            [this](ember::Ref* sender) { enterDungeon(sender); });
    const ember::Size size = gateButton->getContentSize();
    ember::Sprite* glow = _art.frameSprite("btn_dungeonGate_glow.png");
    glow->setBlendFunc(ember::BlendFunc::ADDITIVE);
    glow->setPosition(size.width / 2, size.height / 2);
    glow->setOpacity(0);
    glow->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(1.5f, 220), ember::FadeTo::create(1.5f, 50))));
    gateButton->addChild(glow, 2);
    ember::Sprite* enter = _art.frameSprite("local_enter.png");
    enter->setPosition(size.width / 2 - 2.0f, size.height - 90.0f);
    gateButton->addChild(enter, 2);
    const float torchY = size.height - 70.0f;
    addTorchFire(ember::Vec2(size.width / 2 - 118.0f, torchY), gateButton);
    addTorchFire(ember::Vec2(size.width / 2 + 118.0f, torchY), gateButton);
    // The door stands between the stage's name and the vibration strip.
    const float doorTop = boardSize.height - kGateNameBand;
    const float doorBottom = kGateOptionBand;
    ember::Menu* menu = ember::Menu::create(gateButton);
    menu->setPosition(boardSize.width / 2, std::max(doorBottom + size.height / 2, (doorTop + doorBottom) / 2));
    gateBoard->addChild(menu, 2);
}

void DungeonGateScene::fillGateBoard()
{
    const int region = gameData->currentMapIndex;
    const int stage = gameData->currentStage;
    const ember::Size boardSize = gateBoard->getContentSize();
    stageTitleLabel = makeBoardLabel(getGateStageTitle(region, stage), kStageNameSize, kTitleColour);
    stageTitleLabel->setPosition(boardSize.width / 2, boardSize.height - kGateNameBand / 2 + gameData->labelOffsetY);
    gateBoard->addChild(stageTitleLabel, 10);
}

void DungeonGateScene::buildStageCard()
{
    const int region = gameData->currentMapIndex;
    const int stage = gameData->currentStage;
    const GateHubLayout layout = hubLayout();
    stageCard = _art.frameSprite("stageCardBG.png");
    stageCard->setCenterRectNormalized(ember::Rect(0.1f, 0.1f, 0.8f, 0.8f));
    stageCard->setContentSize(layout.stageCard.size);
    stageCard->setPosition(-400.0f, layout.stageCardCentre().y);
    addChild(stageCard, 4);

    // Two columns, their block centred in the card's height.
    const ember::Size size = stageCard->getContentSize();
    const float left = size.width / 4 + 4.0f;
    const float right = size.width * 3 / 4 - 4.0f;
    const float top = size.height / 2 + kStageCardBlock / 2;
    const float dy = gameData->labelOffsetY;
    const auto place = [this](ember::Node* node, float x, float y) {
        node->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
        node->setPosition(x, y);
        stageCard->addChild(node, 10);
    };
    place(_art.frameSprite("local_bestRecord.png"), left, top - 16.0f);
    if (region == kEndlessRegion) {
        recordLabel = makeBoardLabel(formatDeepWaveRecord(userData->getDeepWaveRecord()), 20, kRecordColour);
        place(recordLabel, left, dy + top - 60.0f);
    } else {
        const std::int32_t record = userData->getStageRecord(region, stage);
        recordLabel = makeBoardLabel(formatStageRecord(record, getStageWaveCount(region, stage)), 20,
                                     kRecordColour);
        place(recordLabel, left, dy + top - 54.0f);
        // A stage never reached reads 0:00, as it always has.
        const int index = UserData::getStageIndex(region, stage);
        const std::int32_t time = record < 0 ? 0 : userData->stageBestTime[static_cast<std::size_t>(index)];
        timeLabel = makeBoardLabel(formatBestTime(time), 20, kRecordColour);
        place(timeLabel, left, dy + top - 84.0f);
    }
    place(_art.frameSprite("local_rewardItems.png"), right, top - 16.0f);

    TextStyle rewardStyle;
    rewardStyle.fontSize = 16;
    rewardStyle.box = ember::Size(size.width / 2 - 16.0f, 90.0f);
    rewardStyle.horizontalAlignment = 1;
    rewardStyle.verticalAlignment = 0;
    rewardStyle.shadow = true;
    rewardStyle.shadowBlur = 3;
    const int stageIndex = UserData::getStageIndex(region, stage);
    rewardLabel = makeLabel(getRewardListText(getRewardGroups(stageIndex, gameData->rewardGroups)), rewardStyle);
    rewardLabel->setColor(kRewardColour);
    rewardLabel->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    rewardLabel->setPosition(right, dy + top - 36.0f);
    stageCard->addChild(rewardLabel, 10);
}

void DungeonGateScene::buildOptionStrip()
{
    const float centre = gateBoard->getContentSize().width / 2;
    ember::Sprite* strip = _art.frameSprite("popupLayerBG.png");
    strip->setScale(1.95f, 0.31f);
    strip->setOpacity(180);
    strip->setPosition(centre, kGateOptionBand / 2);
    gateBoard->addChild(strip, 11);

    vibrationToggle = ember::MenuItemToggle::createWithCallback(
        [this](ember::Ref* sender) { toggleEndVibration(sender); },
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("btn_checkToggle_n.png"),
                                                     _art.frameSprite("btn_checkToggle_n.png"), nullptr),
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("btn_checkToggle_s.png"),
                                                     _art.frameSprite("btn_checkToggle_s.png"), nullptr));
    vibrationToggle->setName("gate.vibration");
    if (gameData->isEndViberator) vibrationToggle->setSelectedIndex(1);
    ember::Menu* menu = ember::Menu::create(vibrationToggle);
    menu->setPosition(60.0f, kGateOptionBand / 2);
    gateBoard->addChild(menu, 12);

    TextStyle style;
    style.fontSize = 14;
    style.box = ember::Size(kVibrationTextWidth, 100.0f);
    style.verticalAlignment = 1;
    style.outline = 1;
    ember::Node* text = makeLabel(gameData->getLocalString(21375), style);
    text->setColor(ember::Color3B::GRAY);
    text->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    text->setPosition(kVibrationTextX, gameData->labelOffsetY + kGateOptionBand / 2 - 2.0f);
    gateBoard->addChild(text, 13);
}

void DungeonGateScene::buildSlotMenu()
{
    slotMenu = ember::Menu::createWithArray(makeConsumableSlotButtons(
        _art, visibleSize.width, "gate.slot.", [this](ember::Ref* sender) { sellConsumable(sender); }));
    slotMenu->setPosition(0.0f, -200.0f);
    addChild(slotMenu, 8);
    // What the row is, left of its first slot.
    if (ember::Node* first = slotMenu->getChildByTag(1)) {
        ember::Sprite* caption = _art.frameSprite("local_potionSlots.png");
        caption->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
        caption->setPosition(-6.0f, first->getContentSize().height / 2);
        first->addChild(caption, 10);
    }
}

bool DungeonGateScene::buildPanels()
{
    const auto add = [this](auto* panel) {
        if (!panel) return;
        panel->gate = this;
        panel->setPosition(0.0f, 1000.0f);
        addChild(panel, 6);
    };
    itemShop = ItemShopLayer::create();
    add(itemShop);
    dialog = DialogLayer::create();
    add(dialog);
    if (dialog && dialog->updatePageCount()) {
        newPageMark->runAction(ember::RepeatForever::create(
            ember::Sequence::create(ember::FadeTo::create(0.4f, 20), ember::FadeTo::create(0.4f, 255))));
    }
    macroShop = MacroShopLayer::create();
    add(macroShop);
    hirePanel = HireUnitLayer::create();
    add(hirePanel);
    return itemShop && dialog && macroShop && hirePanel;
}

void DungeonGateScene::buildBlessBoards()
{
    const GateHubLayout layout = hubLayout();
    const float hiddenY = visibleSize.height / 2 + 700.0f;
    blessBoard = _art.frameSprite("bless_BG.png");
    blessBoard->setPosition(layout.blessBoard.x, hiddenY);
    addChild(blessBoard, 4);
    const ember::Size size = blessBoard->getContentSize();
    ember::Sprite* box = _art.frameSprite("bless_blackBox.png");
    box->setPosition(size.width / 2, size.height / 2);
    blessBoard->addChild(box, 4);

    char count[32];
    std::snprintf(count, sizeof count, "%d / 50", userData->getBlessCount());
    blessCountLabel = _art.charMapLabel("ui/numSpr2.png", 30, 46, '.', count);
    blessCountLabel->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    blessCountLabel->setScale(0.75f);
    blessCountLabel->setPosition(size.width / 2, 94.0f);
    blessBoard->addChild(blessCountLabel, 5);
    // What the count counts: the blessings left.
    ember::Sprite* caption = _art.frameSprite("local_blessings.png");
    caption->setPosition(size.width / 2, size.height - 30.0f);
    blessBoard->addChild(caption, 5);
    TextStyle style;
    style.fontSize = 14;
    style.box = ember::Size(kBlessTextWidth, 86.0f);
    style.horizontalAlignment = 1;
    style.verticalAlignment = 1;
    style.shadow = true;
    blessTextLabel = makeLabel(gameData->getLocalString(30182), style);
    blessTextLabel->setPosition(size.width / 2, gameData->labelOffsetY + 60.0f);
    blessBoard->addChild(blessTextLabel, 5);

    blessToggleBoard = _art.frameSprite("bless_toggleBG.png");
    blessToggleBoard->setPosition(layout.blessToggle.x, hiddenY);
    addChild(blessToggleBoard, 3);
    blessToggle = ember::MenuItemToggle::createWithCallback(
        [this](ember::Ref* sender) { toggleBless(sender); },
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("bless_toggle_on.png"),
                                                     _art.frameSprite("bless_toggle_on.png"), nullptr),
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("bless_toggle_off.png"),
                                                     _art.frameSprite("bless_toggle_off.png"), nullptr));
    blessToggle->setName("gate.bless");
    ember::Menu* menu = ember::Menu::create(blessToggle);
    menu->setPosition(blessToggleBoard->getContentSize().width / 2, 54.0f);
    blessToggleBoard->addChild(menu, 2);
    if (gameData->isBlessResult(userData->getBlessCount())) {
        showBlessAura(true);
    } else {
        blessToggle->setSelectedIndex(1);
    }
}

void DungeonGateScene::buildInventoryNotice()
{
    inventoryFullNotice = _art.frameSprite("invenFullBox.png");
    inventoryFullNotice->setOpacity(180);
    inventoryFullNotice->setPosition(-200.0f, 110.0f);
    addChild(inventoryFullNotice, 20);
    TextStyle style;
    style.fontSize = 14;
    style.box = ember::Size(160.0f, 60.0f);
    ember::Node* text = makeLabel(gameData->getLocalString(21340), style);
    text->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    text->setPosition(66.0f, gameData->labelOffsetY + 82.0f);
    inventoryFullNotice->addChild(text, 2);
}
