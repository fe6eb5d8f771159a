// The formation screen's creation: listeners, backdrop, the five bottom
// buttons, the gold, the status panel, the board with the roster, the
// detail page, the tutorial overlay and the reopening in the detail view
// after a class change.
#include "game/party/FormationScene.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/RankTables.h"
#include "game/model/Unit.h"
#include "game/party/ItemTypeSelectLayer.h"
#include "game/party/MacroFolderLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/router/ScreenArt.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/FormationTutorial.h"

namespace {

constexpr int kListenerPriority = 1;
constexpr float kLeaveFadeSeconds = 0.3f;
constexpr std::int32_t kTutorialOverlayProgress = 2;
// The action picker's words start 494 points left of the window's middle,
// the skill list's 483, as their layout places them; the detail view reaches
// from its macro bars, 474 left of it, to the sort button's right end, 494
// right of it. On a window too narrow for them they are drawn at the
// window's width over this.
constexpr float kDetailViewWidth = 1000.0f;
// Where the detail view is drawn smaller, its left end stands this far in
// from the window's left edge.
constexpr float kDetailViewEdgeRoom = 4.0f;
// The detail view's panels stand centred this far above the window's middle.
constexpr float kDetailPanelsRaise = 15.0f;

// Waits 0.5 s, then moves in 0.2 s.
void slideIn(ember::Node* node, const ember::Vec2& to)
{
    node->runAction(ember::Sequence::create(ember::DelayTime::create(0.5f), ember::MoveTo::create(0.2f, to)));
}

} // namespace

void registerFormationScreen()
{
    registerScreen(ScreenId::Formation, [] { return FormationScene::createScene(); });
    // The screen's sheets, the roster's unit sheet and the status panel's
    // faces and digits.
    registerScreenArt(ScreenId::Formation, [] {
        return std::vector<ArtFile>{{"ui/formation.plist"},
                                    {"ui/buttonList.plist"},
                                    {GameData::getInstance()->captionSheet()},
                                    {"ui/infoFace.plist"},
                                    {"ui/numSpr.png"},
                                    {"unit/unit_simpleAni-hd.plist", Unit::kSheetPixelFormat}};
    });
}

ember::Scene* FormationScene::createScene()
{
    FormationScene* screen = create();
    if (!screen) return nullptr;
    ember::Scene* scene = ember::Scene::create();
    if (scene) scene->addChild(screen);
    return scene;
}

FormationScene* FormationScene::create()
{
    auto* screen = new (std::nothrow) FormationScene();
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

FormationScene::~FormationScene()
{
    removeAllChildren();
}

bool FormationScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("Formation Scene");
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    gameData->sceneId = kSceneFormation;
    userData->formationCapacity = getFormationCapacity(userData->rankLevel);
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    listScale = std::min(1.0f, visibleSize.width / kDetailViewWidth);

    _input.listen(this, kListenerPriority);
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->captionSheet());
    buildBackdrop();
    viewMode = 0;
    buildButtons();
    buildGoldLabel();

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    unitStatus = UnitStatus::create();
    if (!unitStatus) return false;
    unitStatus->owner = this;
    unitStatus->setPosition(160.0f - w / 2 - 400.0f, h / 2 + 15.0f);
    slideIn(unitStatus, ember::Vec2(160.0f - w / 2, h / 2 + 15.0f));
    addChild(unitStatus, 11);

    unitSet = UnitSet::create();
    if (!unitSet) return false;
    unitSet->owner = this;
    addChild(unitSet, 3);

    unitDetail = UnitDetail::create();
    if (!unitDetail) return false;
    unitDetail->owner = this;
    unitDetail->createMacroOverlays();
    unitDetail->setPosition(-1.5f * w, 0.0f);
    // Parked, its inventory panel would still reach into a window of 960
    // points or less: it shows only in the detail view.
    unitDetail->setVisible(false);
    addChild(unitDetail, 10);
    unitDetail->locked = true;
    fitDetailViewToWindow();
    itemTypeSelectLayer = ItemTypeSelectLayer::create();
    if (!itemTypeSelectLayer) return false;
    itemTypeSelectLayer->owner = unitDetail;
    itemTypeSelectLayer->createToggles();
    itemTypeSelectLayer->close();
    addChild(itemTypeSelectLayer, 20);

    macroFolderLayer = MacroFolderLayer::create();
    if (!macroFolderLayer) return false;
    macroFolderLayer->owner = unitDetail;
    macroFolderLayer->setPosition(-2000.0f, 0.0f);
    macroFolderLayer->showFolder();
    addChild(macroFolderLayer, 21);

    if (Unit* selected = unitSet->selectedUnit) {
        unitStatus->rosterIndex = unitSet->unitListLayer->indexOf(selected->unitId);
        unitStatus->setUnit(selected);
        unitDetail->refreshMacroBars(selected);
    }
    viewMode = 0;
    unitStatus->refreshLevelUpButton();

    tutorialLayer = nullptr;
    if (userData->tutorialProgress == kTutorialOverlayProgress) {
        tutorialLayer = createFormationTutorial();
        if (tutorialLayer) addChild(tutorialLayer->node(), 1000);
    }
    scheduleUpdate();

    if (gameData->hasPartySelection) openInDetailView();
    gameData->hasPartySelection = false;
    if (gameData->partySaveFailed) {
        gameData->partySaveFailed = false;
        showSaveFailure(this, visibleSize);
    }
    return true;
}

bool FormationScene::tutorialFinished() const
{
    return userData->tutorialProgress >= kTutorialFinished;
}

void FormationScene::buildBackdrop()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float originY = ember::Director::getInstance()->getVisibleOrigin().y;

    ember::Sprite* top = art.frameSprite("titleBG_top.png");
    top->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    top->setPosition(w / 2, h + originY);
    top->setScaleX(30.0f);
    addChild(top, 2);

    ember::Sprite* background = art.frameSprite("formationBG.png");
    background->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    background->setPosition(w / 2, 0.0f);
    addChild(background, 1);

    dimmer = art.frameSprite("blackBG.png");
    dimmer->setScale(w / 128.0f, h / 128.0f);
    dimmer->setPosition(w / 2, h / 2);
    dimmer->setOpacity(0);
    addChild(dimmer, 2);

    titleSprite = art.frameSprite("title_formation.png");
    titleSprite->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    titleSprite->setPosition(0.0f, h + originY - 6.0f);
    addChild(titleSprite, 7);
}

void FormationScene::buildButtons()
{
    const float w = visibleSize.width;
    confirmButton = makeNamedButton(art, "formation.confirm", "btn_shot_n.png", "btn_shot_s.png",
                                    [this](ember::Ref* sender) { onConfirm(sender); });
    detailButton = makeNamedButton(art, "formation.detail", "btn_middle_n.png", "btn_middle_s.png",
                                   [this](ember::Ref* sender) { onDetail(sender); });
    backButton = makeNamedButton(art, "formation.back", "btn_middle_n.png", "btn_middle_s.png",
                                 [this](ember::Ref* sender) { onBack(sender); });
    classChangeButton = makeNamedButton(art, "formation.classchange", "btn_shot_n.png", "btn_shot_s.png",
                                        [this](ember::Ref* sender) { onClassChange(sender); });
    dischargeButton = makeNamedButton(art, "formation.discharge", "btn_shot_n.png", "btn_shot_s.png",
                                      [this](ember::Ref* sender) { onDischarge(sender); });

    confirmButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    confirmButton->setPosition(w / 2 + 300.0f, 10.0f);
    // Detail and back stand with their middles 20 in from the window's
    // edges: half of each lies past the edge, its caption on the half inside.
    detailButton->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    detailButton->setPosition(-w / 2 - 300.0f, 10.0f);
    backButton->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    backButton->setPosition(w / 2 + 300.0f, 10.0f);
    classChangeButton->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    classChangeButton->setPosition(0.0f, -100.0f);
    dischargeButton->setAnchorPoint(ember::Vec2(0.0f, 0.0f));
    dischargeButton->setPosition(-w / 2 - 300.0f, 10.0f);
    slideIn(confirmButton, ember::Vec2(w / 2 - 20.0f, 10.0f));
    slideIn(detailButton, ember::Vec2(-w / 2 + 20.0f, 10.0f));

    addCaption(art, confirmButton, "local_confirm.png");
    addCaption(art, detailButton, "local_detail.png", ember::Vec2(1.0f, 0.0f), ember::Vec2(398.0f, 0.0f));
    addCaption(art, backButton, "local_back.png");
    classChangeLabel = addCaption(art, classChangeButton, "local_class.png");
    addCaption(art, dischargeButton, "local_discharge.png");

    ember::Menu* menu =
        ember::Menu::create(confirmButton, detailButton, backButton, classChangeButton, dischargeButton);
    menu->setPosition(w / 2, 2.0f);
    addChild(menu, 8);
}

void FormationScene::buildGoldLabel()
{
    const float originY = ember::Director::getInstance()->getVisibleOrigin().y;
    // Above the detail page's panels: the gold pays for levels there too.
    constexpr int kGoldZ = 12;
    goldBar = art.frameSprite("formationGoldBar.png");
    goldBar->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    goldBar->setPosition(visibleSize.width - 8.0f, visibleSize.height + originY - 4.0f);
    addChild(goldBar, kGoldZ);
    goldLabel = titleLabel(art, "0", 20.0f);
    goldLabel->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    goldLabel->setPosition(visibleSize.width - 20.0f, visibleSize.height + originY - 10.0f);
    goldLabel->setColor(ember::Color3B(255, 204, 0));
    addChild(goldLabel, kGoldZ);
    refreshGoldLabel();
}

void FormationScene::refreshGoldLabel()
{
    const double gold = userData->getGold();
    if (gold == _shownGold) return;
    _shownGold = gold;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", gold);
    setLabelText(goldLabel, text);
}

void FormationScene::openInDetailView()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    for (ember::Node* node : {static_cast<ember::Node*>(unitStatus), static_cast<ember::Node*>(confirmButton),
                              static_cast<ember::Node*>(detailButton)}) {
        node->stopAllActions();
    }
    unitStatus->setPosition(2.0f, h / 2 + 15.0f);
    confirmButton->setPosition(w / 2 + 300.0f, 10.0f);
    detailButton->setPosition(-w / 2 - 300.0f, 10.0f);
    backButton->setPosition(w / 2 - 20.0f, 10.0f);
    classChangeButton->setPosition(0.0f, 10.0f);
    dischargeButton->setPosition(-w / 2 + 20.0f, 10.0f);
    unitSet->setPosition(0.0f, 2.0f * h);
    unitDetail->setPosition(0.0f, 0.0f);
    unitDetail->setVisible(true);
    fitToDetailView(unitDetail, ember::Vec2::ZERO, true);
    fitToDetailView(unitStatus, unitStatus->getPosition(), true);
    unitDetail->macroPanel->setPosition(unitDetail->macroPanelPlace());
    unitDetail->inventoryPanel->setPosition(w / 2 + 135.0f, h / 2 + 15.0f);
    dimmer->setOpacity(220);
    unitDetail->layoutMacroBars();
    unitSet->unitListLayer->setPosition(4000.0f, 0.0f);
    unitDetail->locked = false;
    viewMode = 1;
}

bool FormationScene::leaveTo(ScreenId screen)
{
    return _input.leaveTo(screen, kLeaveFadeSeconds);
}

void FormationScene::fitDetailViewToWindow()
{
    const float w = visibleSize.width;
    const float panelsMiddle = visibleSize.height / 2 + kDetailPanelsRaise;
    detailScale = 1.0f;
    detailPivot = ember::Vec2(w / 2, panelsMiddle);
    // The macro bars' left ends (and the best button's) are the view's
    // leftmost; past the window's edge they would take the slots' words with
    // them, while the sort button and the bag's last column leave it on the
    // right.
    const float left = unitDetail->macroBarsLeft();
    if (left >= 0.0f) return;
    // Drawn smaller with its left end just inside the window, not about the
    // window's middle: so the folder button stays left of the macro folders'
    // column, which takes every tap on it while the folders are open.
    detailScale = w / kDetailViewWidth;
    detailPivot = ember::Vec2((kDetailViewEdgeRoom - left * detailScale) / (1.0f - detailScale), panelsMiddle);
}

namespace {

// A point of a full-size layout drawn at `scale` about `pivot`.
ember::Vec2 drawnAt(const ember::Vec2& point, const ember::Vec2& pivot, float scale)
{
    return pivot + (point - pivot) * scale;
}

// Draws `node`, standing at `position`, at `scale` about `pivot`, inside its
// own frame, before its position: a point p of the node lands where the
// full-size layout's point position + p would.
void drawNodeAt(ember::Node* node, const ember::Vec2& position, const ember::Vec2& pivot, float scale)
{
    if (!node) return;
    if (scale >= 1.0f) {
        node->setAdditionalTransform(nullptr);
        return;
    }
    const ember::Vec2 shift = (pivot - position) * (1.0f - scale);
    ember::Mat4 fit;
    fit.m[0] = scale;
    fit.m[5] = scale;
    fit.m[12] = shift.x;
    fit.m[13] = shift.y;
    node->setAdditionalTransform(fit);
}

} // namespace

ember::Vec2 FormationScene::screenToDetail(const ember::Vec2& point) const
{
    return drawnAt(point, detailPivot, 1.0f / detailScale);
}

ember::Vec2 FormationScene::detailToScreen(const ember::Vec2& point) const
{
    return drawnAt(point, detailPivot, detailScale);
}

ember::Vec2 FormationScene::listToScreen(const ember::Vec2& point) const
{
    return drawnAt(point, listPivot(), listScale);
}

ember::Vec2 FormationScene::listPivot() const
{
    return ember::Vec2(visibleSize.width / 2, visibleSize.height / 2 + kDetailPanelsRaise);
}

void FormationScene::fitToDetailView(ember::Node* node, const ember::Vec2& position, bool fitted) const
{
    drawNodeAt(node, position, detailPivot, fitted ? detailScale : 1.0f);
}

void FormationScene::fitToLists(ember::Node* node, const ember::Vec2& position) const
{
    drawNodeAt(node, position, listPivot(), listScale);
}
