// The result screen's creation: the rewards of the battle that just ended,
// the header, the wave gauge, the counts, the packs, the inventory panel and
// the info panel, all fading in over the first two seconds.
#include "game/result/ResultScene.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/result/ResultLayout.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/ArtNodes.h"

namespace {

constexpr int kListenerPriority = 1;
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
const ember::Color3B kStageTitleGrey(177, 177, 177);
// Well below the window's lower edge, since y grows upward.
const ember::Vec2 kHidden(0.0f, -500.0f);

} // namespace

// The screen is built by init before it has a parent, so nothing in init may count on being on
// stage; onEnter follows once the scene is shown. Null comes back when either the scene or the
// screen cannot be made.
ember::Scene* ResultScene::createScene(BoardArt::Mode artMode, RewardDraw draw)
{
    ember::Scene* scene = ember::Scene::create();
    if (!scene) return nullptr;
    ResultScene* screen = create(artMode, std::move(draw));
    if (!screen) return nullptr;
    scene->addChild(screen);
    return scene;
}

ResultScene* ResultScene::create(BoardArt::Mode artMode, RewardDraw draw)
{
    auto* screen = new (std::nothrow) ResultScene(artMode, std::move(draw));
    // Only a screen whose init succeeded goes to the autorelease pool. A failed one is deleted
    // here directly, and deleting null after a failed allocation does nothing.
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

ResultScene::~ResultScene()
{
    // The children go while art, rewards and the other members still exist, because members are
    // destroyed only after this body. The null check below also covers an init that stopped before
    // loading the smoke sheet.
    removeAllChildren();
    if (smokeBatch) smokeBatch->release();
}

// The order matters: the data pointers and visibleSize come first, then the sheets, then the parts
// built from them. The rewards must exist before buildPacks reads their items.
bool ResultScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("Result Scene");
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    gameData->setBattleScene(nullptr);
    gameData->sceneId = kSceneResult;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    // Too narrow for the panes, the screen is laid out for a larger visible
    // size and drawn smaller to fill the window.
    const float scale = resultLayoutScale(visibleSize.width);
    // For example, a scale of 0.8 in a window 800 wide gives a layout width of 1000, which is
    // drawn 800 wide again. The zero anchor keeps the lower left corner in place while scaling.
    // From here on the build methods measure with the enlarged visibleSize.
    if (scale < 1.0f) {
        visibleSize = ember::Size(visibleSize.width / scale, visibleSize.height / scale);
        setContentSize(visibleSize);
        setAnchorPoint(ember::Vec2::ZERO);
        setScale(scale);
    }

    // This reference belongs to the screen and is given back in the destructor.
    smokeBatch = art.retainedSheet("effect/smokeEff.png");
    // The sheets are loaded before the first build method asks for one of their frames by name.
    art.loadSheet("ui/result.plist");
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->captionSheet());

    buildHeader();
    buildWaveGauge();
    buildCounts();
    rewards = std::make_unique<BattleRewards>(_draw);
    battleSeconds = rewards->battleSeconds();
    packCount = gameData->itemPackCount;
    // Back from the formation screen the reveal runs at once.
    skipAnimation = rewards->isReentry();
    buildPacks();
    buildInfoPanel();
    buildClickHint();
    buildBlessSparkle();
    scheduleUpdate();
    // Anywhere on the screen hurries the reveal: one tap target for the
    // screen inspector until then.
    setName("result.screen");
    if (!skipAnimation) ember::ui::inspector::markTapTarget(this);
    return true;
}

void ResultScene::onEnter()
{
    Layer::onEnter();
    // A node can enter the stage more than once; without this guard a second entry would start
    // listening again and build a second inventory menu.
    if (_listening) return;
    // Whoever opened the screen may clear every listener after building it
    // (the screens' fixed-priority listeners outlive them); the screen's
    // own input therefore starts here, once it is on stage.
    _listening = true;
    _input.listen(this, kListenerPriority);
    buildInventoryMenu();
}

ember::Node* ResultScene::makeLabel(const std::string& text, const TextStyle& style)
{
    return languageLabel(art, text, style);
}

ember::Node* ResultScene::makeNumberLabel(const std::string& text, float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = true;
    return art.label(text, kNumberFont, style);
}

ember::MenuItem* ResultScene::makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                         const std::string& captionFrame, const ember::MenuItem::Callback& callback)
{
    ember::MenuItem* button = ember::MenuItemSprite::createWithCallback(art.frameSprite(normalFrame),
                                                                       art.frameSprite(selectedFrame), callback);
    // With both anchors at the lower left, the caption frame lies corner on corner with the
    // button. An empty frame name gives a button without a caption.
    if (!captionFrame.empty()) {
        ember::Sprite* caption = art.frameSprite(captionFrame);
        caption->setAnchorPoint(ember::Vec2::ZERO);
        button->addChild(caption);
    }
    return button;
}

void ResultScene::fadeInLater(ember::Node* node)
{
    // Unseen for the first second and opaque at the end of the second, in step with the
    // background, so the nodes are visible when its callback starts the reveal.
    node->setOpacity(0);
    node->runAction(ember::Sequence::create(ember::DelayTime::create(1.0f), ember::FadeIn::create(1.0f)));
}

void ResultScene::playEffect(const std::string& path) const
{
    gameData->playEffect(path);
}

void ResultScene::buildHeader()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    background = art.frameSprite("resultBG.png");
    background->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    background->setPosition(w / 2, h);
    background->setOpacity(0);
    // The reveal starts once the screen has faded in.
    background->runAction(ember::Sequence::create(ember::DelayTime::create(1.0f), ember::FadeIn::create(1.0f),
                                                  ember::CallFunc::create([this] {
                                                      // Only a reveal still waiting is started; if the
                                                      // step has already moved on, it is not set back to
                                                      // the waves.
                                                      if (step == kResultWaiting) step = kResultWaves;
                                                  })));
    addChild(background, 2);

    const int region = gameData->currentMapIndex;
    std::string title = getStateName(region);
    // The endless region shows its name alone. Elsewhere region 3, stage 7 adds " 3 - 7". Two
    // 32-bit numbers at their longest need 27 characters with the closing zero, so the buffer
    // holds them.
    if (region != kEndlessRegion) {
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, " %d - %d", region, gameData->currentStage);
        title += numbers;
    }
    TextStyle titleStyle;
    titleStyle.outline = 2;
    titleStyle.shadow = true;
    titleStyle.shadowBlur = 3;
    ember::Node* stageTitle = makeLabel(title, titleStyle);
    stageTitle->setColor(kStageTitleGrey);
    // labelOffsetY is added for text in the language font; the labels in the number font are
    // placed without it.
    stageTitle->setPosition(w / 2 - 336, h - 92 + gameData->labelOffsetY);
    fadeInLater(stageTitle);
    addChild(stageTitle, 3);

    timeLabel = makeNumberLabel("0:00:00", 20);
    // Anchored at its right edge, the clock grows to the left when its text gets longer and stays
    // aligned with the wave total below.
    timeLabel->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    timeLabel->setPosition(w / 2 - 234, h - 154);
    fadeInLater(timeLabel);
    addChild(timeLabel, 3);

    // The endless region has no wave total to look up, so question marks stand in its place.
    const std::string total = region == kEndlessRegion
                                  ? "???"
                                  : std::to_string(getStageWaveCount(region, gameData->currentStage));
    ember::Node* waveTotal = makeNumberLabel(total, 20);
    waveTotal->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    waveTotal->setPosition(w / 2 - 234, h - 544);
    fadeInLater(waveTotal);
    addChild(waveTotal, 3);
}

void ResultScene::buildWaveGauge()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    waveCursor = art.frameSprite("resultWaveCursor.png");
    waveCursor->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    waveCursor->setPosition(w / 2 - 369, h - 160);
    fadeInLater(waveCursor);
    addChild(waveCursor, 4);

    TextStyle style;
    style.fontSize = 16;
    waveLabel = art.label("0", kNumberFont, style);
    // The position is measured inside the cursor, whose child the label is, so moving the cursor
    // carries the number along.
    waveLabel->setPosition(98, 24);
    fadeInLater(waveLabel);
    waveCursor->addChild(waveLabel, 4);

    // Hangs from its top and grows downward as the waves count up.
    waveGauge = art.sprite("ui/resultGauge.png");
    waveGauge->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    waveGauge->setPosition(w / 2 - 368, h - 159);
    // An empty rectangle shows nothing of the gauge at first; the sprite appears only as its
    // texture rectangle is enlarged.
    waveGauge->setTextureRect(ember::Rect::ZERO);
    fadeInLater(waveGauge);
    addChild(waveGauge, 3);
}

void ResultScene::buildCounts()
{
    // Cut to a whole pixel: a width of 1365 gives 870.5, which becomes 870. The right anchor set
    // below keeps the last digit at this x while the numbers grow.
    const float x = std::trunc(visibleSize.width / 2 + 188);
    const float h = visibleSize.height;
    goldLabel = makeNumberLabel("0", 30);
    pointLabel = makeNumberLabel("0", 30);
    goldLabel->setPosition(x, h - 98);
    pointLabel->setPosition(x, h - 144);
    for (ember::Node* label : {goldLabel, pointLabel}) {
        label->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        fadeInLater(label);
        addChild(label, 3);
    }
}

void ResultScene::buildPacks()
{
    // One pack for each reward item; none when the inventory was too full
    // for any.
    const auto& items = rewards->rewardItems();
    // Packs, icons and shadows are filled in item order, so one index leads to the same reward in
    // all three lists and in rewardItems. Code that removes an entry from one list has to keep the
    // others matching. Only the packs are put on the screen here; icons and shadows are just held
    // by their lists.
    for (std::size_t i = 0; i < items.size(); ++i) {
        ember::Sprite* pack = art.sprite("item/item_pack.png");
        pack->setPosition(rewardCell(static_cast<int>(i), visibleSize));
        fadeInLater(pack);
        addChild(pack, 3);
        packSprites.pushBack(pack);
        Item* item = items.at(i);
        // Without an icon (a stand-in item) the item still counts, unseen.
        rewardIcons.pushBack(item->icon ? item->icon : ember::Sprite::create());
        // The empty sprite keeps the shadow list as long as the item list, so later indexes do not
        // shift.
        rewardShadows.pushBack(item->iconShadow ? item->iconShadow : ember::Sprite::create());
    }
}

void ResultScene::buildInfoPanel()
{
    itemInfoPanel = art.frameSprite("itemInfoBG.png");
    itemInfoPanel->setAnchorPoint(ember::Vec2::ZERO);
    // Parked below the window until an item is shown; its high z order then puts it above the
    // packs.
    itemInfoPanel->setPosition(0, -900);
    addChild(itemInfoPanel, 31);

    const float offset = gameData->labelOffsetY;
    TextStyle nameStyle;
    nameStyle.fontSize = 18;
    // The texts given here are placeholders that set up the labels.
    itemNameLabel = makeLabel("Item Name", nameStyle);
    itemNameLabel->setAnchorPoint(ember::Vec2::ZERO);
    itemNameLabel->setPosition(14, offset + 190);

    TextStyle infoStyle;
    infoStyle.box = ember::Size(165, 300);
    itemInfoLabel = makeLabel("Requied Lv: 99\nNormal Grade\nPart Name\nAll Units", infoStyle);
    itemInfoLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // Same height as the name, but anchored at the top: the name stands on this line and the info
    // hangs beneath it.
    itemInfoLabel->setPosition(14, offset + 190);
    itemInfoLabel->setColor(ember::Color3B(160, 241, 131));

    TextStyle statStyle;
    statStyle.fontSize = 16;
    statStyle.box = ember::Size(165, 200);
    itemStatLabel = makeLabel("HP +100\nAtt +10\nDef +10\nSpeed +1", statStyle);
    itemStatLabel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    itemStatLabel->setPosition(14, offset + 104);
    itemStatLabel->setColor(ember::Color3B(133, 225, 255));

    TextStyle priceStyle;
    priceStyle.fontSize = 16;
    itemPriceLabel = makeLabel("Sell Price: 100", priceStyle);
    itemPriceLabel->setAnchorPoint(ember::Vec2::ZERO);
    itemPriceLabel->setPosition(14, offset + 8);
    itemPriceLabel->setColor(ember::Color3B(255, 180, 0));

    for (ember::Node* label : {itemNameLabel, itemInfoLabel, itemStatLabel, itemPriceLabel}) {
        itemInfoPanel->addChild(label, 2);
    }
}

void ResultScene::buildClickHint()
{
    clickHint = art.frameSprite("clickSpr.png");
    clickHint->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    clickHint->setPosition(kHidden);
    // Both halves of the pulse last 1.2 seconds, so fading and scaling stay in step on every
    // repeat. The hint dims while growing and brightens while shrinking. It pulses even while
    // hidden, so showing it takes only a new position.
    clickHint->runAction(ember::RepeatForever::create(ember::Spawn::create(
        ember::Sequence::create(ember::FadeTo::create(0.6f, 60), ember::FadeTo::create(0.6f, 255)),
        ember::Sequence::create(ember::ScaleTo::create(0.6f, 1.1f), ember::ScaleTo::create(0.6f, 0.9f)))));
    addChild(clickHint, 60);
}

void ResultScene::buildBlessSparkle()
{
    // Needs gameData and userData, which init sets before any build method runs.
    if (!gameData->isBlessResult(userData->getBlessCount())) return;
    ember::Node* sparkle = art.particle("particle/titleParticle.plist");
    sparkle->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(sparkle, 3);
}

void registerResultScreen()
{
    // The default arguments are evaluated on each call, so every opening asks for the shared draw
    // anew.
    registerScreen(ScreenId::Result, [] { return ResultScene::createScene(); });
}
