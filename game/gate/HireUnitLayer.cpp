/*
 * Builds the hire panel and keeps track of which candidate is chosen. init() draws the candidates
 * and lays out their boards; after that onTouch() moves the selection, and `selected` is what the
 * hire button, the price and the removal work from. The gate asks the question and does the
 * buying, then calls removeHiredCandidate() to take the unit off the panel. The `gate` pointer is
 * null until it is set from outside, and selecting works without it, while hiring does not.
 */
#include "game/gate/HireUnitLayer.h"

#include <new>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireDraws.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/save/GatePurchases.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
// The cursor and glow are moved here instead of being made invisible, which also takes the
// cursor's button out of reach of taps.
const ember::Vec2 kHidden(-500.0f, -500.0f);
// Half the side of a candidate's square hit box.
constexpr float kHitHalf = 128.0f;

TextStyle shadowed(float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = true;
    return style;
}

} // namespace

HireUnitLayer* HireUnitLayer::create()
{
    return create(sharedUniformDraw());
}

// Returns null when allocation or init() fails. On success the layer is autoreleased, so it must
// be added to a parent or retained to outlive the current frame.
HireUnitLayer* HireUnitLayer::create(const UniformDraw& draw)
{
    auto* layer = new (std::nothrow) HireUnitLayer(draw);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The children go while this class's members still exist; left to the base class, they would go
// after the members. The candidates list is emptied as well because it holds the units apart from
// the child list.
HireUnitLayer::~HireUnitLayer()
{
    removeAllChildren();
    candidates.clear();
}

bool HireUnitLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    // Must be loaded before the cursor and the boards ask for their frames.
    _art.loadSheet("ui/dungeonGate.plist");
    buildCursor();
    candidates.clear();
    selected = nullptr;
    // Slots are filled from left to right, and this is also the order in which the candidates use
    // up the random draws.
    for (int slot = 0; slot < kHireCandidates; ++slot) addCandidate(slot);
    return true;
}

void HireUnitLayer::buildCursor()
{
    ember::Sprite* front = _art.frameSprite("selectHire_front.png");
    ember::Sprite* pressed = _art.frameSprite("selectHire_front.png");
    glow = _art.frameSprite("selectHire_back.png");
    for (ember::Sprite* sprite : {front, pressed, glow}) sprite->setBlendFunc(ember::BlendFunc::ADDITIVE);
    front->setOpacity(180);
    pressed->setOpacity(120);
    glow->setOpacity(120);
    // Pulses between opacity 180 and 120, 0.8 s for a full round. It starts from the 180 set
    // above, so the loop has no jump.
    front->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(0.4f, 120), ember::FadeTo::create(0.4f, 180))));

    cursor = ember::MenuItemSprite::createWithCallback(front, pressed,
                                                       [this](ember::Ref* sender) { onHireButton(sender); });
    cursor->setName("hire.cursor");
    cursor->setPosition(kHidden);
    ember::Menu* menu = ember::Menu::create(cursor);
    menu->setPosition(ember::Vec2::ZERO);
    // Above the units at 15, while the glow at 14 lies behind them and in front of the boards at
    // 13.
    addChild(menu, 16);
    glow->setPosition(kHidden);
    addChild(glow, 14);
}

// Builds one slot: the unit, its board, the info bubble and the speech bubble. The slots stand 300
// apart, at w/2 - 300, w/2 and w/2 + 300.
void HireUnitLayer::addCandidate(int slot)
{
    const std::size_t index = static_cast<std::size_t>(slot);
    const float offset = gameData->labelOffsetY;
    const ember::Vec2 at(visibleSize.width / 2 - 300.0f + 300.0f * static_cast<float>(slot),
                         visibleSize.height / 2 - 80.0f);

    const HireCandidateDraw drawn = drawHireCandidate(gameData->currentMapIndex, _draw);
    Unit* unit = Unit::create(drawn.classId, kSidePlayer, slot, at, 1, true);
    // The slot then stays bare and its entries in the label and bubble arrays stay null. The
    // candidates list becomes shorter than the slots, so a position in it is no slot number; the
    // unit id is.
    if (!unit) return;
    unit->playStandAnimation();
    unit->name = gameData->getLocalString(drawn.nameText);
    addChild(unit, 15);
    candidates.pushBack(unit);

    ember::Sprite* board = _art.frameSprite("hireBoard.png");
    board->setPosition(at);
    board->setName("hire.candidate." + std::to_string(slot));
    ember::ui::inspector::markTapTarget(board);
    addChild(board, 13);

    ember::Sprite* info = _art.frameSprite("hireInfoPop.png");
    info->setPosition(at + ember::Vec2(0.0f, -100.0f));
    addChild(info, 14);
    infoBubbles[index] = info;
    nameLabels[index] = _art.label(unit->name, gameData->fontPath, shadowed(18));
    nameLabels[index]->setPosition(128.0f, 94.0f + offset);
    // The labels are children of their bubble, so hiding the bubble after a hire hides them too.
    info->addChild(nameLabels[index]);
    classLabels[index] = _art.label(unit->className, gameData->fontPath, shadowed(16));
    classLabels[index]->setPosition(128.0f, 60.0f + offset);
    classLabels[index]->setColor(ember::Color3B(0, 191, 254));
    info->addChild(classLabels[index]);
    costLabels[index] = _art.label(std::to_string(getHireCost(unit->cost)), kNumberFont, shadowed(18));
    // Anchored at the right edge, so longer costs grow to the left.
    costLabels[index]->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    costLabels[index]->setPosition(233.0f, 28.0f);
    costLabels[index]->setColor(ember::Color3B(255, 180, 0));
    info->addChild(costLabels[index]);

    ember::Sprite* speech = _art.frameSprite("hireDialogPop.png");
    speech->setPosition(at + ember::Vec2(0.0f, 200.0f));
    addChild(speech, 14);
    speechBubbles[index] = speech;
    TextStyle speechStyle;
    speechStyle.fontSize = 16;
    speechStyle.box = ember::Size(200.0f, 124.0f);
    speechStyle.verticalAlignment = 1;
    speechLabels[index] = _art.label(gameData->getLocalString(drawn.speechText), gameData->fontPath, speechStyle);
    speechLabels[index]->setPosition(116.0f, 90.0f + offset);
    speechLabels[index]->setColor(ember::Color3B::BLACK);
    speech->addChild(speechLabels[index]);
}

bool HireUnitLayer::onTouch(const ember::Vec2& location)
{
    Unit* chosen = nullptr;
    for (Unit* unit : candidates) {
        const ember::Vec2 at = unit->getPosition();
        // The hit boxes are 256 wide and their centres 300 apart, which leaves a gap of 44 between
        // neighbours. No point lies in two, so the first match is enough.
        if (ember::Rect(at.x - kHitHalf, at.y - kHitHalf, 2 * kHitHalf, 2 * kHitHalf).containsPoint(location)) {
            chosen = unit;
            break;
        }
    }
    if (!chosen) {
        resetSelection();
        return true;
    }
    const ember::Vec2 at = chosen->getPosition();
    cursor->setPosition(at.x - 3.0f, at.y + 40.0f);
    glow->setPosition(at.x - 3.0f, at.y + 82.0f);
    // The old choice is put to rest before the new one comes alive. In the other order, a second
    // tap on the same unit would leave it standing still.
    if (selected) selected->playStandAnimation();
    selected = chosen;
    selected->playIdleAnimation();
    if (gate) gate->setHireEnabled(true);
    playClickSound();
    return true;
}

// Puts the panel back to nothing chosen and turns off the gate's hire button. Also used for a tap
// beside the candidates and after a hire.
void HireUnitLayer::resetSelection()
{
    standAll();
    hideCursor();
    if (gate) gate->setHireEnabled(false);
    selected = nullptr;
}

void HireUnitLayer::removeHiredCandidate()
{
    if (!selected) return;
    // The unit id leads to the bubbles of this slot even after other candidates have left the
    // list. The board picture itself stays.
    const int slot = selected->unitId;
    if (slot >= 0 && slot < kHireCandidates) {
        speechBubbles[static_cast<std::size_t>(slot)]->setVisible(false);
        infoBubbles[static_cast<std::size_t>(slot)]->setVisible(false);
    }
    // Held until it is off both lists.
    Unit* hired = selected;
    hired->retain();
    removeChild(hired, true);
    candidates.eraseObject(hired);
    hired->release();
    // Cleared ahead of the reset, so that nothing called from there meets the unit that has left.
    selected = nullptr;
    resetSelection();
}

// Asks for confirmation, with the name and cost in the question. Whether there is gold and room is
// checked by the gate after the player says yes.
void HireUnitLayer::onHireButton(ember::Ref*)
{
    if (!selected || !gate) return;
    playClickSound();
    gate->showPurchaseConfirm(
        formatText(gameData->getLocalString(21294), {selected->name, std::int64_t{selectedHireCost()}}),
        kConfirmHire);
}

// The price asked in the question and taken by the gate. It comes from the same getHireCost() as
// the label on the board, so the three agree; 0 with nothing selected.
std::int32_t HireUnitLayer::selectedHireCost() const
{
    return selected ? getHireCost(selected->cost) : 0;
}

void HireUnitLayer::hideCursor()
{
    cursor->setPosition(kHidden);
    glow->setPosition(kHidden);
}

void HireUnitLayer::standAll()
{
    for (Unit* unit : candidates) unit->playStandAnimation();
}
