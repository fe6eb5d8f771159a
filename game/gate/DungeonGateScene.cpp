// The gate's creation and layout: the frame, the main menu, the gate board
// with the stage's records, the options, the consumable slots, the four
// panels and the bless boards; init ends by bringing in the hub.
#include "game/gate/DungeonGateScene.h"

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

const ember::Color3B kStageTitleColour(177, 177, 177);
const ember::Color3B kHeadingColour(211, 174, 130);
const ember::Color3B kRecordColour(255, 195, 33);
const ember::Color3B kRewardColour(100, 183, 255);
const ember::Color3B kVibrationColour(166, 166, 166);

// A long button's caption starts 20 left of the button's middle.
constexpr float kLongCaptionLeftOfMiddle = 20.0f;
// On the gate board, from its lower left corner (labels' lines move up by
// the language's offset).
constexpr float kStageTitleY = 484.0f;
constexpr float kRecordHeadingY = 272.0f;
constexpr float kRecordY = 242.0f;
// Record and time keep this distance from the middle on either side, so 20 lie between them.
constexpr float kRecordGap = 10.0f;
constexpr float kRewardHeadingY = 206.0f;
constexpr float kRewardListY = 144.0f;
const ember::Size kRewardListBox(200.0f, 100.0f);
constexpr float kOptionLineY = 88.0f;
constexpr float kCheckBoxX = 60.0f;
const ember::Vec2 kVibrationTextAt(42.0f, 86.0f);
const ember::Size kVibrationTextBox(220.0f, 100.0f);
constexpr float kGateButtonY = 420.0f;
// On the gate button, from its lower left corner and its middle.
constexpr float kEnterCaptionY = 130.0f;
constexpr float kEnterCaptionLeftOfMiddle = 2.0f;
constexpr float kTorchY = 150.0f;
constexpr float kLeftTorchFromMiddle = -143.0f;
constexpr float kRightTorchFromMiddle = 115.0f;
// On the bless board.
constexpr float kBlessCountY = 94.0f;
constexpr float kBlessTextY = 60.0f;
const ember::Size kBlessTextBox(220.0f, 86.0f);
constexpr float kBlessToggleY = 54.0f;

} // namespace

void registerDungeonGateScreen()
{
    registerScreen(ScreenId::DungeonGate, [] { return DungeonGateScene::createScene(); });
    // The list is built when it is asked for, not at registration, so it names the caption sheet
    // in use at that moment.
    registerScreenArt(ScreenId::DungeonGate, [] {
        return std::vector<ArtFile>{{"ui/dungeonGate.plist"},
                                    {"ui/buttonList.plist"},
                                    {GameData::getInstance()->captionSheet()},
                                    {"ui/popUp.plist"},
                                    {"effect/fireFrameEff.png"}};
    });
}

// Null when either the scene or the gate can't be made. A gate that finds no such stage still
// counts as made: its init returns true with leavingForWorldMap set, and the scene is delivered.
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
        // The pool takes over the gate only after init has succeeded; on failure the object is
        // still owned here and is deleted.
        gate->autorelease();
        return gate;
    }
    delete gate;
    return nullptr;
}

DungeonGateScene::~DungeonGateScene()
{
    // Gives back the hold that buildGateBoard took through retainedSheet. It is null when init
    // turned back early over an unknown stage.
    if (fireBatch) fireBatch->release();
    // Lets the children go, among them the panels with their bare `gate` pointer to this object,
    // while the gate's own members still exist.
    removeAllChildren();
}

// The order of the build steps matters. Frames can be used only after their sheets are loaded, the
// board must exist before its texts and options are put on it, and the main menu comes before the
// panels, which may start the blinking of its new-page mark.
bool DungeonGateScene::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    const int region = gameData->currentMapIndex;
    const int stage = gameData->currentStage;
    if (!isGateStage(region, stage)) {
        ember::log("dungeon gate: region %d has no stage %d; back to the world map", region, stage);
        // Success is returned with none of the nodes built, so code that runs on the gate
        // afterwards must look at this flag before it touches a board, menu or panel.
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
    _art.loadSheet("ui/popUp.plist");
    buildOptionStrip();
    buildSlotMenu();
    buildPanels();
    // Must precede the bless boards, which print the count and decide from it how the toggle
    // starts.
    userData->addBlessCount(kMaxBlessCount);
    buildBlessBoards();
    buildInventoryNotice();
    // Comes last because boards, panels and the slot menu have been parked away from their places
    // until now.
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

ember::Node* DungeonGateScene::makeBoardLabel(const std::string& text, float fontSize, const ember::Color3B& colour,
                                              bool outlined)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.outline = outlined ? 2 : 0;
    style.shadow = true;
    style.shadowBlur = 3;
    ember::Node* label = makeLabel(text, style);
    label->setColor(colour);
    return label;
}

// Draw order of the gate's children, from back to front: black 0, wall 1, bless toggle 3, gate
// board and bless board 4, the bands along the top and bottom edges 5, panels 6, both menus 8,
// title and gold 17, inventory notice 20. Boards therefore pass behind the bands, and the menus
// stay above an open panel.
void DungeonGateScene::buildFrame()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    ember::Sprite* title = _art.frameSprite("title_gate.png");
    title->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    title->setPosition(0.0f, h + visibleOrigin.y - 6.0f);
    addChild(title, 17);

    ember::Sprite* top = _art.frameSprite("titleBG_top.png");
    // Anchored at its middle, the piece is stretched fiftyfold to both sides equally.
    top->setScaleX(50.0f);
    top->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    top->setPosition(w / 2 + visibleOrigin.x, h + visibleOrigin.y);
    addChild(top, 5);
    // The lower band is the same frame turned upside down. Flipping leaves the anchor alone, so it
    // is set to the bottom edge separately.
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
    // Held at the middle of its top edge, so whatever the enlarged wall has to spare hangs over at
    // the sides and the bottom, never at the top.
    background->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    background->setPosition(w / 2, h);
    growToCover(background, visibleSize);
    addChild(background, 1);
}

// Builds all nine buttons of the gate into one menu, including those that belong to the panels
// (back, buy, hire).
void DungeonGateScene::buildMainMenu()
{
    // Wraps a member function as a button callback. The lambda keeps a bare `this`, which holds
    // because the buttons are children of the gate.
    const auto bind = [this](void (DungeonGateScene::*handler)(ember::Ref*)) {
        return [this, handler](ember::Ref* sender) { (this->*handler)(sender); };
    };
    // Lays a caption picture on the button from its lower left corner. The sprite is returned
    // because the buy and hire captions are kept for later use.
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
    // Anchored at its lower right corner, as buy and hire are, so it is placed by its right edge;
    // formation and back are placed by their left.
    worldButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    caption(worldButton, "local_world.png");

    // Names, openers, texts 21274 to 21277 and longButtons all run in step by index. A new entry
    // needs a place in each, a higher loop bound and a place in the menu below.
    const char* const names[] = {"gate.dialog", "gate.itemshop", "gate.macroshop", "gate.hire"};
    void (DungeonGateScene::*const openers[])(ember::Ref*) = {
        &DungeonGateScene::openDialog, &DungeonGateScene::openItemShop, &DungeonGateScene::openMacroShop,
        &DungeonGateScene::openHire};
    TextStyle captionStyle;
    captionStyle.fontSize = 20;
    captionStyle.outline = 2;
    captionStyle.shadow = true;
    captionStyle.shadowBlur = 3;
    // Outlives the loop because the new-page mark stands on the same line. The four buttons share
    // their frames, so the last value fits the first button as well.
    float captionY = 0;
    for (int i = 0; i < 4; ++i) {
        ember::MenuItem* button = makeButton("btn_longBar_n.png", "btn_longBar_s.png", names[i], bind(openers[i]));
        const ember::Size size = button->getContentSize();
        ember::Node* label = makeLabel(gameData->getLocalString(21274 + i), captionStyle);
        label->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
        // Cut to a whole number so the text doesn't sit between pixels: a height of 61 without
        // language offset gives 26.5, which becomes 26.
        captionY = std::trunc(size.height / 2 - 4.0f + gameData->labelOffsetY);
        label->setPosition(std::trunc(size.width / 2 - kLongCaptionLeftOfMiddle), captionY);
        button->addChild(label);
        longButtons[i] = button;
    }
    newPageMark = _art.frameSprite("newDialogSpr.png");
    newPageMark->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    newPageMark->setPosition(longButtons[0]->getContentSize().width - 30.0f, captionY);
    // Invisible from the start; buildPanels makes it blink only when pages were added.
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
    // The buttons' positions count from here: x 0 is the middle of the screen and y 0 lies 2 above
    // its lower edge.
    mainMenu->setPosition(visibleSize.width / 2, 2.0f);
    addChild(mainMenu, 8);
}

// Builds the board with its entrance button. Everything on it is a child of the board, so moving
// the board moves button, records and options together.
void DungeonGateScene::buildGateBoard()
{
    const GateHubLayout layout = hubLayout();
    gateBoard = _art.frameSprite("dungeonGateBG.png");
    // Starts at the hidden height; only x is already that of the hub.
    gateBoard->setPosition(layout.gateBoard.x, layout.hiddenBoardY);
    addChild(gateBoard, 4);

    // Held by the gate itself beyond the usual ownership by a parent node, and released in the
    // destructor.
    fireBatch = _art.retainedSheet("effect/fireFrameEff.png");
    gateButton = makeButton("btn_dungeonGate_n.png", "btn_dungeonGate_s.png", "gate.enter",
                            [this](ember::Ref* sender) { enterDungeon(sender); });
    const ember::Size size = gateButton->getContentSize();
    const float middle = size.width / 2;
    ember::Sprite* glow = _art.frameSprite("btn_dungeonGate_glow.png");
    glow->setBlendFunc(ember::BlendFunc::ADDITIVE);
    glow->setPosition(middle, size.height / 2);
    glow->setOpacity(0);
    // The first fade climbs from 0 to 220; after that the glow swings between 220 and 50 in a
    // cycle of 3 seconds and never goes out entirely.
    glow->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(1.5f, 220), ember::FadeTo::create(1.5f, 50))));
    gateButton->addChild(glow, 2);
    ember::Sprite* enter = _art.frameSprite("local_enter.png");
    enter->setPosition(middle - kEnterCaptionLeftOfMiddle, kEnterCaptionY);
    gateButton->addChild(enter, 2);
    addTorchFire(ember::Vec2(middle + kLeftTorchFromMiddle, kTorchY), gateButton);
    addTorchFire(ember::Vec2(middle + kRightTorchFromMiddle, kTorchY), gateButton);
    ember::Menu* menu = ember::Menu::create(gateButton);
    menu->setPosition(gateBoard->getContentSize().width / 2, kGateButtonY);
    gateBoard->addChild(menu, 2);
}

// Writes the stage's texts onto the board, which buildGateBoard must have made before. Each line
// is shifted by the language's label offset.
void DungeonGateScene::fillGateBoard()
{
    const int region = gameData->currentMapIndex;
    const int stage = gameData->currentStage;
    const float middle = gateBoard->getContentSize().width / 2;
    const float dy = gameData->labelOffsetY;
    // Places a label by the given anchor and adds it at 10, above the entrance button's menu at 2.
    const auto place = [this](ember::Node* label, const ember::Vec2& anchor, float x, float y) {
        label->setAnchorPoint(anchor);
        label->setPosition(x, y);
        gateBoard->addChild(label, 10);
    };
    const ember::Vec2 centre(0.5f, 0.5f);

    stageTitleLabel = makeBoardLabel(getGateStageTitle(region, stage), 14, kStageTitleColour, true);
    place(stageTitleLabel, centre, middle, dy + kStageTitleY);
    place(makeBoardLabel("Best Record", 14, kHeadingColour, true), centre, middle, dy + kRecordHeadingY);
    // The endless region has one centred record and gets no time label.
    if (region == kEndlessRegion) {
        recordLabel = makeBoardLabel(formatDeepWaveRecord(userData->getDeepWaveRecord()), 18, kRecordColour, false);
        place(recordLabel, centre, middle, dy + kRecordY);
    } else {
        const std::int32_t record = userData->getStageRecord(region, stage);
        recordLabel = makeBoardLabel(formatStageRecord(record, getStageWaveCount(region, stage)), 18, kRecordColour,
                                     false);
        // The record ends 10 left of the middle and the time begins 10 right of it, so the two
        // keep their gap however long the texts are.
        place(recordLabel, ember::Vec2(1.0f, 0.5f), middle - kRecordGap, dy + kRecordY);
        // A stage never reached reads 0:00.
        const int index = UserData::getStageIndex(region, stage);
        // The table of times is read only when there is a record; a negative one yields 0 without
        // touching it.
        const std::int32_t time = record < 0 ? 0 : userData->stageBestTime[static_cast<std::size_t>(index)];
        timeLabel = makeBoardLabel(formatBestTime(time), 18, kRecordColour, false);
        place(timeLabel, ember::Vec2(0.0f, 0.5f), middle + kRecordGap, dy + kRecordY);
    }
    place(makeBoardLabel("Reward Items", 14, kHeadingColour, true), centre, middle, dy + kRewardHeadingY);

    TextStyle rewardStyle;
    rewardStyle.fontSize = 14;
    rewardStyle.box = kRewardListBox;
    rewardStyle.horizontalAlignment = 1;
    rewardStyle.verticalAlignment = 0;
    rewardStyle.shadow = true;
    rewardStyle.shadowBlur = 3;
    const int stageIndex = UserData::getStageIndex(region, stage);
    rewardLabel = makeLabel(getRewardListText(getRewardGroups(stageIndex, gameData->rewardGroups)), rewardStyle);
    rewardLabel->setColor(kRewardColour);
    // The box is 100 high and centred on 144, so it covers 94 to 194: below the heading's line at
    // 206 and above the option line at 88.
    place(rewardLabel, centre, middle, dy + kRewardListY);
}

// Puts the vibration option at the foot of the board. Strip, check box and text are added at 11,
// 12 and 13, which keeps them in that order above the labels at 10.
void DungeonGateScene::buildOptionStrip()
{
    const float middle = gateBoard->getContentSize().width / 2;
    ember::Sprite* strip = _art.frameSprite("popupLayerBG.png");
    strip->setScale(1.95f, 0.31f);
    strip->setOpacity(180);
    strip->setPosition(middle, kOptionLineY);
    gateBoard->addChild(strip, 11);

    // The order of the two items gives the index its meaning: 0 is off, 1 is on. Each item uses
    // one frame for both its normal and its pressed look.
    vibrationToggle = ember::MenuItemToggle::createWithCallback(
        [this](ember::Ref* sender) { toggleEndVibration(sender); },
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("btn_checkToggle_n.png"),
                                                     _art.frameSprite("btn_checkToggle_n.png"), nullptr),
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("btn_checkToggle_s.png"),
                                                     _art.frameSprite("btn_checkToggle_s.png"), nullptr));
    vibrationToggle->setName("gate.vibration");
    // A new toggle stands at index 0, so only a setting that is on needs applying.
    if (gameData->isEndViberator) vibrationToggle->setSelectedIndex(1);
    ember::Menu* menu = ember::Menu::create(vibrationToggle);
    menu->setPosition(kCheckBoxX, kOptionLineY);
    gateBoard->addChild(menu, 12);

    TextStyle style;
    style.fontSize = 14;
    style.box = kVibrationTextBox;
    style.verticalAlignment = 1;
    style.outline = 1;
    ember::Node* text = makeLabel(gameData->getLocalString(21375), style);
    text->setColor(kVibrationColour);
    text->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    text->setPosition(kVibrationTextAt.x, gameData->labelOffsetY + kVibrationTextAt.y);
    gateBoard->addChild(text, 13);
}

void DungeonGateScene::buildSlotMenu()
{
    slotMenu = ember::Menu::createWithArray(makeConsumableSlotButtons(
        _art, visibleSize.width, "gate.slot.", [this](ember::Ref* sender) { sellConsumable(sender); }));
    // Starts 200 below the lower edge. The x of 0 leaves the buttons at the positions they were
    // given from the screen's width.
    slotMenu->setPosition(0.0f, -200.0f);
    addChild(slotMenu, 8);
}

// Creates the four panels and parks them 1000 up. A panel that can't be made stays null while the
// others are still added, and the result is then false. init goes on either way, so users of these
// pointers must allow for null.
bool DungeonGateScene::buildPanels()
{
    // Takes the panel by its own type, because `gate` is a field of the panel classes and not of
    // their common base.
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
    // This call also stores the newly unlocked pages, so the mark blinks on the first visit after
    // a stage has opened some and not on the next.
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

// Builds the bless board with its count and text, and apart from it the smaller board with the
// toggle, which lies one level lower. Both wait at the hidden height.
void DungeonGateScene::buildBlessBoards()
{
    const GateHubLayout layout = hubLayout();
    blessBoard = _art.frameSprite("bless_BG.png");
    blessBoard->setPosition(layout.blessBoard.x, layout.hiddenBoardY);
    addChild(blessBoard, 4);
    const ember::Size size = blessBoard->getContentSize();
    ember::Sprite* box = _art.frameSprite("bless_blackBox.png");
    box->setPosition(size.width / 2, size.height / 2);
    blessBoard->addChild(box, 4);

    char count[32];
    // Even the longest negative int needs only 17 characters here, ending zero included. The 50 is
    // part of the text and doesn't follow any constant.
    std::snprintf(count, sizeof count, "%d / 50", userData->getBlessCount());
    blessCountLabel = _art.charMapLabel("ui/numSpr2.png", 30, 46, '.', count);
    blessCountLabel->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    blessCountLabel->setScale(0.75f);
    blessCountLabel->setPosition(size.width / 2, kBlessCountY);
    blessBoard->addChild(blessCountLabel, 5);
    TextStyle style;
    style.fontSize = 14;
    style.box = kBlessTextBox;
    style.horizontalAlignment = 1;
    style.verticalAlignment = 1;
    style.shadow = true;
    blessTextLabel = makeLabel(gameData->getLocalString(30182), style);
    blessTextLabel->setPosition(size.width / 2, gameData->labelOffsetY + kBlessTextY);
    blessBoard->addChild(blessTextLabel, 5);

    blessToggleBoard = _art.frameSprite("bless_toggleBG.png");
    blessToggleBoard->setPosition(layout.blessToggle.x, layout.hiddenBoardY);
    addChild(blessToggleBoard, 3);
    // The reverse of the vibration toggle: here index 0 is on and 1 is off.
    blessToggle = ember::MenuItemToggle::createWithCallback(
        [this](ember::Ref* sender) { toggleBless(sender); },
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("bless_toggle_on.png"),
                                                     _art.frameSprite("bless_toggle_on.png"), nullptr),
        ember::MenuItemSprite::createWithoutCallback(_art.frameSprite("bless_toggle_off.png"),
                                                     _art.frameSprite("bless_toggle_off.png"), nullptr));
    blessToggle->setName("gate.bless");
    ember::Menu* menu = ember::Menu::create(blessToggle);
    menu->setPosition(blessToggleBoard->getContentSize().width / 2, kBlessToggleY);
    blessToggleBoard->addChild(menu, 2);
    // With the blessing in force the toggle stays at its first item, on, and the aura is shown;
    // otherwise it is turned to off. The toggle must exist by now.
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
    // Waits left of the screen's edge, at the height where it is to be seen.
    inventoryFullNotice->setPosition(-200.0f, 110.0f);
    addChild(inventoryFullNotice, 20);
    TextStyle style;
    style.fontSize = 14;
    style.box = ember::Size(160.0f, 60.0f);
    ember::Node* text = makeLabel(gameData->getLocalString(21340), style);
    // Hung by its upper left corner, so a longer text grows downward: the box of 60 reaches from
    // 82 to 22, before the language's offset.
    text->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    text->setPosition(66.0f, gameData->labelOffsetY + 82.0f);
    inventoryFullNotice->addChild(text, 2);
}
