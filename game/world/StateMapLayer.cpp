/*
 * Builds a region's stage panel over a dimmed backdrop and handles the taps on it. showStateMap
 * does all the building: it stores the region, creates the panel that the helpers then hang their
 * pieces on, and walks the stages in order to decide which are flagged, marked or locked. Stage
 * buttons carry their number as a tag, which the tap handler hands on through the shared game
 * data. Closing slides the panel out first and removes the layer from its owner scene only when
 * the slide has ended.
 */
#include "game/world/StateMapLayer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/CampaignTables.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/StageProgress.h"
#include "game/save/UserData.h"
#include "game/ui/ScreenShade.h"
#include "game/world/RegionMapTables.h"
#include "game/world/WorldMapScene.h"

namespace {

// Stage places are given 40 points above where the panel shows them.
const ember::Vec2 kStageShift(0, -40);
// Frames flag00 to flag16; at 0.05 s each, one wave lasts 0.85 s.
constexpr int kFlagFrames = 17;
constexpr float kFlagFrameSeconds = 0.05f;

} // namespace

StateMapLayer* StateMapLayer::create()
{
    auto* layer = new (std::nothrow) StateMapLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool StateMapLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    return true;
}

std::vector<ember::Vec2> StateMapLayer::getStagePositions() const
{
    // The leading :: reaches the free function of the tables, which this method's own name hides
    // here.
    return ::getStagePositions(region);
}

ember::MenuItem* StateMapLayer::getStageButton(int stage) const
{
    // Stage 1 is entry 0. The lower bound is tested first, so a negative stage never reaches the
    // unsigned cast. Before showStateMap has run the list is empty and each stage gives null.
    if (stage < 1 || static_cast<std::size_t>(stage) > _stageButtons.size()) return nullptr;
    return _stageButtons[static_cast<std::size_t>(stage - 1)];
}

void StateMapLayer::showStateMap(int shownRegion)
{
    // Set before anything is built: the places, the region's name, its picture and the stage
    // labels are all looked up by this member.
    region = shownRegion;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    _art.loadSheet("ui/worldMap.plist");
    _art.loadSheet("ui/buttonList.plist");

    panel = _art.frameSprite("stateBG.png");
    // The panel starts a screen and a half above the centre, drops 50 points past it in 0.3 s and
    // settles back in 0.05 s.
    panel->setPosition(w / 2, 2 * h);
    panel->runAction(ember::Sequence::create(ember::MoveTo::create(0.3f, ember::Vec2(w / 2, h / 2 - 50)),
                                             ember::MoveTo::create(0.05f, ember::Vec2(w / 2, h / 2))));
    addChild(panel, 2);

    // The backdrop covers the screen: a tap outside the panel's buttons
    // closes the map.
    backdrop = createScreenShade(_art.frameSprite("blackBG.png"), _art.frameSprite("blackBG.png"),
                                 [this](ember::Ref* sender) { closeCallBack(sender); }, "worldmap.stagemap.backdrop");
    // Starts fully clear and fades to 180 of 255, about 70 percent, so the world map stays visible
    // behind the panel.
    backdrop->setOpacity(0);
    backdrop->setPosition(0, 0);
    ember::Menu* backdropMenu = ember::Menu::create(backdrop);
    // The backdrop sits at its menu's origin, so placing the menu at the screen's centre is what
    // centres it.
    backdropMenu->setPosition(w / 2, h / 2);
    backdropMenu->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
    addChild(backdropMenu, 1);
    backdrop->runAction(ember::FadeTo::create(0.4f, 180));

    // Needs the panel to exist, as it reads the panel's size and adds children to it.
    addPanelTop();

    const std::span<const std::int32_t> records = userData->stageBestWave;
    const std::vector<ember::Vec2> places = getStagePositions();
    bool engaged = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int stage = static_cast<int>(i) + 1;
        const bool cleared = isStageCleared(region, stage, findStageRecord(records, region, stage));
        // Only the first uncleared stage is engaged. With stages 1, 2 and 4 cleared, stage 3 gets
        // the marks, stage 4 still gets its flag and stage 5 is locked.
        addStage(stage, places[i] + kStageShift, cleared, !cleared && !engaged);
        if (!cleared) engaged = true;
    }
}

void StateMapLayer::addPanelTop()
{
    const ember::Size panelSize = panel->getContentSize();
    ember::Sprite* nameBar = _art.frameSprite("stageNameBar.png");
    nameBar->setAnchorPoint(ember::Vec2(0, 1));
    nameBar->setPosition(8, 630);
    panel->addChild(nameBar, 10);

    TextStyle style;
    style.fontSize = 28;
    style.outline = 2;
    style.shadow = true;
    style.shadowOffset = ember::Size(2, 2);
    ember::Node* name = _art.label(getStateName(region), gameData->fontPath, style);
    name->setAnchorPoint(ember::Vec2(0, 1));
    name->setPosition(104, 604 + 2 * gameData->labelOffsetY);
    panel->addChild(name, 11);

    ember::MenuItem* close = ember::MenuItemSprite::createWithCallback(
        _art.frameSprite("btn_close_n.png"), _art.frameSprite("btn_close_s.png"),
        [this](ember::Ref* sender) { closeCallBack(sender); });
    close->setName("worldmap.stagemap.close");
    ember::Menu* closeMenu = ember::Menu::create(close);
    closeMenu->setPosition(728, 595);
    panel->addChild(closeMenu, 11);

    char picture[32];
    // Two digits with a leading zero: region 3 loads map_03.png. The buffer has room for any int.
    std::snprintf(picture, sizeof picture, "map_%02d.png", region);
    regionPicture = _art.frameSprite(picture);
    regionPicture->setPosition(panelSize.width / 2, panelSize.height / 2 - 40);
    panel->addChild(regionPicture, 2);
}

void StateMapLayer::addStage(int stage, const ember::Vec2& place, bool cleared, bool engage)
{
    ember::MenuItem* button = ember::MenuItemSprite::create(
        _art.frameSprite("btn_selectStage_n.png"), _art.frameSprite("btn_selectStage_s.png"),
        _art.frameSprite("btn_selectStage_d.png"), [this](ember::Ref* sender) { selectStageCallBack(sender); });
    // selectStageCallBack reads the stage back from this tag, so it must stay the number counted
    // from 1.
    button->setTag(stage);
    button->setName("worldmap.stage." + std::to_string(stage));
    // Each button has a menu of its own, and the menu carries the place while the button stays at
    // its origin.
    ember::Menu* menu = ember::Menu::create(button);
    menu->setPosition(place);
    panel->addChild(menu, 2);
    // getStageButton finds a button by its position in this list, so stages must be added once
    // each and in order from 1.
    _stageButtons.push_back(button);

    TextStyle style;
    style.fontSize = 18;
    style.outline = 2;
    style.shadow = true;
    char text[32];
    std::snprintf(text, sizeof text, "%d - %d", region, stage);
    ember::Node* label = _art.label(text, gameData->fontPath, style);
    label->setPosition(place.x, place.y - 36 + gameData->labelOffsetY);
    panel->addChild(label, 3);

    if (cleared) {
        ember::Sprite* liberated = _art.frameSprite("libertedSpr.png");
        liberated->setPosition(place.x + 2, place.y - 2);
        panel->addChild(liberated, 3);
        addFlag(place);
    } else if (engage) {
        addEngageMarks(place);
    } else {
        // Cleared and engaged stages stay enabled; a disabled button shows its third picture, the
        // _d frame.
        button->setEnabled(false);
    }
}

void StateMapLayer::addFlag(const ember::Vec2& place)
{
    ember::Sprite* flag = _art.frameSprite("flag00.png");
    flag->setName("flag");
    flag->setPosition(place.x, place.y + 4);
    panel->addChild(flag, 4);
    ember::Animation* wave = ember::Animation::create();
    wave->setDelayPerUnit(kFlagFrameSeconds);
    ember::SpriteFrameCache* frames = ember::SpriteFrameCache::getInstance();
    for (int i = 0; i < kFlagFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "flag%02d.png", i);
        // A frame missing from the cache is skipped and the wave just gets shorter. With none at
        // all the flag stands still on its first picture, as an empty animation is never run.
        if (ember::SpriteFrame* frame = frames->getSpriteFrameByName(name)) wave->addSpriteFrame(frame);
    }
    if (!wave->getFrames().empty()) flag->runAction(ember::RepeatForever::create(ember::Animate::create(wave)));
}

void StateMapLayer::addEngageMarks(const ember::Vec2& place)
{
    ember::Sprite* engage = _art.frameSprite("engageSpr.png");
    engage->setName("engage");
    engage->setPosition(place.x + 2, place.y + 4);
    // Swells to 1.3 and shrinks to 0.9 in a cycle of 2.2 s. The first swell starts from the
    // sprite's own scale, the later ones from 0.9.
    engage->runAction(ember::RepeatForever::create(ember::Sequence::create(ember::ScaleTo::create(1.2f, 1.3f),
                                                                           ember::ScaleTo::create(1.0f, 0.9f))));
    panel->addChild(engage, 3);

    ember::Sprite* cursor = _art.frameSprite("selectCursor.png");
    cursor->setPosition(place.x, place.y + 50);
    // The two moves are relative and cancel out, so the cursor bobs for ever without drifting from
    // its place.
    cursor->runAction(ember::RepeatForever::create(ember::Sequence::create(
        ember::MoveBy::create(0.8f, ember::Vec2(0, 10)), ember::MoveBy::create(0.8f, ember::Vec2(0, -10)))));
    panel->addChild(cursor, 4);

    ember::Node* effect = _art.particle("particle/stageEffect.plist");
    effect->setPosition(place);
    // Above everything else on the panel, even the region's name and the close button at 11.
    panel->addChild(effect, 31);
}

void StateMapLayer::closeCallBack(ember::Ref*)
{
    // A second tap during the closing slide closes nothing more.
    if (_closing) return;
    // Set before the slide starts; it also makes selectStageCallBack ignore stage taps while the
    // panel leaves.
    _closing = true;
    playClickSound();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    if (backdrop) backdrop->runAction(ember::FadeTo::create(0.2f, 0));
    if (!panel) return;
    // Dips 50 points, then leaves upwards to where it came from. The removal waits for the whole
    // 0.5 s, while the backdrop is already clear after 0.2 s.
    panel->runAction(ember::Sequence::create(ember::MoveTo::create(0.1f, ember::Vec2(w / 2, h / 2 - 50)),
                                             ember::MoveTo::create(0.4f, ember::Vec2(w / 2, 2 * h)),
                                             ember::CallFunc::create([this] {
                                                 WorldMapScene* owner = ownerScene;
                                                 if (!owner) return;
                                                 // The owner's pointer is cleared before the removal,
                                                 // which may destroy this layer, so it is not left
                                                 // dangling. It is cleared only if it still points
                                                 // here, so another map that has taken the place is
                                                 // kept.
                                                 if (owner->currentStateMap == this) owner->currentStateMap = nullptr;
                                                 owner->removeChild(this, true);
                                             })));
}

void StateMapLayer::selectStageCallBack(ember::Ref* sender)
{
    auto* button = dynamic_cast<ember::Node*>(sender);
    // The cast also turns a null sender into null, so such a call does nothing.
    if (!button || _closing) return;
    playClickSound();
    // The stage number within its region is all this layer writes to the game data; the region is
    // not written here. It is stored before the scene is left.
    gameData->currentStage = button->getTag();
    leaveForGate(ownerScene);
}
