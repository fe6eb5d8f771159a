// The class change page's construction, its ring of class units and the
// turning of the ring by the held arrows.
#include "game/party/ClassChangeLayer.h"

#include "ember/math/AffineTransform.h"

#include <algorithm>
#include <new>
#include <string>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/math/AffineTransform.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/save/UserData.h"
#include "game/ui/FormationTutorial.h"

namespace {

const ember::Color3B kPanelColour(197, 247, 89);
const ember::Color3B kLevelColour(0, 191, 254);
const ember::Color3B kSkillNameColour(133, 225, 255);
const ember::Color3B kEtherColour(255, 144, 0);
const ember::Color3B kConditionColour(155, 192, 0);
const ember::Color3B kLockedTint(80, 80, 80);
constexpr float kRingTurnSeconds = 0.2f;
constexpr float kArrowCheckSeconds = 0.1f;
constexpr int kFrontZOrder = 1001;
const char* const kArrowSound = "sound/se_click2.wav";

// A ring unit's level lies on the front half of its base, under its feet.
const ember::Vec2 kLevelOnBase(0.0f, -13.0f);

const float kStarRowY[kStarRows] = {255.5f, 235.0f, 214.5f, 194.0f, 173.5f, 153.0f, 132.5f};

// The formation screen's buttons keep the strip below this line.
constexpr float kButtonStripTop = 77.0f;
// Room kept between the page's pictures and the window's edges.
constexpr float kEdgeMargin = 8.0f;
// The info panel's picture leaves its left 20 points blank (its captions
// stand right of them).
constexpr float kInfoPanelBlankLeft = 20.0f;
// The skill row reaches this far right of the centre (the last box's edge).
constexpr float kSkillRowHalfWidth = 517.0f;
// A picture stretched over the window reaches a little past it, so that
// rounding leaves no line uncovered.
constexpr float kShadeBleed = 4.0f;

int ringZOrder(const ember::Vec2& position)
{
    return 1000 - static_cast<int>(position.y);
}

TextStyle styled(float fontSize, bool shadow = false)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = shadow;
    return style;
}

// Whether a box reaches into the ellipse a base is drawn as in its box.
bool reachesBase(const ember::Rect& box, const ember::Rect& base)
{
    if (base.size.width <= 0.0f || base.size.height <= 0.0f) return false;
    const ember::Vec2 centre(base.origin.x + base.size.width / 2, base.origin.y + base.size.height / 2);
    const float dx = (std::clamp(centre.x, box.getMinX(), box.getMaxX()) - centre.x) / (base.size.width / 2);
    const float dy = (std::clamp(centre.y, box.getMinY(), box.getMaxY()) - centre.y) / (base.size.height / 2);
    return dx * dx + dy * dy < 1.0f;
}

// A label placed on a parent with its anchor and colour.
ember::Node* place(ember::Node* parent, ember::Node* label, const ember::Vec2& anchor, const ember::Vec2& at,
                   const ember::Color3B& colour, int zOrder)
{
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setColor(colour);
    parent->addChild(label, zOrder);
    return label;
}

} // namespace

ClassChangeLayer* ClassChangeLayer::create()
{
    auto* page = new (std::nothrow) ClassChangeLayer();
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

ClassChangeLayer::~ClassChangeLayer()
{
    removeAllChildren();
    classUnits.clear();
    _marks.clear();
}

std::int32_t ClassChangeLayer::classAtPlace(std::int32_t frontClass, int place)
{
    const std::int32_t classId = frontClass + place;
    return classId > kPlayerClassCount ? classId - kPlayerClassCount : classId;
}

std::int32_t ClassChangeLayer::levelIn(std::int32_t classId) const
{
    if (classId < 1 || classId > kPlayerClassCount) return 0;
    return classLevels[static_cast<std::size_t>(classId - 1)];
}

int ClassChangeLayer::placeOf(std::int32_t classId) const
{
    const auto found = _marks.find(classId - 1);
    return found == _marks.end() ? -1 : found->second.place;
}

ember::Node* ClassChangeLayer::levelLabelOf(std::int32_t classId) const
{
    const auto found = _marks.find(classId - 1);
    return found == _marks.end() ? nullptr : found->second.levelLabel;
}

bool ClassChangeLayer::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    _art.loadSheet("ui/formation.plist");
    _art.loadSheet("ui/buttonList.plist");
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    // Takes the touches above the bottom button strip.
    background = makeNamedButton(_art, "formation.classchange.shade", "blackBG.png", "blackBG.png",
                                 [this](ember::Ref* sender) { touchBackground(sender); });
    // Over the whole window above the strip, whatever its shape: a shade
    // that keeps taps from the screen beneath.
    const ember::Size shade = background->getContentSize();
    if (shade.width > 0.0f && shade.height > 0.0f) {
        background->setScale((w + 2 * kShadeBleed) / shade.width, (h - kButtonStripTop + kShadeBleed) / shade.height);
    }
    background->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    // Whole: nothing of the detail page shows through the ring.
    background->setOpacity(255);
    background->setPosition(ember::Vec2::ZERO);
    ember::ui::inspector::markModal(background);
    ember::Menu* backdrop = ember::Menu::create(background);
    backdrop->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    backdrop->setPosition(w / 2, kButtonStripTop);
    addChild(backdrop, 1);

    price = 0;
    selectedUnit = nullptr;
    classUnits.clear();
    ringPositions = classRingPlaces(visibleSize);
    buildInfoPanel();

    ember::Sprite* circle = _art.frameSprite("classCircle.png");
    circle->setPosition(w / 2, h / 2 + 68.0f);
    addChild(circle, 2);
    circle->runAction(ember::RepeatForever::create(
        ember::Sequence::create(ember::FadeTo::create(1.3f, 80), ember::FadeTo::create(1.3f, 255))));

    auto arrow = [this](const char* name) {
        return makeNamedButton(_art, name, "btn_nextSelect_n.png", "btn_nextSelect_s.png",
                               [](ember::Ref*) {}, "btn_nextSelect_d.png");
    };
    // The arrows act only through the 0.1 s check, while held.
    leftArrow = arrow("formation.classchange.left");
    leftArrow->setPosition(-120.0f, 0.0f);
    leftArrow->setScaleX(-1.0f);
    rightArrow = arrow("formation.classchange.right");
    rightArrow->setPosition(120.0f, 0.0f);
    ember::Menu* arrows = ember::Menu::create(leftArrow, rightArrow);
    arrows->setPosition(w / 2, h / 2 - 49.0f);
    addChild(arrows, kFrontZOrder);

    buildLevelBar();
    buildSkillBoxes();
    schedule(ember::schedule_selector(&ClassChangeLayer::checkArrowButtons), kArrowCheckSeconds);
    scheduleUpdate();
    return true;
}

void ClassChangeLayer::buildInfoPanel()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = gameData->labelOffsetY;
    // The captions are printed on the panel in the player's language.
    _art.loadSheet(gameData->captionSheet());
    ember::Sprite* panel = _art.frameSprite("classChangeInfo.png");
    panel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // 500 left of the middle. A window narrower than 960 points (a 5:4
    // one) would put the class's values and price past its left edge:
    // there the panel stops where its picture's blank strip ends.
    panel->setPosition(std::max(w / 2 - 500.0f, -kInfoPanelBlankLeft), h / 2 + 160.0f);
    addChild(panel, kFrontZOrder);
    infoPanel = panel;
    for (int row = 0; row < kStarRows; ++row) {
        for (int j = 0; j < kStarsPerRow; ++j) {
            ember::Sprite* star = _art.frameSprite("starSpr.png");
            star->setPosition(72.0f + 15.0f * static_cast<float>(j), kStarRowY[row]);
            panel->addChild(star, 2);
            stars[static_cast<std::size_t>(row)][static_cast<std::size_t>(j)] = star;
        }
    }
    const ember::Vec2 left(0.0f, 0.5f);
    ratioLabel = place(panel, _art.label("999", kTitleFont, styled(16.0f)), left, {72.0f, 108.0f}, kPanelColour, 2);
    rangeLabel = place(panel, _art.label("9", kTitleFont, styled(16.0f)), left, {72.0f, 87.5f}, kPanelColour, 2);
    weaponLabel = place(panel, languageLabel(_art, "Sword", styled(14.0f)), left, {72.0f, offset + 64.0f},
                        kPanelColour, 2);
    specialSkillLabel = place(panel, languageLabel(_art, "None", styled(14.0f)), left, {72.0f, offset + 43.5f},
                              kPanelColour, 2);
    priceLabel = place(panel, _art.label("9999", kTitleFont, styled(28.0f)), left, {72.0f, 14.0f},
                       ember::Color3B::WHITE, 2);
}

void ClassChangeLayer::buildLevelBar()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = gameData->labelOffsetY;
    ember::Sprite* bar = _art.frameSprite("classLvBar.png");
    bar->setPosition(w / 2, h / 2 - 100.0f);
    addChild(bar, kFrontZOrder);
    // Level and name stand on the bar's foot (its picture draws no border
    // there for them to cross).
    const ember::Vec2 bottomLeft(0.0f, 0.0f);
    levelLabel = place(bar, _art.label("999", kTitleFont, styled(16.0f, true)), bottomLeft, {72.0f, -2.0f},
                       kLevelColour, 5);
    classNameLabel = place(bar, languageLabel(_art, "Soldier", styled(16.0f, true)), bottomLeft,
                           {124.0f, offset - 6.0f}, kLevelColour, 5);

    lockBox = _art.frameSprite("classLockBox.png");
    lockBox->setPosition(w / 2, h / 2 + kLockBoxRise);
    addChild(lockBox, kFrontZOrder);
    TextStyle condition = styled(14.0f);
    condition.box = ember::Size(400.0f, 200.0f);
    condition.horizontalAlignment = 1;
    condition.verticalAlignment = 1;
    const ember::Size box = lockBox->getContentSize();
    conditionLabel = place(lockBox, languageLabel(_art, "Unit open condition check", condition),
                           ember::Vec2(0.5f, 0.5f), {box.width / 2, box.height / 2}, kConditionColour, 2);
}

void ClassChangeLayer::buildSkillBoxes()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = gameData->labelOffsetY;
    const ember::Vec2 topLeft(0.0f, 1.0f);
    TextStyle text = styled(12.0f);
    text.box = ember::Size(225.0f, 80.0f);
    // A window narrower than the row draws the boxes smaller, inside it.
    const float rowScale = std::min(1.0f, (w / 2 - kEdgeMargin) / kSkillRowHalfWidth);
    for (int i = 0; i < kSkillBoxes; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ember::Sprite* box = _art.frameSprite("classSkillInfoBox.png");
        skillBoxPlaces[at] = ember::Vec2(w / 2 + rowScale * (-370.0f + 254.0f * static_cast<float>(i)), h / 2 - 175.0f);
        box->setPosition(skillBoxPlaces[at]);
        box->setScale(rowScale);
        addChild(box, kFrontZOrder);
        skillBoxes[at] = box;
        skillNameLabels[at] = place(box, languageLabel(_art, "Lv.00 Skill Name", styled(16.0f)), topLeft,
                                    {12.0f, offset + 124.0f}, kSkillNameColour, 2);
        skillEtherLabels[at] = place(box, languageLabel(_art, "Ether -999", styled(12.0f)), topLeft,
                                     {12.0f, offset + 102.0f}, kEtherColour, 2);
        skillTextLabels[at] =
            place(box, languageLabel(_art, "ex", text), topLeft, {12.0f, offset + 84.0f}, ember::Color3B::WHITE, 2);
    }
}

void ClassChangeLayer::createClassUnits()
{
    for (int i = 0; i < kRingPlaces; ++i) {
        const std::int32_t classId = classAtPlace(unitClassId, i);
        const std::int32_t level = levelIn(classId);
        const ember::Vec2 at = ringPositions[static_cast<std::size_t>(i)];
        Unit* unit = Unit::create(classId, kSidePlayer, kFirstUnitId + i, at, level, true);
        if (!unit) continue;
        addChild(unit, ringZOrder(at));
        if (unit->selectShadow) {
            unit->selectShadow->setPosition(at);
            addChild(unit->selectShadow, 10);
        }
        unit->playStandAnimation();

        TextStyle style = styled(14.0f, true);
        style.outline = 1;
        RingMark mark;
        mark.place = i;
        mark.levelLabel = _art.label("Lv. " + std::to_string(level), kTitleFont, style);
        place(unit, mark.levelLabel, ember::Vec2(0.5f, 0.5f), kLevelOnBase, kLevelColour, 10);
        if (level < 1) {
            if (unit->sprite) unit->sprite->setColor(kLockedTint);
            ember::Sprite* lock = _art.frameSprite("classLock.png");
            lock->setPosition(0.0f, 40.0f);
            unit->addChild(lock, 10);
            mark.levelLabel->setVisible(false);
            mark.showLevel = false;
        }
        classUnits[classId - 1] = unit;
        _marks[classId - 1] = mark;
    }
    selectedIndex = unitClassId - 1;
    const auto front = classUnits.find(selectedIndex);
    selectedUnit = front == classUnits.end() ? nullptr : front->second;
    if (selectedUnit) selectedUnit->playIdleAnimation();
    // The bar under the ring shows the front class's level.
    if (ember::Node* label = _marks[selectedIndex].levelLabel) label->setVisible(false);
    updateClassInfo();
    // A screen rebuilt after a purchase reopens on the detail view.
    gameData->hasPartySelection = true;
}

void ClassChangeLayer::rotateLeft()
{
    rotate(1);
}

void ClassChangeLayer::rotateRight()
{
    rotate(-1);
}

void ClassChangeLayer::rotate(int step)
{
    for (auto& [key, unit] : classUnits) {
        RingMark& mark = _marks[key];
        mark.place = (mark.place + step + kRingPlaces) % kRingPlaces;
        const ember::Vec2 to = ringPositions[static_cast<std::size_t>(mark.place)];
        unit->stopAllActions();
        unit->runAction(ember::MoveTo::create(kRingTurnSeconds, to));
        if (unit->selectShadow) {
            unit->selectShadow->stopAllActions();
            unit->selectShadow->runAction(ember::MoveTo::create(kRingTurnSeconds, to));
        }
        unit->setLocalZOrder(ringZOrder(to));
    }
    if (selectedUnit) {
        selectedUnit->playStandAnimation();
        const RingMark& leaving = _marks[selectedIndex];
        if (leaving.showLevel && leaving.levelLabel) leaving.levelLabel->setVisible(true);
    }
    selectedIndex = (selectedIndex - step + kRingPlaces) % kRingPlaces;
    const auto front = classUnits.find(selectedIndex);
    selectedUnit = front == classUnits.end() ? nullptr : front->second;
    if (selectedUnit) {
        selectedUnit->playIdleAnimation();
        if (ember::Node* label = _marks[selectedIndex].levelLabel) label->setVisible(false);
    }
    updateClassInfo();
}

void ClassChangeLayer::update(float dt)
{
    Layer::update(dt);
    hideCoveredLevels();
}

void ClassChangeLayer::hideCoveredLevels()
{
    const auto worldBox = [](const ember::Node* node) {
        return ember::RectApplyTransform(ember::Rect(ember::Vec2::ZERO, node->getContentSize()),
                                         node->getNodeToWorldTransform());
    };
    for (auto& [key, mark] : _marks) {
        // The front unit's level is the bar's to show; turning away, its
        // label shows again.
        if (key == selectedIndex) mark.levelCovered = false;
        if (!mark.showLevel || !mark.levelLabel || key == selectedIndex) continue;
        const ember::Rect label = worldBox(mark.levelLabel);
        bool covered = false;
        for (const ember::Node* child : getChildren()) {
            if (child->getLocalZOrder() < kFrontZOrder || !child->isVisible() ||
                !dynamic_cast<const ember::Sprite*>(child))
                continue;
            covered = covered || worldBox(child).intersectsRect(label);
        }
        // Where the ring's units stand close, a level would lie on a
        // neighbour's base too: it waits until the ring turns it clear.
        for (const auto& [other, unit] : classUnits) {
            if (other != key && unit->selectShadow) covered = covered || reachesBase(label, worldBox(unit->selectShadow));
        }
        // Only a change is applied: the label is hidden and shown for other reasons too.
        if (covered == mark.levelCovered) continue;
        mark.levelCovered = covered;
        mark.levelLabel->setVisible(!covered);
    }
}

void ClassChangeLayer::checkArrowButtons(float)
{
    if (leftArrow && leftArrow->isSelected()) {
        rotateLeft();
    } else if (rightArrow && rightArrow->isSelected()) {
        rotateRight();
    } else {
        return;
    }
    playPartyEffect(kArrowSound);
}

void ClassChangeLayer::touchBackground(ember::Ref*)
{
    if (userData->tutorialProgress >= kTutorialFinished || !owner || !owner->owner) return;
    if (FormationTutorial* tutorial = owner->owner->tutorialLayer) tutorial->touchDialog();
}
