// The class change page's construction, its ring of class units and the
// turning of the ring by the held arrows.
#include "game/party/ClassChangeLayer.h"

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
// Longer than the check interval below, so a held arrow starts the next turn before the last one
// has ended; rotate() copes with that by stopping the running moves.
constexpr float kRingTurnSeconds = 0.2f;
constexpr float kArrowCheckSeconds = 0.1f;
constexpr int kFrontZOrder = 1001;
const char* const kArrowSound = "sound/se_click2.wav";

// A ring unit's level stands above its head.
const ember::Vec2 kLevelAboveHead(0.0f, 110.0f);

// A skill box's lines start this far into it; its description is wrapped
// this wide.
constexpr float kSkillTextInset = 12.0f;
constexpr float kSkillTextWidth = 225.0f;

// Rows are 20.5 points apart, from the top down, in the order of the ratings in updateClassInfo():
// health first, critical last.
const float kStarRowY[kStarRows] = {255.5f, 235.0f, 214.5f, 194.0f, 173.5f, 153.0f, 132.5f};

// The formation screen's buttons keep the strip below this line.
constexpr float kButtonStripTop = 77.0f;
// The backdrop: "blackBG.png" (128 points square) stretched far past any
// window's sides and from the strip to above the window's top.
constexpr float kShadeFrameSize = 128.0f;
// 30 x 128 makes the shade 3840 points wide, centred on the window.
constexpr float kShadeScaleX = 30.0f;
// The shade is h - 36 points tall and starts at 77, so it ends 41 points above the window: at a
// height of 640 it covers 77 to 681.
constexpr float kShadeDrop = 36.0f;
constexpr std::uint8_t kShadeOpacity = 230;

int ringZOrder(const ember::Vec2& position)
{
    // A unit lower on the screen is drawn in front: y 250 gives 750, y 300 gives 700. For y from 0
    // up the result is at most 1000, which keeps the ring behind the panels at kFrontZOrder.
    return 1000 - static_cast<int>(position.y);
}

TextStyle styled(float fontSize, bool shadow = false)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = shadow;
    return style;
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

// Returns an autoreleased page, so the caller has to add it to a parent to keep it. If init()
// fails the page is deleted and null comes back.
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
    // The nodes go first, while the members their callbacks and art rely on still exist. The maps
    // hold plain pointers to those nodes and are emptied afterwards.
    removeAllChildren();
    classUnits.clear();
    _marks.clear();
}

// Place 0 is the front and later places hold the following classes, wrapping after the last: with
// the last class in front, place 1 holds class 1. One subtraction is enough because place stays
// within one round of the ring.
std::int32_t ClassChangeLayer::classAtPlace(std::int32_t frontClass, int place)
{
    const std::int32_t classId = frontClass + place;
    return classId > kPlayerClassCount ? classId - kPlayerClassCount : classId;
}

// Finds the scale at which the farther end of the skill texts just meets the window's edge. With
// boxes 248 wide the reaches are 482 and 505, so a window of 853 gives 426.5 / 505, about 0.84,
// and one of 1010 or more gives 1.
float ClassChangeLayer::skillRowScale(float windowWidth, float boxWidth)
{
    // Box 0's text starts 12 into its box, 370 left of the middle; box 3's
    // ends 12 + 225 into its box, 392 right of it.
    const float leftReach = 370.0f + boxWidth / 2 - kSkillTextInset;
    const float rightReach = 392.0f - boxWidth / 2 + kSkillTextInset + kSkillTextWidth;
    const float reach = std::max(leftReach, rightReach);
    // The check keeps the division from a zero or negative reach; the minimum keeps wide windows
    // from enlarging the boxes.
    return reach > 0.0f ? std::min(1.0f, windowWidth / 2 / reach) : 1.0f;
}

// An id outside the player classes gives 0, the same answer as a class not yet opened, so callers
// need no range check of their own.
std::int32_t ClassChangeLayer::levelIn(std::int32_t classId) const
{
    if (classId < 1 || classId > kPlayerClassCount) return 0;
    return classLevels[static_cast<std::size_t>(classId - 1)];
}

// The marks are keyed by classId - 1, like classUnits and selectedIndex. A class whose unit is not
// in the ring gives -1.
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

// Builds the fixed parts with placeholder texts. The ring needs unitClassId and classLevels, which
// are not set here, so it is left to createClassUnits(), which must come after this.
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

    // Takes the touches above the bottom button strip; a little of the
    // detail page shows through it.
    background = makeNamedButton(_art, "formation.classchange.shade", "blackBG.png", "blackBG.png",
                                 [this](ember::Ref* sender) { touchBackground(sender); });
    background->setScale(kShadeScaleX, (h - kShadeDrop) / kShadeFrameSize);
    // Anchored at the middle of its bottom edge, so the scaling stretches it upwards and to both
    // sides while its foot stays on the button strip.
    background->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    background->setOpacity(kShadeOpacity);
    background->setPosition(ember::Vec2::ZERO);
    ember::ui::inspector::markModal(background);
    ember::Menu* backdrop = ember::Menu::create(background);
    backdrop->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
    backdrop->setPosition(w / 2, kButtonStripTop);
    addChild(backdrop, 1);

    price = 0;
    selectedUnit = nullptr;
    classUnits.clear();
    // Worked out once; createClassUnits() and rotate() both look up a unit's spot here by its
    // place number.
    ringPositions = classRingPlaces(visibleSize);
    buildInfoPanel();

    ember::Sprite* circle = _art.frameSprite("classCircle.png");
    circle->setPosition(w / 2, h / 2 + 68.0f);
    // Above the shade at 1 and below the units' shadows at 10.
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
    // The same picture serves both arrows; a negative scale mirrors this one.
    leftArrow->setScaleX(-1.0f);
    rightArrow = arrow("formation.classchange.right");
    rightArrow->setPosition(120.0f, 0.0f);
    ember::Menu* arrows = ember::Menu::create(leftArrow, rightArrow);
    arrows->setPosition(w / 2, h / 2 - 49.0f);
    addChild(arrows, kFrontZOrder);

    buildLevelBar();
    buildSkillBoxes();
    schedule(ember::schedule_selector(&ClassChangeLayer::checkArrowButtons), kArrowCheckSeconds);
    return true;
}

// The texts and stars set here are placeholders that updateClassInfo() replaces once a class is in
// front, so the nodes are kept in members.
void ClassChangeLayer::buildInfoPanel()
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float offset = gameData->labelOffsetY;
    // The captions are printed on the panel in the player's language.
    _art.loadSheet(gameData->captionSheet());
    ember::Sprite* panel = _art.frameSprite("classChangeInfo.png");
    panel->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // 500 left of the middle, whatever the window: on the narrowest design
    // (853 points) its left 73 points lie past the window's edge, and the
    // picture's captions stand right of the values.
    panel->setPosition(w / 2 - 500.0f, h / 2 + 160.0f);
    panel->setName("formation.classchange.info");
    addChild(panel, kFrontZOrder);
    infoPanel = panel;
    for (int row = 0; row < kStarRows; ++row) {
        for (int j = 0; j < kStarsPerRow; ++j) {
            ember::Sprite* star = _art.frameSprite("starSpr.png");
            // Stars stand 15 points apart from x 72, so the third is at 102.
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
    bar->setName("formation.classchange.bar");
    addChild(bar, kFrontZOrder);
    // Level and name stand on the bar's foot (its picture draws no border
    // there for them to cross).
    const ember::Vec2 bottomLeft(0.0f, 0.0f);
    levelLabel = place(bar, _art.label("999", kTitleFont, styled(16.0f, true)), bottomLeft, {72.0f, -2.0f},
                       kLevelColour, 5);
    classNameLabel = place(bar, languageLabel(_art, "Soldier", styled(16.0f, true)), bottomLeft,
                           {124.0f, offset - 6.0f}, kLevelColour, 5);

    lockBox = _art.frameSprite("classLockBox.png");
    // This is the shown position; setOpenCondition() moves the box between here and a spot off the
    // screen.
    lockBox->setPosition(w / 2, h / 2 + kLockBoxRise);
    lockBox->setName("formation.classchange.lock");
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
    text.box = ember::Size(kSkillTextWidth, 80.0f);
    // Where the row's skill texts would leave the window (a window under
    // about 1,010 points), the boxes are drawn smaller about its middle, so
    // that every line stays in it.
    const float rowScale = skillRowScale(w, _art.frameSprite("classSkillInfoBox.png")->getContentSize().width);
    for (int i = 0; i < kSkillBoxes; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ember::Sprite* box = _art.frameSprite("classSkillInfoBox.png");
        // The boxes are 254 points apart, from -370 for box 0 to 392 for box 3, the figures
        // skillRowScale() counts with. Scaling the offsets as well as the boxes keeps the gaps in
        // proportion. The places are stored because showSkillBoxes() moves boxes away and back.
        skillBoxPlaces[at] = ember::Vec2(w / 2 + rowScale * (-370.0f + 254.0f * static_cast<float>(i)), h / 2 - 175.0f);
        box->setPosition(skillBoxPlaces[at]);
        box->setScale(rowScale);
        box->setName("formation.classchange.skill." + std::to_string(i + 1));
        addChild(box, kFrontZOrder);
        skillBoxes[at] = box;
        skillNameLabels[at] = place(box, languageLabel(_art, "Lv.00 Skill Name", styled(16.0f)), topLeft,
                                    {kSkillTextInset, offset + 124.0f}, kSkillNameColour, 2);
        skillEtherLabels[at] = place(box, languageLabel(_art, "Ether -999", styled(12.0f)), topLeft,
                                     {kSkillTextInset, offset + 102.0f}, kEtherColour, 2);
        skillTextLabels[at] =
            place(box, languageLabel(_art, "ex", text), topLeft, {kSkillTextInset, offset + 84.0f}, ember::Color3B::WHITE, 2);
    }
}

// Needs init() done and unitClassId and classLevels set. It adds a full ring on each call without
// removing an earlier one, so it is meant to run once per page.
void ClassChangeLayer::createClassUnits()
{
    for (int i = 0; i < kRingPlaces; ++i) {
        const std::int32_t classId = classAtPlace(unitClassId, i);
        const std::int32_t level = levelIn(classId);
        const ember::Vec2 at = ringPositions[static_cast<std::size_t>(i)];
        Unit* unit = Unit::create(classId, kSidePlayer, kFirstUnitId + i, at, level, true);
        // A unit that could not be made leaves its place empty and gets no entry in the maps,
        // which is why the front unit is looked up with find() and may be null.
        if (!unit) continue;
        addChild(unit, ringZOrder(at));
        // The shadow is a child of the page, not of the unit, so that it lies under the whole
        // ring. It therefore does not follow the unit, and rotate() has to move it separately.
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
        place(unit, mark.levelLabel, ember::Vec2(0.5f, 0.5f), kLevelAboveHead, kLevelColour, 10);
        // A class without a level is darkened and gets a lock. showLevel stays false so that
        // rotate() does not bring its label back when it leaves the front.
        if (level < 1) {
            if (unit->sprite) unit->sprite->setColor(kLockedTint);
            ember::Sprite* lock = _art.frameSprite("classLock.png");
            lock->setPosition(0.0f, 40.0f);
            unit->addChild(lock, 10);
            mark.levelLabel->setVisible(false);
            mark.showLevel = false;
        }
        // Both maps get the same key; rotate() walks classUnits and takes each unit's mark by it.
        classUnits[classId - 1] = unit;
        _marks[classId - 1] = mark;
    }
    selectedIndex = unitClassId - 1;
    const auto front = classUnits.find(selectedIndex);
    selectedUnit = front == classUnits.end() ? nullptr : front->second;
    // The class in front keeps its own level over its head until the ring
    // first turns.
    if (selectedUnit) selectedUnit->playIdleAnimation();
    updateClassInfo();
    // A screen rebuilt after a purchase reopens on the detail view.
    gameData->hasPartySelection = true;
}

// Moves each unit one place on, which brings the class with the next lower id to the front; from
// class 1 it goes round to the last.
void ClassChangeLayer::rotateLeft()
{
    rotate(1);
}

// The opposite turn: the class with the next higher id comes to the front.
void ClassChangeLayer::rotateRight()
{
    rotate(-1);
}

// Takes 1 or -1. Moves the units and their shadows first, then passes the front from the old unit
// to the new one and refreshes the page.
void ClassChangeLayer::rotate(int step)
{
    for (auto& [key, unit] : classUnits) {
        RingMark& mark = _marks[key];
        // Adding kRingPlaces keeps the left side from going negative, as % would then give a
        // negative place: place 0 with step -1 becomes the last place.
        mark.place = (mark.place + step + kRingPlaces) % kRingPlaces;
        const ember::Vec2 to = ringPositions[static_cast<std::size_t>(mark.place)];
        // Stops a move still under way. MoveTo heads for an absolute point, so the unit goes on
        // from where it is and ends exactly on its place, even after several quick turns.
        unit->stopAllActions();
        unit->runAction(ember::MoveTo::create(kRingTurnSeconds, to));
        if (unit->selectShadow) {
            unit->selectShadow->stopAllActions();
            unit->selectShadow->runAction(ember::MoveTo::create(kRingTurnSeconds, to));
        }
        unit->setLocalZOrder(ringZOrder(to));
    }
    // Must come before selectedIndex changes, because it still names the unit that is leaving the
    // front.
    if (selectedUnit) {
        selectedUnit->playStandAnimation();
        const RingMark& leaving = _marks[selectedIndex];
        if (leaving.showLevel && leaving.levelLabel) leaving.levelLabel->setVisible(true);
    }
    // Runs against the step, since places move forward while the front falls back: index 0 with
    // step 1 becomes kRingPlaces - 1. This relies on the ring having one place for each player
    // class.
    selectedIndex = (selectedIndex - step + kRingPlaces) % kRingPlaces;
    const auto front = classUnits.find(selectedIndex);
    selectedUnit = front == classUnits.end() ? nullptr : front->second;
    if (selectedUnit) {
        selectedUnit->playIdleAnimation();
        // The level bar shows the front unit's level, so its own label is hidden. The mark exists
        // here because units and marks are stored together.
        if (ember::Node* label = _marks[selectedIndex].levelLabel) label->setVisible(false);
    }
    updateClassInfo();
}

// Called every 0.1 seconds; turns one place per call while an arrow is held, the left one winning
// if both are. The sound is played for a turn and not for an idle check.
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

// While the formation tutorial is unfinished, a touch on the shade is passed on to its dialog;
// otherwise the shade just swallows it.
void ClassChangeLayer::touchBackground(ember::Ref*)
{
    if (userData->tutorialProgress >= kTutorialFinished || !owner || !owner->owner) return;
    if (FormationTutorial* tutorial = owner->owner->tutorialLayer) tutorial->touchDialog();
}
