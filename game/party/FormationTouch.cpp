// The formation screen's touches: one finger at a time, routed in a fixed
// order to the pages of the current view (board view: the roster, then the
// board; detail view: the inventory, the detail page, the status panel). A
// touch counts as a drag once the sum of its x and y travel reaches 2
// points; a cancelled one gives back what it held. Also the per-frame
// tutorial check and the smoke where a dragged unit leaves the board.
#include <cmath>
#include <cstdlib>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Touch.h"
#include "ember/renderer/TextureCache.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/SkillListLayer.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"
#include "game/ui/FormationTutorial.h"

namespace {

constexpr std::int32_t kPlacingStep = 4;
constexpr std::int32_t kPlacedCapacity = 8;
constexpr float kSmokeCell = 128.0f;

} // namespace

void FormationScene::onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    touchMoved = false;
    if (touches.size() != 1) return;
    touchStartLocation = touchLocation = touches.front()->getLocation();
    if (tutorialLayer && userData->tutorialProgress < kTutorialFinished) tutorialLayer->touchDialog();
    if (viewMode == 0) {
        unitSet->unitListLayer->touchBegan(touchLocation);
        unitSet->touchBegan(touchLocation);
    } else {
        // The detail view's pages work in the full-size layout's points.
        const ember::Vec2 point = screenToDetail(touchLocation);
        if (unitDetail->itemListLayer) unitDetail->itemListLayer->touchBegan(point);
        unitDetail->touchBegan(point);
        unitStatus->touchBegan(point);
    }
}

void FormationScene::onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (touches.size() != 1) return;
    const ember::Touch* touch = touches.front();
    touchLocation = touch->getLocation();
    const ember::Vec2 previous = ember::Director::getInstance()->convertToGL(touch->getPreviousLocationInView());
    // The sum of both differences, not each: a move whose x and y cancel
    // stays a tap.
    const float travel = (touchStartLocation.x - touchLocation.x) + (touchStartLocation.y - touchLocation.y);
    if (!touchMoved && std::abs(static_cast<int>(travel)) >= 2) touchMoved = true;
    const ember::Vec2 delta = touchLocation - previous;
    if (viewMode == 0) {
        unitSet->unitListLayer->touchMoved(delta);
        unitSet->touchMoved(touchLocation);
    } else {
        if (unitDetail->itemListLayer) unitDetail->itemListLayer->touchMoved(delta * (1.0f / detailScale));
        // The picker and the skill list follow the finger on the window
        // (drawn at the view's size, they move in window points).
        const std::int32_t mode = unitDetail->mode;
        if (unitDetail->macroPicker && (mode == kDetailMacroPicker || mode == kDetailBarDrag)) {
            unitDetail->macroPicker->scrollBy(delta);
        } else if (unitDetail->skillListLayer && mode == kDetailSkillList) {
            unitDetail->skillListLayer->scrollBy(delta);
        }
        const ember::Vec2 point = screenToDetail(touchLocation);
        unitDetail->touchMoved(point);
        unitStatus->touchMoved(point);
    }
}

void FormationScene::onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (touches.size() != 1) return;
    touchLocation = touches.front()->getLocation();
    if (viewMode == 0) {
        unitSet->unitListLayer->touchEnded(touchLocation);
        unitSet->touchEnded(touchLocation, touchMoved);
    } else {
        const ember::Vec2 point = screenToDetail(touchLocation);
        if (unitDetail->itemListLayer) unitDetail->itemListLayer->touchEnded(point);
        const std::int32_t mode = unitDetail->mode;
        if (unitDetail->macroPicker && (mode == kDetailMacroPicker || mode == kDetailBarDrag)) {
            unitDetail->macroPicker->startCoasting();
        } else if (unitDetail->skillListLayer && mode == kDetailSkillList) {
            unitDetail->skillListLayer->startCoasting();
        }
        unitDetail->touchEnded(point);
        unitStatus->touchEnded(point);
    }
}

void FormationScene::onTouchesCancelled(const std::vector<ember::Touch*>&, ember::Event*)
{
    touchLocation = touchStartLocation;
    touchMoved = false;
    // Each page gives back what it holds; one that holds nothing does
    // nothing, whichever view shows.
    unitSet->touchCancelled();
    unitStatus->returnHeldItem();
    unitDetail->putBackDraggedBar();
    unitSet->unitListLayer->stopDrag();
    if (unitDetail->itemListLayer) unitDetail->itemListLayer->stopDrag();
    if (unitDetail->macroPicker) unitDetail->macroPicker->stopDrag();
    if (unitDetail->skillListLayer) unitDetail->skillListLayer->stopDrag();
}

bool FormationScene::handHolds() const
{
    if (unitSet && unitSet->heldUnit) return true;
    if (unitStatus && (unitStatus->heldItem || unitStatus->draggedIcon)) return true;
    return unitDetail && unitDetail->mode == kDetailBarDrag;
}

void FormationScene::update(float)
{
    refreshGoldLabel();
    if (userData->tutorialProgress != kPlacingStep || !tutorialLayer) return;
    if (unitSet->usedCapacity >= kPlacedCapacity) {
        userData->tutorialProgress = kPlacingStep + 1;
        tutorialLayer->showStep4();
        return;
    }
    // The drag shown moves on to the next unit to place as each is placed.
    const auto [unit, tile] = unitSet->nextPlacement();
    tutorialLayer->showPlacing(unit, tile);
}

void FormationScene::showSmokeEffect(const ember::Vec2& point)
{
    ember::TextureCache* textures = ember::Director::getInstance()->getTextureCache();
    ember::Texture2D* texture = textures ? textures->addImage("effect/smokeEff.png") : nullptr;
    ember::Sprite* smoke = art.cellSprite(texture, kSmokeCell);
    smoke->setBlendFunc(ember::BlendFunc::ADDITIVE);
    smoke->runAction(ember::Sequence::create(art.cellAnimation(texture, kSmokeCell, 4, 0, 16, 0.04f),
                                             ember::CallFuncN::create([this](ember::Node* node) {
                                                 removeEffectNode(node);
                                             })));
    smoke->setPosition(point);
    addChild(smoke, static_cast<int>(1030.0f - point.y));
}

void FormationScene::removeEffectNode(ember::Node* node)
{
    removeChild(node, true);
}
