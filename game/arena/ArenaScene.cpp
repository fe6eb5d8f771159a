// The arena screen's creation: its input, the frame, the bottom buttons, the
// rank box with the entry button and the comment, the best list, and the
// first request to the ranking server.
#include "game/arena/ArenaScene.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/Scheduler.h"
#include "ember/ui/Layout.h"
#include "ember/ui/UiInspector.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaLoadingLayer.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/HistoryMatchLayer.h"
#include "game/arena/RankDetailLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/GoldDisplay.h"
#include "game/ui/ScrollMenu.h"
#include "game/ui/TapCover.h"

namespace {

constexpr int kListenerPriority = 1;
// Wider screens set the history and ranking buttons further apart.
constexpr float kWideScreen = 1100.0f;
// On the 853-point design: the room left between the rank box and the
// window's right edge, and how small the box may stand to keep it.
constexpr float kRankBoxMargin = 8.0f;
constexpr float kLeastRankBoxScale = 0.6f;
// The formation and world buttons' distance from the edges, and the least
// gap between two bottom buttons.
constexpr float kEdgeButtonInset = 20.0f;
constexpr float kBottomButtonGap = 4.0f;
// The middle of a 20-point figure's line above its baseline position.
constexpr float kFigureLineMiddle = 11.0f;

} // namespace

ember::Scene* ArenaScene::createScene(BoardArt::Mode artMode)
{
    ember::Scene* scene = ember::Scene::create();
    if (!scene) return nullptr;
    ArenaScene* screen = create(artMode);
    if (!screen) return nullptr;
    scene->addChild(screen);
    return scene;
}

ArenaScene* ArenaScene::create(BoardArt::Mode artMode)
{
    auto* screen = new (std::nothrow) ArenaScene(artMode);
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

ArenaScene::~ArenaScene()
{
    // A reply that comes after the screen must find none to call.
    if (gameData && gameData->getArenaScene() == this) gameData->setArenaScene(nullptr);
    if (fireBatch) fireBatch->release();
    entryFlames.clear();
    for (ArenaListLayer* list : {static_cast<ArenaListLayer*>(rankView), static_cast<ArenaListLayer*>(historyLayer),
                                 static_cast<ArenaListLayer*>(rankDetailLayer)}) {
        if (list) list->ownerScene = nullptr;
    }
    if (rankerInfoLayer) rankerInfoLayer->ownerScene = nullptr;
    if (loadingLayer) loadingLayer->ownerScene = nullptr;
    removeAllChildren();
}

bool ArenaScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("Arena Scene");
    gameData = GameData::getInstance();
    userData = UserData::getInstance();

    // From here until the world map, a battle is an arena battle.
    gameData->isArenaBattle = true;
    touchPoint = ember::Vec2::ZERO;
    touchStart = ember::Vec2::ZERO;
    touchMoved = false;
    rankerInfoOpen = false;
    inputLocked = false;
    gameData->sceneId = kSceneArena;
    gameData->formationReturnScene = kSceneArena;
    mode = kArenaHome;
    entryFlames.clear();

    ember::Director* director = ember::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    modeButtonOffset = visibleSize.width > kWideScreen ? 262 : 242;

    art.loadSheet(kArenaSheet);
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->captionSheet());

    buildFrame();
    buildBottomMenu();
    fireBatch = art.retainedSheet("effect/fireFrameEff.png");
    buildRankBox();
    rankView = RankViewLayer::create(art.mode());
    if (!rankView) return false;
    rankView->ownerScene = this;
    rankView->setPosition(-700.0f, 0.0f);
    // The first bar at rest reaches a little into the top bar.
    const auto firstBarTop = static_cast<float>(RankViewLayer::barTop(0, visibleSize.height));
    addChild(makeListWindow(rankView, std::max(headerBottom, firstBarTop)), 16);

    dimmer = art.frameSprite("popupLayerBG.png");
    dimmer->setScale(30.0f, 10.0f);
    dimmer->setOpacity(0);
    placeNode(this, dimmer, ember::Vec2(0.5f, 0.0f), ember::Vec2(visibleSize.width / 2.0f, visibleSize.height), 17);
    // While it is down, nothing under it answers a tap (the screen's input
    // is locked): the inspector knows it as a shade.
    ember::ui::inspector::markModal(dimmer);

    changeModeLayer(kArenaHome);
    schedule(ember::schedule_selector(&ArenaScene::tickEntryTimer), 1.0f);
    gameData->setArenaScene(this);
    addLoadingLabel();
    // The rest of the start follows from the server's replies.
    beginArenaVisit();
    return true;
}

void ArenaScene::onEnter()
{
    Layer::onEnter();
    _input.listen(this, kListenerPriority);
}

ember::Node* ArenaScene::makeListWindow(ember::Node* list, float top)
{
    // A list shows between the bottom buttons and the top bar: rows
    // scrolled down are cut at their top edge instead of lying under the
    // buttons, rows scrolled up at the top bar instead of lying over the
    // title and the gold, and what is cut takes no tap. The list keeps the
    // screen's coordinates.
    auto* window = ember::ui::Layout::create();
    window->setClippingEnabled(true);
    window->setClippingType(ember::ui::Layout::ClippingType::SCISSOR);
    window->setContentSize(ember::Size(visibleSize.width, std::max(top - kListWindowBottom, 0.0f)));
    window->setPosition(ember::Vec2(0.0f, kListWindowBottom));
    ember::Node* origin = ember::Node::create();
    origin->setPosition(0.0f, -kListWindowBottom);
    window->addChild(origin);
    origin->addChild(list, 16);
    return window;
}

void ArenaScene::buildFrame()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const ember::Vec2 origin = visibleOrigin;
    // Rows scrolled under the title or the bottom bar are not tapped
    // through them.
    coverTaps(placeNode(this, art.frameSprite("title_arena.png"), ember::Vec2(0.0f, 1.0f),
                        ember::Vec2(0.0f, origin.y + h - 6.0f), 17));
    ember::Sprite* topBar = art.frameSprite("battle_topBar.png");
    topBar->setScaleX(50.0f);
    topBar->setOpacity(80);
    placeNode(this, topBar, ember::Vec2(0.5f, 1.0f), ember::Vec2(origin.x + w / 2.0f, origin.y + h), 15);
    headerBottom = origin.y + h - topBar->getContentSize().height * topBar->getScaleY();
    ember::Sprite* bottomBar = art.frameSprite("battle_topBar.png");
    bottomBar->setFlippedY(true);
    bottomBar->setScaleX(50.0f);
    placeNode(this, bottomBar, ember::Vec2(0.5f, 0.0f), ember::Vec2(w / 2.0f, 0.0f), 17);
    coverTaps(bottomBar);
    // The backdrop dims behind the lists: over black of the screen's own,
    // not over whatever the frame was cleared to.
    addChild(ember::LayerColor::create(ember::Color4B::BLACK), 0);
    background = art.frameSprite("arenaBG.png");
    placeNode(this, background, ember::Vec2(0.5f, 1.0f), ember::Vec2(w / 2.0f, h), 1);
}

ember::MenuItemSprite* ArenaScene::makeBottomButton(const std::string& name, const std::string& caption,
                                                    const std::function<void(ember::Ref*)>& callback)
{
    ember::MenuItemSprite* button = makeNamedButton(art, name, "btn_shot_n.png", "btn_shot_s.png", callback);
    placeNode(button, art.frameSprite(caption), ember::Vec2::ZERO, ember::Vec2::ZERO, 0);
    return button;
}

void ArenaScene::buildBottomMenu()
{
    formationButton = makeBottomButton("arena.formation", "local_formation.png",
                                       [this](ember::Ref* sender) { formationCallback(sender); });
    formationButton->setAnchorPoint(ember::Vec2::ZERO);
    worldButton =
        makeBottomButton("arena.world", "local_world.png", [this](ember::Ref* sender) { worldCallback(sender); });
    worldButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    historyButton = makeBottomButton("arena.history", "local_history.png",
                                     [this](ember::Ref* sender) { historyCallback(sender); });
    historyButton->setAnchorPoint(ember::Vec2::ZERO);
    rankingButton = makeBottomButton("arena.ranking", "local_ranking.png",
                                     [this](ember::Ref* sender) { rankDetailCallback(sender); });
    rankingButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    backButton =
        makeBottomButton("arena.back", "local_back.png", [this](ember::Ref* sender) { backCallback(sender); });
    backButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    friendlyButton = makeBottomButton("arena.friendly", "local_friendly.png",
                                      [this](ember::Ref* sender) { friendlyCallback(sender); });
    friendlyButton->setAnchorPoint(ember::Vec2(0.5f, 0.0f));

    goldDisplay = GoldDisplay::create(art);
    if (goldDisplay) addChild(goldDisplay, 17);

    // On the 853-point design the history and ranking buttons would lie on
    // the formation and world buttons (a tap meant for one pressing the
    // other): there they move in as far as needed to keep off them. On
    // every wider design they stand at their offset.
    const float room = visibleSize.width / 2.0f - kEdgeButtonInset - formationButton->getContentSize().width -
                       kBottomButtonGap;
    modeButtonOffset = std::min(modeButtonOffset, static_cast<int>(room));

    _bottomMenu = ember::Menu::create(formationButton, worldButton, historyButton, rankingButton, backButton,
                                      friendlyButton);
    _bottomMenu->setPosition(visibleSize.width / 2.0f, 2.0f);
    addChild(_bottomMenu, 18);
    hideMenuButtons();
}

void ArenaScene::buildRankBox()
{
    rankInfoBox = art.frameSprite("arena_rankInfoBG.png");
    fitRankBoxBesideList();
    placeNode(this, rankInfoBox, ember::Vec2(0.5f, 0.5f), ember::Vec2(rankBoxX, visibleSize.height / 2.0f + 700.0f),
              4);
    buildEntryButton(rankInfoBox);
    buildStandingLabels(rankInfoBox);
}

void ArenaScene::fitRankBoxBesideList()
{
    const float w = visibleSize.width;
    rankBoxX = w - 230.0f;
    const float box = rankInfoBox->getContentSize().width;
    const float list = bestListWidth();
    if (box <= 0.0f || rankBoxX - box / 2.0f >= list) return;
    // Only on the 853-point design does the box's place lie under the best
    // list, which is drawn over it: the standing would be hidden, and a tap
    // on a bar's right end would start a ranking match through the entry
    // button under it. There the box stands smaller, against the right edge.
    const float scale = std::clamp((w - list - 2.0f * kRankBoxMargin) / box, kLeastRankBoxScale, 1.0f);
    rankInfoBox->setScale(scale);
    rankBoxX = w - kRankBoxMargin - box * scale / 2.0f;
}

float ArenaScene::bestListWidth()
{
    return art.frameSprite("arena_rankListBar.png")->getContentSize().width;
}

void ArenaScene::buildEntryButton(ember::Node* box)
{
    const float offset = arenaFontOffset();
    enterButton = makeNamedButton(art, "arena.match", "btn_areanEnter_n.png", "btn_areanEnter_s.png",
                                  [this](ember::Ref* sender) { arenaEnterCallback(sender); });
    commentButton = makeNamedButton(art, "arena.comment", "btn_arenaIntroBox_n.png", "btn_arenaIntroBox_s.png",
                                    [this](ember::Ref* sender) { commentCallback(sender); });
    ScrollMenu* menu = ScrollMenu::create(enterButton, commentButton);
    menu->setPosition(box->getContentSize().width / 2.0f + 8.0f, 420.0f);
    box->addChild(menu, 2);
    enterButton->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
    enterButton->setPosition(ember::Vec2::ZERO);
    commentButton->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
    commentButton->setPosition(-4.0f, -300.0f);

    const ember::Size button = enterButton->getContentSize();
    ember::Sprite* glow = art.frameSprite("btn_areanEnter_glow.png");
    glow->setBlendFunc(ember::BlendFunc::ADDITIVE);
    glow->setOpacity(0);
    placeNode(enterButton, glow, ember::Vec2(0.5f, 0.5f), ember::Vec2(button.width / 2.0f, button.height / 2.0f), 2);
    glow->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(1.5f, 220), ember::FadeTo::create(1.5f, 50))));
    placeNode(enterButton, art.frameSprite("local_arenaEnter.png"), ember::Vec2(0.5f, 0.5f),
          ember::Vec2(button.width / 2.0f - 2.0f, 130.0f), 2);

    ember::Sprite* bar = art.frameSprite("arena_nickNameBar.png");
    placeNode(enterButton, bar, ember::Vec2(0.5f, 0.5f),
          ember::Vec2(button.width / 2.0f - 6.0f, button.height / 2.0f - 90.0f), 2);
    const float barHeight = bar->getContentSize().height;
    flagSprite = makeFlagSprite(art, "kr");
    flagSprite->setOpacity(0);
    placeNode(bar, flagSprite, ember::Vec2(0.5f, 0.5f), ember::Vec2(kBarFlagX, barHeight / 2.0f + 4.0f), 2);
    nicknameLabel = placeNode(bar, languageLabel(art, "", arenaShadowStyle(22.0f)), ember::Vec2(0.0f, 0.5f),
                          ember::Vec2(kBarNicknameX, barHeight / 2.0f + 2.0f + offset), 2);

    const ember::Size commentBox = commentButton->getContentSize();
    commentLabel = placeNode(commentButton, languageLabel(art, userData->arenaComment, arenaCommentStyle()),
                         ember::Vec2(0.5f, 0.5f),
                         ember::Vec2(commentBox.width / 2.0f, commentBox.height / 2.0f + 2.0f + offset), 2);
}

void ArenaScene::buildStandingLabels(ember::Node* box)
{
    rankLabel = placeNode(box, arenaRankLabel(art, 0, arenaRankStyle(32.0f)), ember::Vec2::ZERO,
                          ember::Vec2(90.0f, 258.0f), 3);
    rankLabel->setColor(kArenaRankColor);
    addFigureCaption(art, box, kArenaRankCaption, 84.0f, 258.0f + kArenaRankLineMiddle);
    rankPercentLabel = placeNode(box, arenaNumberLabel(art, "", arenaRankStyle(16.0f, 1)), ember::Vec2(1.0f, 0.0f),
                                 ember::Vec2(286.0f, 274.0f), 3);
    rankPercentLabel->setColor(kArenaRankColor);
    for (auto [label, y, caption] : {std::tuple{&winLabel, 228.0f, "local_arenaWins.png"},
                                     std::tuple{&defeatLabel, 208.0f, "local_arenaLosses.png"},
                                     std::tuple{&pointLabel, 188.0f, "local_arenaPoints.png"}}) {
        *label = placeNode(box, arenaNumberLabel(art, "0", arenaShadowStyle(20.0f)), ember::Vec2::ZERO,
                       ember::Vec2(90.0f, y), 3);
        (*label)->setColor(kArenaFigureColor);
        addFigureCaption(art, box, caption, 84.0f, y + kFigureLineMiddle);
    }
    TextStyle timer = arenaShadowStyle(20.0f);
    timer.outline = 2;
    // Under the entry button, whose picture leaves its top band clear where
    // the timer stands among the flames.
    entryTimerLabel = placeNode(box, arenaNumberLabel(art, "", timer), ember::Vec2(0.5f, 0.0f),
                            ember::Vec2(154.0f, 512.0f + arenaFontOffset()), 1);
    entryTimerLabel->setColor(kArenaFigureColor);
}

void ArenaScene::addLoadingLabel()
{
    TextStyle style = arenaShadowStyle(20.0f);
    style.outline = 3;
    loadingLabel = placeNode(this, languageLabel(art, "Now Loading...", style),
                             ember::Vec2(0.5f, 0.5f), ember::Vec2(visibleSize.width / 2.0f, -100.0f), 50);
    loadingLabel->setOpacity(0);
    loadingLabel->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(0.4f, 255), ember::FadeTo::create(0.4f, 180))));
}
