// The world map screen's creation and layout: listeners, sheets, the map
// with its blur seen through the mask, the clouds, the frame bars, the rank,
// the ether capacity, the gold display, the buttons and the tutorial.
#include "game/world/WorldMapScene.h"

#include <cstdio>
#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/Log.h"
#include "ember/platform/linux/MouseWheel.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/save/UserData.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/GoldDisplay.h"
#include "game/ui/OptionLayer.h"
#include "game/world/RegionMapTables.h"
#include "game/world/StateMapLayer.h"
#include "game/world/TutorialLayer.h"
#include "game/world/WorldMapBlur.h"
#include "game/world/WorldMapLayer.h"
#include "game/world/WorldMapSea.h"

namespace {

constexpr int kListenerPriority = 1;
// The layers from back to front: sea 1, particles 2, map 7, blur 9, clouds 10, bars 11, then the
// service panel, badges and buttons from 12 to 20. The clouds must stay above the blur and below
// the bars.
constexpr int kSeaZ = 1;
constexpr int kParticlesZ = 2;
constexpr int kMapZ = 7;
constexpr int kBlurZ = 9;
constexpr const char* kMaskImage = "ui/maskingBG.png";
// The clouds wait 0.5 seconds and then take 1.2 to part, so they are removed about 1.7 seconds
// after the screen starts running.
constexpr float kCloudDelay = 0.5f;
constexpr float kCloudSeconds = 1.2f;
constexpr int kTutorialZ = 1000;
// The formation button waits for the clouds to begin parting.
constexpr float kFormationDelay = 0.5f;
// The arena button and its glow stand on this line, below the screen's
// bottom edge.
constexpr float kArenaY = -14.0f;

} // namespace

// Wraps the screen in a scene of its own, which holds it as a child. A null result means that it
// could not be built, and the caller has to stay where it is.
ember::Scene* WorldMapScene::createScene()
{
    WorldMapScene* screen = create();
    if (!screen) {
        ember::log("world map: the screen could not be built");
        return nullptr;
    }
    ember::Scene* scene = ember::Scene::create();
    if (!scene) return nullptr;
    scene->addChild(screen);
    return scene;
}

// Construction in two steps: a screen whose init fails is deleted here, so the destructor must
// also cope with a half-built one. On success the screen is autoreleased, and the caller has to
// add it to a parent to keep it.
WorldMapScene* WorldMapScene::create()
{
    auto* screen = new (std::nothrow) WorldMapScene();
    if (screen && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

WorldMapScene::~WorldMapScene()
{
    // The next world map can be built while this one still exists, as after skipping the tutorial,
    // and may already have registered itself. Only this screen's own entry is cleared, so the
    // newer one survives. gameData is tested because init may have failed before setting it.
    if (gameData && gameData->worldMapScene == this) gameData->setWorldMapScene(nullptr);
    // The children go while this class's members are still alive; left to the base destructor,
    // they would go after the members had been destroyed.
    removeAllChildren();
}

// Builds the screen in an order its steps depend on: the sheets before the frames taken from them,
// addBars before addMap because it works out _mapBand, and addMap before addRank because a
// promotion locks input through the map. A missing option layer or gold display fails the whole
// screen, while a missing map does not.
bool WorldMapScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("World Map Scene");
    currentStateMap = nullptr;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    gameData->sceneId = kSceneWorldMap;
    gameData->formationReturnScene = kSceneWorldMap;
    gameData->isArenaBattle = false;

    ember::Director* director = ember::Director::getInstance();
    visibleSize = director->getVisibleSize();
    const ember::Vec2 origin = director->getVisibleOrigin();
    screenCentre = ember::Vec2(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2);

    // Between the sea and the map: they show where the map leaves the
    // screen to the sea.
    ember::Node* particles = art.particle("particle/titleParticle.plist");
    particles->setName("worldmap.particles");
    particles->setPosition(screenCentre);
    addChild(particles, kParticlesZ);
    servicePanelShown = false;

    registerListeners();
    loadSheets();
    addBars();
    addMap();
    addClouds();
    addRank();
    addEtherCapacity();

    optionLayer = OptionLayer::create();
    if (!optionLayer) return false;
    optionLayer->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(optionLayer, 200);
    goldDisplay = GoldDisplay::create(art);
    if (!goldDisplay) return false;
    goldDisplay->setPosition(ember::Vec2::ZERO);
    addChild(goldDisplay, 17);
    addButtons();

    // Registered after the last step that can fail, so a screen that is about to be deleted does
    // not become the current one.
    gameData->setWorldMapScene(this);
    startTutorial();
    // Loaded ahead for the likely next screens. The gate's art is left out while the tutorial is
    // unfinished; if the gate is wanted all the same, whenArtIsIn asks for it then.
    _nextArt.load(ScreenId::Formation);
    if (userData->tutorialProgress >= kTutorialFinished) _nextArt.load(ScreenId::DungeonGate);
    return true;
}

void WorldMapScene::registerListeners()
{
    // Two fingers: the map pinches.
    _input.listen(this, kListenerPriority, 2);
    // The wheel arrives as a custom event with its data behind an untyped pointer. An event
    // without data is ignored; otherwise its notches go on to onMouseWheel.
    auto* wheel = ember::EventListenerCustom::create(ember::kMouseWheelEvent, [this](ember::EventCustom* event) {
        if (const auto* scroll = static_cast<const ember::MouseWheelScroll*>(event->getUserData())) {
            onMouseWheel(scroll->notches);
        }
    });
    _input.addListener(wheel, kListenerPriority);
}

void WorldMapScene::loadSheets()
{
    for (const char* sheet : {"ui/worldMap.plist", "ui/rankGrade.plist", "ui/gameCenter.plist", "ui/buttonList.plist"}) {
        art.loadSheet(sheet);
    }
    art.loadSheet(gameData->captionSheet());
}

void WorldMapScene::addBars()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const ember::Vec2 origin = ember::Director::getInstance()->getVisibleOrigin();

    ember::Sprite* title = art.frameSprite("title_worldMap.png");
    title->setAnchorPoint(ember::Vec2(0, 1));
    title->setPosition(0, origin.y + h - 6);
    addChild(title, 17);

    ember::Sprite* top = art.frameSprite("titleBG_top.png");
    top->setScaleX(50);
    top->setAnchorPoint(ember::Vec2(0.5f, 1));
    top->setPosition(origin.x + w / 2, origin.y + h);
    addChild(top, 11);

    ember::Sprite* bottom = art.frameSprite("titleBG_top.png");
    // Both bars use the same picture; the lower one is turned upside down so that the same edge of
    // the picture faces the map on both sides.
    bottom->setFlippedY(true);
    bottom->setScaleX(50);
    bottom->setAnchorPoint(ember::Vec2(0.5f, 0));
    bottom->setPosition(w / 2, 0);
    addChild(bottom, 11);

    // The bars are opaque: drawn without blending, and the map need not be
    // drawn under them. Their edges overlap the band by a point, so that
    // rounding to whole pixels leaves no row between.
    top->setBlendFunc(ember::BlendFunc::DISABLE);
    bottom->setBlendFunc(ember::BlendFunc::DISABLE);
    // With bars 80 high on a screen 640 high, the lower bar ends at 80 and the upper begins at
    // 560, so the band runs from 79 to 561 and is 482 high.
    const float below = bottom->getBoundingBox().getMaxY() - 1;
    const float above = top->getBoundingBox().getMinY() + 1;
    // The band reaches one screen width beyond each side, so it limits the drawing only at the top
    // and bottom. At a width of 1136 and origin 0 it runs from -1136 to 2272. If the bars meet,
    // _mapBand keeps the value it had.
    if (above > below) _mapBand = ember::Rect(origin.x - w, below, 3 * w, above - below);
}

void WorldMapScene::addMap()
{
    worldMap = WorldMapLayer::create();
    // The screen goes on without a map; isInputLocked and setInputLocked allow for the null
    // pointer, and other code using worldMap has to do so too.
    if (!worldMap) return;
    // Puts the focus region's button at the middle of the screen. With the centre at (568, 320)
    // and a button at (900, 500) the layer goes to (-332, -180), and on an unscaled layer the
    // button then lies at (568, 320).
    worldMap->setPosition(screenCentre - getRegionButtonPosition(worldMap->focusState));
    worldMap->mapPosition = worldMap->getPosition();
    worldMap->ownerScene = this;
    worldMap->drawOnlyWithin(_mapBand);
    addChild(worldMap, kMapZ);

    // Under the particles, so that no window shape and no map position shows
    // the screen's clear colour around the map.
    if (WorldMapSea* sea = WorldMapSea::create(worldMap->mapPicture())) {
        // The sea and the blur start at the map's position, and the map gets a pointer to each so
        // that it can move them along when it pans or zooms. Both may be missing, in which case
        // the map's pointer stays null.
        sea->setPosition(worldMap->getPosition());
        sea->drawOnlyWithin(_mapBand);
        worldMap->seaLayer = sea;
        addChild(sea, kSeaZ);
    }

    if (WorldMapBlur* blur = WorldMapBlur::create()) {
        blur->setPosition(worldMap->getPosition());
        worldMap->blurLayer = blur;
        addChild(blur, kBlurZ);
        // Through the masking image stretched over the screen: the map sharp
        // in the middle, blurred toward the rim.
        blur->showThrough(kMaskImage, ember::Rect(0, 0, visibleSize.width, visibleSize.height));
        blur->drawOnlyWithin(_mapBand);
    }
}

void WorldMapScene::addClouds()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const ember::Vec2 origin = ember::Director::getInstance()->getVisibleOrigin();
    struct Cloud
    {
        ember::Vec2 start;
        float rotation;
        float drift;
    };
    // Together the two clouds hide the screen at first. With origin 0 and a width of 1000, the
    // first reaches from x -100 to 1200 and upward from y 100. The second, turned by 180 degrees
    // about its anchor, reaches from -200 to 1100 and downward from h - 100. They then drift in
    // opposite directions.
    const Cloud clouds[] = {{{origin.x + w + 200, origin.y + 100}, 0, -w},
                            {{origin.x - 200, origin.y + h - 100}, 180, w}};
    for (const Cloud& cloud : clouds) {
        ember::Sprite* sprite = art.sprite("ui/cloudSpr.png");
        const ember::Size image = sprite->getContentSize();
        // Stretches the image to 1.3 screen widths by 1.5 heights, whatever its own size: an image
        // of 512 by 256 on a screen of 1024 by 640 gets scales of 2.6 and 3.75. An image without a
        // size keeps its scale, which avoids dividing by zero.
        if (image.width > 0 && image.height > 0) sprite->setScale(w / image.width * 1.3f, h / image.height * 1.5f);
        sprite->setAnchorPoint(ember::Vec2(1, 0));
        sprite->setPosition(cloud.start);
        sprite->setRotation(cloud.rotation);
        sprite->setName("cloud");
        addChild(sprite, 10);
        // After the wait, the move, the fade and the growth run together. The removal comes last
        // in the sequence, since a cloud faded to nothing would otherwise remain a child of the
        // screen.
        sprite->runAction(ember::Sequence::create(
            ember::DelayTime::create(kCloudDelay),
            ember::Spawn::create(
                ember::EaseOut::create(ember::MoveBy::create(kCloudSeconds, ember::Vec2(cloud.drift, 0)), 0.9f),
                ember::FadeOut::create(kCloudSeconds), ember::ScaleTo::create(kCloudSeconds, 10.0f, 10.0f)),
            ember::CallFuncN::create([this](ember::Node* node) { removeCloud(node); })));
    }
}

void WorldMapScene::removeCloud(ember::Node* cloud)
{
    removeChild(cloud, true);
}

// The name identifies the button to the inspector: startTutorial's hint uses "worldmap.formation",
// so renaming that button means changing the hint as well.
ember::MenuItem* WorldMapScene::makeButton(const std::string& normalFrame, const std::string& selectedFrame,
                                           const std::string& name,
                                           const std::function<void(ember::Ref*)>& callback)
{
    return makeNamedButton(art, name, normalFrame, selectedFrame, callback);
}

// The picture is a grid of cells 30 by 46 whose first character is '.'. In character order '/'
// comes next and then the digits, so '0' is the third cell. A comma comes before '.' and has no
// cell.
ember::Node* WorldMapScene::makeNumberLabel(const std::string& text)
{
    return art.charMapLabel("ui/numSpr2.png", 30, 46, '.', text);
}

void WorldMapScene::addEtherCapacity()
{
    const float h = visibleSize.height;
    ember::Sprite* ether = art.frameSprite("maxEtherSpr.png");
    ether->setAnchorPoint(ember::Vec2(0, 1));
    ether->setPosition(-130, h - 120);
    ether->runAction(ember::MoveTo::create(0.4f, ember::Vec2(16, h - 120)));
    addChild(ether, 15);
    // Made after the promotion: it shows the new capacity.
    etherLabel = makeNumberLabel(std::to_string(userData->getMaxEther()));
    // Anchored at its right edge, so a longer number grows to the left. As a child of the badge,
    // the label slides in with it.
    etherLabel->setAnchorPoint(ember::Vec2(1, 1));
    etherLabel->setScale(0.5f);
    etherLabel->setPosition(230, 35);
    ether->addChild(etherLabel, 16);
}

// Each of the menus starts beyond a side of the screen, and all but the service panel slide in by
// themselves. The callbacks reach optionLayer and the panel through this when tapped, so those
// members must stay valid as long as the buttons do.
void WorldMapScene::addButtons()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const ember::Vec2 origin = ember::Director::getInstance()->getVisibleOrigin();

    ember::MenuItem* settings = makeButton("btn_setting_n.png", "btn_setting_s.png", "worldmap.settings",
                                           [this](ember::Ref*) { optionLayer->toggleOption(); });
    settings->setAnchorPoint(ember::Vec2(0, 1));
    ember::Menu* settingsMenu = ember::Menu::create(settings);
    settingsMenu->setPosition(origin.x - 170, origin.y + h - 170);
    settingsMenu->runAction(ember::MoveTo::create(0.5f, ember::Vec2(origin.x + 30, origin.y + h - 170)));
    addChild(settingsMenu, 100);

    ember::MenuItem* formation = makeButton("btn_shot_n.png", "btn_shot_s.png", "worldmap.formation",
                                            [this](ember::Ref* sender) { formationCallback(sender); });
    formation->setAnchorPoint(ember::Vec2(0, 0));
    ember::Sprite* caption = art.frameSprite("local_formation.png");
    caption->setAnchorPoint(ember::Vec2(0, 0));
    // A child of the button, so the caption slides in and moves with it.
    formation->addChild(caption);
    formationMenu = ember::Menu::create(formation);
    formationMenu->setPosition(-300, 12);
    formationMenu->runAction(ember::Sequence::create(ember::DelayTime::create(kFormationDelay),
                                                     ember::MoveTo::create(0.2f, ember::Vec2(20, 12))));
    addChild(formationMenu, 16);

    ember::MenuItem* arena = makeButton("btn_arena_n.png", "btn_arena_s.png", "worldmap.arena",
                                        [this](ember::Ref* sender) { arenaCallback(sender); });
    arena->setAnchorPoint(ember::Vec2(1, 0));
    arenaMenu = ember::Menu::create(arena);
    arenaMenu->setPosition(w + 80, kArenaY);
    // Once the button has arrived its glow pulses behind it.
    arenaMenu->runAction(ember::Sequence::create(ember::MoveTo::create(0.5f, ember::Vec2(w - 170, kArenaY)),
                                                 ember::CallFunc::create([this, w] {
                                                     ember::Sprite* glow = art.frameSprite("btn_arena_glow.png");
                                                     glow->setName("arenaGlow");
                                                     // Starts invisible, so the first half second fades
                                                     // it in from nothing to 250; after that it swings
                                                     // between 120 and 250, one full pulse a second.
                                                     glow->setOpacity(0);
                                                     glow->setBlendFunc(ember::BlendFunc::ADDITIVE);
                                                     glow->setAnchorPoint(ember::Vec2(0.5f, 0));
                                                     // The button's right edge comes to rest at w - 170,
                                                     // and the glow is centred 80 to the left of that: at
                                                     // 966 and 886 on a screen 1136 wide. The glow is a
                                                     // child of the screen and does not follow the menu,
                                                     // so moving the button means moving both.
                                                     glow->setPosition(w - 250, kArenaY);
                                                     addChild(glow, 19);
                                                     glow->runAction(ember::RepeatForever::create(
                                                         ember::Sequence::create(ember::FadeTo::create(0.5f, 250),
                                                                                 ember::FadeTo::create(0.5f, 120))));
                                                 })));
    addChild(arenaMenu, 20);

    ember::MenuItem* service = makeButton("btn_gameCenter_n.png", "btn_gameCenter_s.png", "worldmap.service",
                                          [this](ember::Ref* sender) { serviceCallback(sender); });
    service->setAnchorPoint(ember::Vec2(1, 0));
    ember::Menu* serviceMenu = ember::Menu::create(service);
    serviceMenu->setPosition(w + 80, 14);
    serviceMenu->runAction(ember::MoveTo::create(0.5f, ember::Vec2(w - 20, 14)));
    addChild(serviceMenu, 20);

    ember::MenuItem* achievements = makeButton("btn_achieve_n.png", "btn_achieve_s.png", "worldmap.achievements",
                                               [this](ember::Ref* sender) { achievementCallback(sender); });
    achievements->setAnchorPoint(ember::Vec2(1, 0));
    ember::MenuItem* leaderboard = makeButton("btn_leader_n.png", "btn_leader_s.png", "worldmap.leaderboard",
                                              [this](ember::Ref* sender) { leaderboardCallback(sender); });
    // One button stands on the panel's line and the other hangs below it, both flush right, so
    // they stack without further placing.
    leaderboard->setAnchorPoint(ember::Vec2(1, 1));
    servicePanel = ember::Menu::create(achievements, leaderboard);
    servicePanel->setAnchorPoint(ember::Vec2(1, 0.5f));
    // The hidden place, matching servicePanelShown being false at the start. serviceCallback and
    // hideServicePanel use the same coordinates, so the three must change together.
    servicePanel->setPosition(w + 300, 220);
    addChild(servicePanel, 12);
}

// Leaves tutorialLayer null when the tutorial is finished or its layer cannot be made, so users of
// the pointer must allow for that.
void WorldMapScene::startTutorial()
{
    tutorialLayer = nullptr;
    ember::ui::inspector::setHint("");
    if (userData->tutorialProgress >= kTutorialFinished) return;
    // An unfinished tutorial starts again from its beginning.
    userData->tutorialProgress = 0;
    tutorialLayer = TutorialLayer::create();
    if (!tutorialLayer) return;
    // At its first stop the tutorial points at the formation button.
    tutorialLayer->onStopPoint = [](std::int32_t progress) {
        // Progress 2 is also kFormationOpensAt, the value from which formationCallback accepts a
        // tap, so the hint appears just when the button begins to work. The two numbers must stay
        // equal.
        if (progress == 2) ember::ui::inspector::setHint("worldmap.formation");
    };
    addChild(tutorialLayer, kTutorialZ);
}

// The lock itself lives in the map layer, so the screen's buttons and the map obey the same flag.
// Without a map nothing counts as locked.
bool WorldMapScene::isInputLocked() const
{
    return worldMap && worldMap->inputLocked;
}

void WorldMapScene::setInputLocked(bool locked)
{
    // Without a map the request is dropped, so a lock set before addMap would be lost.
    if (worldMap) worldMap->inputLocked = locked;
}

// Stops further taps on a button whose action has begun. A sender that is null or no MenuItem is
// ignored, so callbacks can pass on whatever they were given.
void WorldMapScene::disableSender(ember::Ref* sender)
{
    if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(false);
}
