// The world map's regions and buttons, its touch steps and its glide.
#include "game/world/WorldMapLayer.h"

#include <cstdio>
#include <iterator>
#include <new>
#include <span>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/Log.h"
#include "ember/base/Touch.h"
#include "ember/math/AffineTransform.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/StageProgress.h"
#include "game/model/Stages.h"
#include "game/save/UserData.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/ScrollMenu.h"
#include "game/world/MapMotion.h"
#include "game/world/RegionMapTables.h"
#include "game/world/StateMapLayer.h"
#include "game/world/WorldMapBlur.h"
#include "game/world/WorldMapScene.h"

namespace {

constexpr int kRegionButtonZ = 301;
// An order among the scene's children, not this layer's: selectStateCallBack() adds the region map
// to ownerScene.
constexpr int kRegionMapZ = 100;
const ember::Color3B kUnreachedTint(120, 120, 120);
const ember::Vec2 kEndlessEffectPosition(1560, 1100);
// On a region button: its name, the row of stars and the mark of a
// region cleared.
constexpr float kNameX = 60.0f;
constexpr float kNameY = 46.0f;
constexpr float kStarX = 60.0f;
constexpr float kStarY = 20.0f;
constexpr float kStarPitch = 22.0f;
const ember::Vec2 kClearedMark(100.0f, 80.0f);

} // namespace

WorldMapLayer* WorldMapLayer::create()
{
    auto* layer = new (std::nothrow) WorldMapLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool WorldMapLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    inputLocked = false;
    scrollState = kMapIdle;
    focusState = 1;
    pinchDistance = 1.0f;
    // Indexed by region number, and regions are numbered from 1, hence the extra slot. It must
    // have its size before the regions are added below, since addRegionButton() writes into it.
    _regionMenus.assign(kRegionCount + 1, nullptr);

    ember::Director* director = ember::Director::getInstance();
    const ember::Size size = director->getVisibleSize();
    const ember::Vec2 origin = director->getVisibleOrigin();
    _art.loadSheet("ui/worldMap.plist");
    _art.loadSheet("ui/worldMapParts.plist");

    // WorldMapBlur::init() places the blurred picture with the same two offsets.
    // moveFollowersWithMap() copies only position and scale, so the offsets must stay equal or the
    // blur shifts against the map.
    const ember::Vec2 mapCentre(size.width / 2 + origin.x + 420, size.height / 2 + origin.y + 400);
    // The picture's rectangle in this layer's own coordinates. Panning and zooming leave it as it
    // is; mapOnScreen() works out where it lies at the moment.
    _mapArea = ember::Rect(mapCentre.x - kWorldMapWidth / 2, mapCentre.y - kWorldMapHeight / 2, kWorldMapWidth,
                           kWorldMapHeight);
    ember::Sprite* map = _art.frameSprite("worldMap.png");
    map->setPosition(mapCentre);
    // The map is opaque: drawn without blending, the same pixels cost a
    // software rasteriser less.
    map->setBlendFunc(ember::BlendFunc::DISABLE);
    addChild(map, 1);
    _mapPicture = map;

    // The buttons' places suit a 1024 x 768 screen.
    const ember::Vec2 shift((1024 - size.width) / 2, (768 - size.height) / 2);
    for (int region = 1; region < kEndlessRegion; ++region) addRegion(region, mapCentre, shift);
    // While this region is closed nothing of it is drawn, unlike the others, which show a darkened
    // part without a button.
    if (isEndlessRegionOpen(userData->stageBestWave)) addEndlessRegion(mapCentre, shift);

    const std::int32_t current = gameData->currentMapIndex;
    // focusState is already 1 and stays so for 0 or for a region without a button; only the second
    // case is logged.
    if (hasRegionButton(current)) {
        focusState = current;
    } else if (current != 0) {
        ember::log("world map: no region %d to centre on; region 1 is shown", current);
    }
    schedule(ember::schedule_selector(&WorldMapLayer::scrollUpdate));
    return true;
}

// A region not yet open gets its tinted part and nothing else, so its slot in _regionMenus stays
// null. For an open one the stars and the cleared mark are children of the button and move with
// it.
void WorldMapLayer::addRegion(int region, const ember::Vec2& mapCentre, const ember::Vec2& shift)
{
    char name[32];
    std::snprintf(name, sizeof name, "mapPart_%02d.png", region);
    ember::Sprite* part = _art.frameSprite(name);
    part->setPosition(mapCentre);
    // Lower numbers lie on top: region 1 gets order 99, region 2 gets 98. All stay above the map
    // picture at 1 and below the buttons.
    addChild(part, 100 - region);

    const std::span<const std::int32_t> records = userData->stageBestWave;
    if (!isRegionOpen(records, region)) {
        part->setColor(kUnreachedTint);
        return;
    }
    ember::MenuItem* button = addRegionButton(region, shift, 1.5f);
    // Starts true and turns false at the first stage not cleared, so the mark needs every stage of
    // the region.
    bool allCleared = true;
    const int stages = getRegionStageCount(region);
    // One star a stage, black until the stage is cleared.
    for (int stage = 1; stage <= stages; ++stage) {
        const bool cleared = isStageCleared(region, stage, findStageRecord(records, region, stage));
        ember::Sprite* star = _art.frameSprite("stageStarSpr.png");
        // Stages count from 1, so the first star sits at x 60 and the third at 60 + 22 * 2 = 104.
        star->setPosition(kStarX + kStarPitch * static_cast<float>(stage - 1), kStarY);
        if (!cleared) star->setColor(ember::Color3B::BLACK);
        allCleared = allCleared && cleared;
        button->addChild(star, 2);
    }
    if (allCleared) {
        ember::Sprite* cleared = _art.frameSprite("clearedSpr.png");
        cleared->setPosition(kClearedMark);
        button->addChild(cleared, 2);
    }
}

void WorldMapLayer::addEndlessRegion(const ember::Vec2& mapCentre, const ember::Vec2& shift)
{
    ember::Sprite* part = _art.frameSprite("mapPart_15.png");
    part->setPosition(mapCentre);
    // This is 100 - 15, the order addRegion() would give a part with that number.
    addChild(part, 85);
    addRegionButton(kEndlessRegion, shift, 1.0f);
    ember::Node* effect = _art.particle("particle/stageEffect.plist");
    effect->setPosition(kEndlessEffectPosition);
    addChild(effect, kRegionButtonZ + 1);
}

// Returns the item rather than the menu around it, so that addRegion() can hang the stars on the
// button itself.
ember::MenuItem* WorldMapLayer::addRegionButton(int region, const ember::Vec2& shift, float labelLift)
{
    ember::MenuItem* button = ember::MenuItemSprite::createWithCallback(
        _art.frameSprite("btn_state_n.png"), _art.frameSprite("btn_state_s.png"),
        [this](ember::Ref* sender) { selectStateCallBack(sender); });
    button->setName("worldmap.region." + std::to_string(region));

    TextStyle style;
    style.fontSize = 18;
    style.outline = 2;
    style.shadow = true;
    ember::Node* label = _art.label(getStateName(region), gameData->fontPath, style);
    label->setAnchorPoint(ember::Vec2(0, 0.5f));
    // labelLift scales the font's offset: with a labelOffsetY of 2, a lift of 1.5 puts the name at
    // y 49 and a lift of 1 at y 48.
    label->setPosition(kNameX, kNameY + labelLift * gameData->labelOffsetY);
    button->addChild(label, 2);

    // The map under the button still takes the drag that starts on it.
    ember::Menu* menu = ScrollMenu::create(button);
    // selectStateCallBack() learns the region from this tag, through the parent of the pressed
    // item.
    menu->setTag(region);
    // On a 1280 x 720 screen shift is (-128, 24), so the button goes 128 to the right and 24 down,
    // just as far as the screen's centre, and with it the map picture, has moved.
    menu->setPosition(getRegionButtonPosition(region) - shift);
    addChild(menu, kRegionButtonZ);
    _regionMenus[static_cast<std::size_t>(region)] = menu;
    return button;
}

void WorldMapLayer::visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags)
{
    _clip.around(renderer, *this, [&] { Layer::visit(renderer, parentTransform, parentFlags); });
}

ember::Menu* WorldMapLayer::getRegionMenu(int region) const
{
    // Callers must expect null for an open-ended choice of region: both a number without a button
    // and a region not yet open give it.
    return hasRegionButton(region) ? _regionMenus[static_cast<std::size_t>(region)] : nullptr;
}

bool WorldMapLayer::isTutorialFinished() const
{
    return userData->tutorialProgress >= kTutorialFinished;
}

void WorldMapLayer::selectStateCallBack(ember::Ref* sender)
{
    if (!isTutorialFinished() || inputLocked) return;
    auto* button = dynamic_cast<ember::Node*>(sender);
    if (!button || !button->getParent()) return;
    const int region = button->getParent()->getTag();
    playClickSound();
    gameData->setCurrentMapIndex(region);
    gameData->currentWave = 1;

    // The endless region has no region map: it replaces the wave set above with its own start wave
    // and leaves for the gate at once.
    if (region == kEndlessRegion) {
        gameData->currentStage = 1;
        gameData->currentWave = getEndlessStartWave(userData->getDeepWaveRecord());
        leaveForGate(ownerScene);
        return;
    }
    if (!ownerScene) return;
    // The old region map goes before a new one is made, so the scene holds one at a time. The
    // pointer is cleared because create() may fail below, and because the scene ignores the mouse
    // wheel while it is set.
    if (ownerScene->currentStateMap) {
        ownerScene->removeChild(ownerScene->currentStateMap, true);
        ownerScene->currentStateMap = nullptr;
    }
    StateMapLayer* stateMap = StateMapLayer::create();
    if (!stateMap) return;
    ownerScene->currentStateMap = stateMap;
    ownerScene->addChild(stateMap, kRegionMapZ);
    stateMap->showStateMap(region);
    stateMap->ownerScene = ownerScene;
}

// Touches ----------------------------------------------------------------------

ember::Rect WorldMapLayer::mapOnScreen() const
{
    // In the parent's coordinates, and true only until the next change of position or scale, so
    // panBy() and scrollUpdate() ask for it anew each time.
    return ember::RectApplyAffineTransform(_mapArea, getNodeToParentAffineTransform());
}

void WorldMapLayer::moveFollowersWithMap()
{
    // Either follower may be null. Each change of this layer's position or scale must be followed
    // by this call, or the blur and the sea stay behind.
    for (ember::Node* follower : {static_cast<ember::Node*>(blurLayer), seaLayer}) {
        if (!follower) continue;
        follower->setPosition(getPosition());
        follower->setScale(getScale());
    }
}

void WorldMapLayer::followFingers(const std::vector<ember::Touch*>& touches)
{
    // Keyed by touch ID, so a finger that moves overwrites its own entry while one that rests
    // keeps its last place. That lets a pinch be measured when an event reports just one finger.
    for (const ember::Touch* touch : touches) _fingers[touch->getID()] = touch->getLocation();
}

void WorldMapLayer::forgetFingers(const std::vector<ember::Touch*>& touches)
{
    for (const ember::Touch* touch : touches) _fingers.erase(touch->getID());
}

float WorldMapLayer::fingerDistance() const
{
    // Needs two entries at least; both callers check for exactly two first.
    return _fingers.begin()->second.distance(std::next(_fingers.begin())->second);
}

void WorldMapLayer::touchesBegan(const std::vector<ember::Touch*>& touches)
{
    // The window layer reports each finger as it lands, in an event of its
    // own: a pinch starts when the second one does.
    followFingers(touches);
    // Fingers are recorded before this check, and forgotten before the one in touchesEnded(), so
    // the count is still right if the tutorial or the lock ends while a finger is down.
    if (!isTutorialFinished()) return;
    touchMoved = false;
    // Sets the distance the first move is compared with; otherwise that move would be measured
    // against an earlier pinch.
    if (!inputLocked && _fingers.size() == 2) pinchDistance = fingerDistance();
}

void WorldMapLayer::touchesMoved(const std::vector<ember::Touch*>& touches)
{
    followFingers(touches);
    if (!isTutorialFinished()) return;
    touchEnded = false;
    touchMoved = true;
    if (inputLocked) return;
    if (_fingers.size() == 2) {
        // Also when only one of them moved since the last event.
        const float distance = fingerDistance();
        setScale(pinchMapScale(getScale(), pinchDistance, distance));
        // Kept so that the next event scales by its own change alone, not by the whole pinch
        // again.
        pinchDistance = distance;
        moveFollowersWithMap();
    } else if (_fingers.size() == 1 && touches.size() == 1) {
        const ember::Touch* touch = touches.front();
        // Brought into GL coordinates first, as getLocation() already is; the difference would
        // mean nothing across two systems.
        const ember::Vec2 previous = ember::Director::getInstance()->convertToGL(touch->getPreviousLocationInView());
        panBy(touch->getLocation() - previous);
    }
}

void WorldMapLayer::panBy(const ember::Vec2& step)
{
    const ember::Rect map = mapOnScreen();
    const ember::Size view = getContentSize();
    const ember::Vec2 moved(step.x * dragFactor(map.getMinX(), map.size.width, view.width),
                            step.y * dragFactor(map.getMinY(), map.size.height, view.height));
    setPosition(getPosition() + moved);
    // Takes the finger's full step with its sign turned, not the scaled one. With a factor of 0.5,
    // a step of (10, 0) moves the map by 5 but leaves a velocity of (-10, 0) for scrollUpdate() to
    // glide with.
    glideVelocity = -step;
    mapPosition = getPosition();
    moveFollowersWithMap();
}

void WorldMapLayer::touchesEnded(const std::vector<ember::Touch*>& touches)
{
    forgetFingers(touches);
    if (!isTutorialFinished() || inputLocked) return;
    touchEnded = true;
    // The list is empty when touchesCancelled() calls, and releasePoint then keeps its old value.
    if (!touches.empty()) releasePoint = touches.front()->getLocation();
    scrollState = kMapGliding;
    mapPosition = getPosition();
    moveFollowersWithMap();
}

void WorldMapLayer::touchesCancelled(const std::vector<ember::Touch*>& touches)
{
    forgetFingers(touches);
    // Must come before touchesEnded(), which still sets the map gliding: with no velocity left,
    // the glide has no speed to carry on. The empty list is enough, as the fingers are already
    // forgotten.
    glideVelocity = ember::Vec2::ZERO;
    touchesEnded({});
}

void WorldMapLayer::zoomBy(int steps)
{
    if (!isTutorialFinished() || inputLocked || steps == 0) return;
    setScale(zoomMapScale(getScale(), static_cast<float>(steps)));
    // A glide under way is not stopped by a zoom; scrollUpdate() reads the new scale through
    // mapOnScreen() on its next call.
    moveFollowersWithMap();
}

void WorldMapLayer::scrollUpdate(float dt)
{
    // A lock only pauses the glide here: scrollState and the velocity are kept, so it can go on
    // once the lock is lifted.
    if (!isTutorialFinished() || inputLocked || scrollState != kMapGliding) return;
    const ember::Rect map = mapOnScreen();
    const ember::Size view = getContentSize();
    const GlideFrame frame = glideMap(map.origin, ember::Vec2(map.size.width, map.size.height),
                                      ember::Vec2(view.width, view.height), glideVelocity, dt);
    glideVelocity = frame.velocity;
    // The last step is still applied below, after the state has gone idle.
    if (frame.stopped) scrollState = kMapIdle;
    setPosition(getPosition() + frame.step);
    moveFollowersWithMap();
}
